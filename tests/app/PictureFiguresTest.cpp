// SPDX-License-Identifier: GPL-3.0-or-later
// The picture figures window on the simulated card's solid and ramp
// patterns: the histogram of the picture on display, a region's figures
// and a line's profile against the patterns' own formulas; read only while
// the window is shown; and the figures as text.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FiguresWindow.h"
#include "PictureView.h"
#include "VideoWindow.h"

namespace {

constexpr int Width = 320, Height = 200;
constexpr int Red = 0, Green = 1, Blue = 2, Fourth = 3;

class FiguresOfACard : public VideoWindow {
protected:
    void open(const char *pattern)
    {
        makeWindow(std::string(VideoCard) + ",pattern=" + pattern);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(frame());
        tick();
        ASSERT_EQ(view()->picture().size(), QSize(Width, Height));
        action("Mnu_PictureFigures")->trigger();
        figures = window->findChild<FiguresWindow *>();
        ASSERT_NE(figures, nullptr);
        ASSERT_TRUE(figures->isVisible());
    }

    PictureView *view() const { return qobject_cast<PictureView *>(label()); }

    // The ramp of frame 1: red rises to the right from its moved start,
    // blue downwards.
    int rampRed(int x) const
    {
        HudaqSimFrameInfo info{};
        EXPECT_EQ(hudaqSimFrameInfo(h, 1, &info), 0);
        const uint32_t shift = uint32_t(uint64_t(info.sequence) * Width / 128 % Width);
        return int((uint32_t(x) + shift) % Width * 255 / (Width - 1));
    }
    static int rampBlue(int y) { return y * 255 / (Height - 1); }

    FiguresWindow *figures = nullptr;
};

// Below the caption and the stamp's row, all pattern.
const QRect PatternRegion(20, 120, 40, 30);

TEST_F(FiguresOfACard, ASolidRegionIsOneColourAndTheHistogramCountsEveryPixel)
{
    ASSERT_NO_FATAL_FAILURE(open("solid"));
    view()->setRegion(PatternRegion);
    figures->refresh();
    const ShownFigures &shown = figures->shown();
    ASSERT_TRUE(shown.region);
    EXPECT_EQ(shown.region->region, PatternRegion);
    const int solid[figures::Colours] = {0x30, 0x60, 0xA0, HUDAQ_SIM_PIXEL_PAD};
    for (int c = 0; c < figures::Colours; ++c) {
        const figures::ColourFigures &f = shown.region->colours[size_t(c)];
        EXPECT_EQ(f.min, solid[c]) << c;
        EXPECT_EQ(f.max, solid[c]) << c;
        EXPECT_EQ(f.mean, solid[c]) << c;
        EXPECT_EQ(f.deviation, 0.0) << c;
    }
    // Every pixel of the card's frame, caption and stamp included, counted
    // once per colour at its level.
    const QImage words = cardWords(1);
    figures::Histogram expected{};
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // The word as the card wrote it: pixel() would make its fourth byte 255.
            const uint32_t word = reinterpret_cast<const uint32_t *>(words.constScanLine(y))[x];
            ++expected[Red][(word >> 16) & 0xFF];
            ++expected[Green][(word >> 8) & 0xFF];
            ++expected[Blue][word & 0xFF];
            ++expected[Fourth][word >> 24];
        }
    EXPECT_EQ(shown.histogram, expected);
    // Most of it the solid colour.
    EXPECT_GT(shown.histogram[Blue][0xA0], uint64_t(Width * Height * 3 / 4));
}

TEST_F(FiguresOfACard, ARampRegionAndLinesFollowThePatternsFormulas)
{
    ASSERT_NO_FATAL_FAILURE(open("ramp"));
    view()->setRegion(PatternRegion);
    // Across: red rising, blue the row's; down: blue rising, red the column's.
    view()->setLine(QLine(5, 150, 25, 150));
    figures->refresh();
    const ShownFigures &shown = figures->shown();
    ASSERT_TRUE(shown.region);
    std::array<double, figures::Colours> sum{}, squares{};
    std::array<int, figures::Colours> least{255, 255, 255, 255}, largest{};
    const QRect &r = PatternRegion;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int levels[figures::Colours] = {rampRed(x), 0, rampBlue(y), HUDAQ_SIM_PIXEL_PAD};
            for (int c = 0; c < figures::Colours; ++c) {
                sum[size_t(c)] += levels[c];
                squares[size_t(c)] += double(levels[c]) * levels[c];
                least[size_t(c)] = std::min(least[size_t(c)], levels[c]);
                largest[size_t(c)] = std::max(largest[size_t(c)], levels[c]);
            }
        }
    const double n = double(r.width()) * r.height();
    for (int c = 0; c < figures::Colours; ++c) {
        const figures::ColourFigures &f = shown.region->colours[size_t(c)];
        const double mean = sum[size_t(c)] / n;
        EXPECT_EQ(f.min, least[size_t(c)]) << c;
        EXPECT_EQ(f.max, largest[size_t(c)]) << c;
        EXPECT_NEAR(f.mean, mean, 1e-9) << c;
        EXPECT_NEAR(f.deviation, std::sqrt(squares[size_t(c)] / n - mean * mean), 1e-9) << c;
    }
    EXPECT_GT(shown.region->colours[Red].deviation, 5.0);
    EXPECT_GT(shown.region->colours[Blue].deviation, 5.0);

    ASSERT_EQ(shown.profile.size(), 21u);
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ(shown.profile[size_t(i)], (figures::Bytes{uint8_t(rampRed(5 + i)), 0, uint8_t(rampBlue(150)),
                                                            uint8_t(HUDAQ_SIM_PIXEL_PAD)}))
            << i;
    view()->setLine(QLine(100, 180, 100, 60));
    figures->refresh();
    ASSERT_EQ(figures->shown().profile.size(), 121u);
    for (int i = 0; i <= 120; ++i)
        EXPECT_EQ(figures->shown().profile[size_t(i)][Blue], rampBlue(180 - i)) << i;
}

TEST_F(FiguresOfACard, RegionAndLineAreDraggedOnThePicture)
{
    ASSERT_NO_FATAL_FAILURE(open("ramp"));
    // At the pixels' centres, at 100 %.
    const QPointF origin = QPointF(view()->pictureRect().topLeft()) + QPointF(0.5, 0.5);
    const auto drag = [this, origin](Qt::KeyboardModifier modifier, QPoint from, QPoint to) {
        const auto send = [this, origin, modifier](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, origin + at, view()->mapToGlobal(origin + at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifier);
            QApplication::sendEvent(view(), &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    };
    drag(Qt::ShiftModifier, {60, 130}, {20, 100});
    EXPECT_EQ(view()->region(), QRect(QPoint(20, 100), QPoint(60, 130)));
    drag(Qt::ControlModifier, {10, 10}, {30, 15});
    EXPECT_EQ(view()->line(), QLine(10, 10, 30, 15));
    // Dragged past the picture's edge, the region ends at it.
    drag(Qt::ShiftModifier, {300, 190}, {400, 250});
    EXPECT_EQ(view()->region(), QRect(QPoint(300, 190), QPoint(319, 199)));
    drag(Qt::ShiftModifier, {20, 100}, {60, 130});
    // The window follows at its next refresh.
    figures->refresh();
    EXPECT_EQ(figures->shown().region->region, QRect(20, 100, 41, 31));
    EXPECT_EQ(figures->shown().profile.size(), 21u);
}

TEST_F(FiguresOfACard, ReadOnlyWhileShownAndOnlyWhenThePictureChanged)
{
    ASSERT_NO_FATAL_FAILURE(open("solid"));
    auto *timer = figures->findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), FiguresWindow::RefreshIntervalMs);
    figures->hide();
    EXPECT_FALSE(timer->isActive());
    // Frozen, a new frame leaves the figures as they were; let go, the
    // next refresh reads it.
    figures->show();
    action("Mnu_Freeze")->trigger();
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    const figures::Histogram held = figures->shown().histogram;
    figures->refresh();
    EXPECT_EQ(figures->shown().histogram, held);
    action("Mnu_Freeze")->trigger();
    figures->refresh();
    EXPECT_NE(figures->shown().histogram, held);
}

TEST(FiguresText, TheRegionTheLineAndTheHistogramOneLineEach)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    const uint32_t words[] = {0x01102030, 0x02112131, 0x03122232, 0x04132333, 0x05142434, 0x06152535};
    // Written as words: setPixel would make each fourth byte 255.
    for (int i = 0; i < 6; ++i)
        reinterpret_cast<uint32_t *>(picture.scanLine(i / 3))[i % 3] = words[i];
    ShownFigures shown;
    shown.histogram = figures::histogram(picture);
    shown.region = figures::regionFigures(picture, QRect(1, 0, 2, 2));
    shown.line = QLine(0, 1, 2, 1);
    shown.profile = figures::lineProfile(picture, *shown.line);
    const QStringList lines = figuresAsText(shown).split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("Region\tx 1, y 0, 2 \u00d7 2"));
    EXPECT_EQ(lines[1], QStringLiteral("Colour\tMin\tMax\tMean\tStandard deviation"));
    // Red 0x11, 0x12, 0x14, 0x15: mean 19.00 (0x13), deviation sqrt(2.5).
    EXPECT_EQ(lines[2], QStringLiteral("Red\t17\t21\t19.00\t1.58"));
    EXPECT_EQ(lines[3], QStringLiteral("Green\t33\t37\t35.00\t1.58"));
    EXPECT_EQ(lines[4], QStringLiteral("Blue\t49\t53\t51.00\t1.58"));
    EXPECT_EQ(lines[5], QStringLiteral("Line\tfrom x 0, y 1 to x 2, y 1"));
    EXPECT_EQ(lines[6], QStringLiteral("Step\tRed\tGreen\tBlue"));
    EXPECT_EQ(lines[7], QStringLiteral("0\t19\t35\t51"));
    EXPECT_EQ(lines[9], QStringLiteral("2\t21\t37\t53"));
    EXPECT_EQ(lines[10], QStringLiteral("Level\tRed\tGreen\tBlue"));
    EXPECT_EQ(lines[11], QStringLiteral("0\t0\t0\t0"));
    EXPECT_EQ(lines[11 + 0x10], QStringLiteral("16\t1\t0\t0"));
    EXPECT_EQ(lines.size(), 11 + 256 + 1);  // the last line ends the text
    // With the fourth byte: one column more, 1 to 6.
    shown.fourthByte = true;
    const QStringList withFourth = figuresAsText(shown).split(QLatin1Char('\n'));
    EXPECT_EQ(withFourth[2], QStringLiteral("Red\t17\t21\t19.00\t1.58"));
    EXPECT_EQ(withFourth[5], QStringLiteral("Fourth byte\t2\t6\t4.00\t1.58"));
    // One row more for the region: level 1 one line further on.
    EXPECT_EQ(withFourth[12 + 1], QStringLiteral("1\t0\t0\t0\t1"));
}

}  // namespace
