// SPDX-License-Identifier: GPL-3.0-or-later
// The picture label on its own: the zoom's steps and limits, fitting when
// the label's size changes, and painting only what was exposed.

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PictureCases.h"
#include "PictureView.h"
#include "ZoomSteps.h"

namespace {

// One starting scale and the scales expected one step in and one step out of it. At a limit, the
// expected value is the starting scale itself.
struct StepCase {
    double from;
    double in;
    double out;
};

// GoogleTest finds this by argument-dependent lookup to name the parameter in its output, so it
// has to stay in the namespace of StepCase.
void PrintTo(const StepCase &c, std::ostream *out)
{
    *out << c.from;
}

class ZoomStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ZoomStep, DoublesAndHalvesWithinTheLimits)
{
    const StepCase &c = GetParam();
    EXPECT_DOUBLE_EQ(zoom::stepIn(c.from), c.in);
    EXPECT_DOUBLE_EQ(zoom::stepOut(c.from), c.out);
}

// 0.3 lies between the steps 0.25 and 0.5, so each direction goes to the nearest step on that
// side. 1.0 + 1e-12 has to count as 1.0: taken literally, zooming out would give 1.0, a step
// nobody could see, instead of 0.5.
INSTANTIATE_TEST_SUITE_P(Scales, ZoomStep,
                         ::testing::Values(StepCase{1.0, 2.0, 0.5}, StepCase{0.125, 0.25, 0.125},
                                           StepCase{0.25, 0.5, 0.125}, StepCase{8.0, 16.0, 4.0},
                                           StepCase{16.0, 16.0, 8.0},
                                           // From a fitted scale to the steps beside it.
                                           StepCase{0.3, 0.5, 0.25}, StepCase{1.5, 2.0, 1.0},
                                           StepCase{1.0 + 1e-12, 2.0, 0.5},
                                           // A fit below the smallest step: zooming out keeps it.
                                           StepCase{0.05, 0.125, 0.05}));

TEST(ZoomSteps, FromTheSmallestToTheLargestAndSharpFromTwoTimes)
{
    // The walk relies on stepIn returning its argument unchanged at the largest step. If it did
    // not, this loop would not end.
    std::vector<double> steps{zoom::SmallestStep};
    while (zoom::stepIn(steps.back()) != steps.back())
        steps.push_back(zoom::stepIn(steps.back()));
    // Exact comparison is fine here, since powers of two have no rounding error in a double.
    EXPECT_EQ(steps, (std::vector<double>{0.125, 0.25, 0.5, 1, 2, 4, 8, 16}));
    EXPECT_FALSE(zoom::sharp(1.0));
    EXPECT_FALSE(zoom::sharp(1.99));
    EXPECT_TRUE(zoom::sharp(2.0));
    EXPECT_TRUE(zoom::sharp(16.0));
}

// A picture, the area it has to fit in, and the scale expected: the smaller of the two side
// ratios, with the exceptions listed at the cases.
struct FitCase {
    QSize picture;
    QSize area;
    double scale;
};

void PrintTo(const FitCase &c, std::ostream *out)
{
    *out << c.picture.width() << "x" << c.picture.height() << " in " << c.area.width() << "x" << c.area.height();
}

class FitScale : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitScale, WholePictureAspectKept)
{
    const FitCase &c = GetParam();
    EXPECT_DOUBLE_EQ(zoom::fitScale(c.picture, c.area), c.scale);
}

// 640 x 480 in 1280 x 480 could double in width but not grow in height, so the scale is 1.0. 4096
// x 3072 in 256 x 256 gives 0.0625, below the smallest zoom step, so a fit has no lower limit at
// that step. 16 x 16 in 1000 x 1000 would be 62.5 and is cut to 16. An empty picture or area gives
// 1.0, not a division by zero.
INSTANTIATE_TEST_SUITE_P(Sizes, FitScale,
                         ::testing::Values(FitCase{{640, 480}, {1280, 960}, 2.0},
                                           FitCase{{640, 480}, {1280, 480}, 1.0},
                                           FitCase{{1920, 1080}, {960, 1000}, 0.5},
                                           FitCase{{4096, 3072}, {256, 256}, 0.0625},
                                           // Never beyond the largest step.
                                           FitCase{{16, 16}, {1000, 1000}, 16.0},
                                           FitCase{{0, 0}, {100, 100}, 1.0}, FitCase{{10, 10}, {0, 0}, 1.0}));

// Gives each test a fresh 400 x 300 view with a 200 x 100 picture. The rectangles expected in the
// tests are worked out from these two sizes, so changing either means recalculating them.
class PictureViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(400, 300);
        view.setPicture(testPicture(200, 100));
    }

    // Pixels of a canvas of the view's size that a draw of exposed changed.
    std::vector<QPoint> drawnPixels(const QRect &exposed, QImage *canvasOut = nullptr)
    {
        // pixel() reports an RGB32 image's alpha as 255, so Sentinel has to be opaque for an
        // untouched pixel to compare equal. A pixel drawn in exactly that colour would be counted
        // as untouched.
        QImage canvas(view.size(), QImage::Format_RGB32);
        canvas.fill(Sentinel);
        {
            // The painter lives in a block of its own so that it is finished before the canvas is
            // read and copied below.
            QPainter painter(&canvas);
            view.draw(painter, exposed);
        }
        std::vector<QPoint> changed;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixel(x, y) != Sentinel)
                    changed.emplace_back(x, y);
        if (canvasOut)
            *canvasOut = canvas;
        return changed;
    }

    PictureView view;
};

TEST_F(PictureViewTest, FitFollowsTheLabelsSizeAndKeepsTheAspect)
{
    // A hidden widget gets its resize event when it is next shown, so the view has to be on screen
    // for the resizes below to take effect at once.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy scaleChanged(&view, &PictureView::scaleChanged);
    view.fitToWindow();
    EXPECT_TRUE(view.fitting());
    // 400 / 200 is 2 and 300 / 100 is 3; the smaller wins. The picture becomes 400 x 200, and the
    // 100 rows left over are split into 50 above and 50 below.
    EXPECT_DOUBLE_EQ(view.scale(), 2.0);
    EXPECT_EQ(view.pictureRect(), QRect(0, 50, 400, 200));

    struct Case {
        QSize label;
        QRect picture;
    };
    // 800 x 300 allows 4 across and 3 down, so the scale is 3: 600 x 300 with 100 columns free on
    // either side. The others come to 0.5 and 5. Neither 3 nor 5 is a zoom step, so a fit is not
    // rounded to one.
    for (const Case &c : {Case{{800, 300}, {100, 0, 600, 300}}, Case{{100, 600}, {0, 275, 100, 50}},
                          Case{{1000, 1000}, {0, 250, 1000, 500}}}) {
        // Counted anew for each size, because the spy has already seen signals from the earlier
        // changes. The scales run 2, 3, 0.5, 5, so every resize has a change to report.
        const int before = int(scaleChanged.count());
        view.resize(c.label);
        QApplication::processEvents();
        EXPECT_EQ(view.pictureRect(), c.picture) << c.label.width() << "x" << c.label.height();
        EXPECT_GT(scaleChanged.count(), before);
        for (QScrollBar *bar : view.findChildren<QScrollBar *>())
            EXPECT_FALSE(bar->isVisibleTo(&view));
    }
}

TEST_F(PictureViewTest, FixedScalesScrollWhereThePictureIsLarger)
{
    struct Case {
        double scale;
        bool across;
        bool down;
    };
    QScrollBar *across = nullptr;
    QScrollBar *down = nullptr;
    // The bars are told apart by orientation, not by their order among the children. They exist
    // even while hidden, so the pointers hold for the whole test.
    for (QScrollBar *bar : view.findChildren<QScrollBar *>())
        (bar->orientation() == Qt::Horizontal ? across : down) = bar;
    ASSERT_NE(across, nullptr);
    ASSERT_NE(down, nullptr);
    // At 2.0 the picture is exactly 400 wide and 200 high, which still fits without bars. At 4.0
    // it is 800 x 400 and overflows both ways.
    for (const Case &c : {Case{1.0, false, false}, Case{2.0, false, false}, Case{4.0, true, true},
                          Case{0.125, false, false}, Case{16.0, true, true}}) {
        view.setScale(c.scale);
        EXPECT_FALSE(view.fitting());
        EXPECT_DOUBLE_EQ(view.scale(), c.scale);
        // Sizes are rounded to whole pixels: at 0.125 the height of 12.5 becomes 13.
        EXPECT_EQ(view.pictureRect().size(), QSize(qRound(200 * c.scale), qRound(100 * c.scale))) << c.scale;
        // This view is not shown, so isVisible() would be false for every bar. isVisibleTo() tells
        // whether the bar would appear along with the view.
        EXPECT_EQ(across->isVisibleTo(&view), c.across) << c.scale;
        EXPECT_EQ(down->isVisibleTo(&view), c.down) << c.scale;
    }
    // Scrolled to its end, the picture's last pixel is at the view's edge.
    view.setScale(4.0);
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    // The end of each bar marks where the visible part of the picture stops, as the other bar
    // covers what lies beyond it.
    EXPECT_EQ(view.pictureRect().right(), across->x() + across->width() - 1);
    EXPECT_EQ(view.pictureRect().bottom(), down->y() + down->height() - 1);
    // The picture is 800 x 400 here, so its last screen pixel is at offset 799, 399; divided by 4
    // and rounded down that is pixel 199, 99.
    EXPECT_EQ(view.pixelAt(QPointF(view.pictureRect().bottomRight())), QPoint(199, 99));
    // Taller than the label, and wider only beside the vertical bar: both.
    view.setPicture(testPicture(196, 160));
    // 196 x 160 doubles to 392 x 320. The height needs a vertical bar, and that bar takes more
    // than the 8 columns to spare, so the width no longer fits either. Checking each direction
    // once against the full label would miss the second bar.
    view.setScale(2.0);
    EXPECT_TRUE(down->isVisibleTo(&view));
    EXPECT_TRUE(across->isVisibleTo(&view));
    EXPECT_EQ(view.pixelAt(QPointF(across->width() - 1, down->height() - 1)).has_value(), true);
    // Beyond the limits the scale stays at them.
    view.setScale(100.0);
    // setScale() limits its argument to the steps at both ends, unlike a fit, which may lie below
    // the smallest step.
    EXPECT_DOUBLE_EQ(view.scale(), zoom::LargestStep);
    view.setScale(0.001);
    EXPECT_DOUBLE_EQ(view.scale(), zoom::SmallestStep);
}

TEST_F(PictureViewTest, KeepsItsScaleForANewPictureOfAnotherSize)
{
    view.setScale(4.0);
    view.setPicture(testPicture(50, 40));
    EXPECT_DOUBLE_EQ(view.scale(), 4.0);
    // 50 x 40 at 4.0 is 200 x 160, centred with 100 columns and 70 rows free on each side.
    EXPECT_EQ(view.pictureRect(), QRect(100, 70, 200, 160));
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class ExposedOnly : public PictureViewTest, public ::testing::WithParamInterface<ExposedCase> {};

TEST_P(ExposedOnly, EveryPixelOfTheExposedRectangleAndNoOther)
{
    const ExposedCase &c = GetParam();
    zoomTo(view, c);
    QImage canvas;
    const std::vector<QPoint> changed = drawnPixels(c.exposed, &canvas);
    // The exposed rectangle may reach past the view, or miss it altogether. In that case the
    // intersection is empty and no pixel may have changed.
    const QRect inView = c.exposed & view.rect();
    // Each changed pixel is listed once, so the right count together with the containment check
    // below proves that exactly this rectangle was drawn, without gaps.
    EXPECT_EQ(changed.size(), size_t(inView.width()) * size_t(inView.height()));
    for (const QPoint &pixel : changed)
        ASSERT_TRUE(inView.contains(pixel)) << pixel.x() << "," << pixel.y();
    // Where the picture lies, its own pixels (sharp squares from 2 times on).
    if (c.scale == 1.0 || c.scale >= zoom::SharpFrom) {
        // If the picture and the exposed part do not meet, bottom() is less than top() and the
        // loops do not run.
        const QRect picture = view.pictureRect() & inView;
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x) {
                // Under a scroll bar the label shows its background.
                const std::optional<QPoint> source = view.pixelAt(QPointF(x, y));
                if (!source)
                    continue;
                ASSERT_EQ(canvas.pixel(x, y), view.picture().pixel(*source)) << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, ExposedOnly, exposedCases);

TEST_F(PictureViewTest, ANewFrameRepaintsOnlyThePicturesPart)
{
    std::vector<QRect> painted;
    // Notes the bounding rectangle of every paint event and returns false, so that the view still
    // gets the event and paints as usual.
    struct PaintRecorder : QObject {
        std::vector<QRect> &rects;
        explicit PaintRecorder(std::vector<QRect> &r) : rects(r) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                rects.push_back(static_cast<QPaintEvent *>(event)->rect());
            return false;
        }
    } recorder(painted);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Works off the paints caused by showing the window before the filter goes in; otherwise they
    // would be counted as the new frame's.
    QApplication::processEvents();
    view.installEventFilter(&recorder);
    view.setPicture(testPicture(200, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.empty(); }, 30000));
    // A second paint may still be queued after the first arrives. Handling it now lets the count
    // below catch it.
    QApplication::processEvents();
    ASSERT_EQ(painted.size(), 1u);
    // At scale 1.0 the 200 x 100 picture sits in the middle of 400 x 300, so its corner is at 100,
    // 100. A repaint of the whole label would show here as 0, 0, 400, 300.
    EXPECT_EQ(painted[0], QRect(100, 100, 200, 100));
}

}  // namespace

namespace {

// The scroll bars' values, across and down.
QPoint scrolled(const PictureView &view)
{
    // rx() and ry() return references, so one loop fills both coordinates whichever bar comes
    // first.
    QPoint values;
    for (const QScrollBar *bar : view.findChildren<QScrollBar *>())
        (bar->orientation() == Qt::Horizontal ? values.rx() : values.ry()) = bar->value();
    return values;
}

QPoint scrollMaximum(const PictureView &view)
{
    QPoint values;
    for (const QScrollBar *bar : view.findChildren<QScrollBar *>())
        (bar->orientation() == Qt::Horizontal ? values.rx() : values.ry()) = bar->maximum();
    return values;
}

// A key and where it should take the scroll position. When toEnd is not 0 it decides alone and by
// is ignored.
struct KeyCase {
    Qt::Key key;
    QPoint by;      // from the centred start, in screen pixels
    int toEnd = 0;  // -1: to the start both ways, 1: to the end
};

void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << QKeySequence(c.key).toString().toStdString();
}

class ScrollKey : public ::testing::TestWithParam<KeyCase> {};

// 200 x 100 at 800 % in 400 x 300: 1600 x 800 to scroll.
TEST_P(ScrollKey, ScrollsTheZoomedPicture)
{
    const KeyCase &c = GetParam();
    PictureView view;
    view.resize(400, 300);
    view.setPicture(testPicture(200, 100));
    view.setScale(8.0);
    const QPoint start = scrolled(view);
    // Both starting values need room on either side; close to an end the bar would stop short and
    // a step of 20 could not be measured.
    ASSERT_GT(start.x(), 100);
    ASSERT_GT(start.y(), 100);
    QTest::keyClick(&view, c.key);
    const QPoint expected = c.toEnd < 0 ? QPoint() : c.toEnd > 0 ? scrollMaximum(view) : start + c.by;
    EXPECT_EQ(scrolled(view), expected);
}

// An arrow moves 20 screen pixels; Home and End go to both ends.
INSTANTIATE_TEST_SUITE_P(Keys, ScrollKey,
                         ::testing::Values(KeyCase{Qt::Key_Right, {20, 0}}, KeyCase{Qt::Key_Left, {-20, 0}},
                                           KeyCase{Qt::Key_Down, {0, 20}}, KeyCase{Qt::Key_Up, {0, -20}},
                                           KeyCase{Qt::Key_Home, {}, -1},
                                           KeyCase{Qt::Key_End, {}, 1}));

TEST(ScrollKeys, PageUpAndDownMoveByTheViewsHeightAndFittedNothingMoves)
{
    PictureView view;
    view.resize(400, 300);
    view.setPicture(testPicture(200, 100));
    view.setScale(8.0);
    // Starting at the top leaves room for a whole page: the picture is 800 high and a page is less
    // than 300, so Page Down is not cut short.
    QTest::keyClick(&view, Qt::Key_Home);
    const QPoint start = scrolled(view);
    int page = 0;
    for (const QScrollBar *bar : view.findChildren<QScrollBar *>())
        if (bar->orientation() == Qt::Horizontal)
            page = bar->y();
    // The horizontal bar's top edge is the height of the picture area above it, which is what one
    // page should move. The check catches a bar that was not found or not laid out, which would
    // leave page near 0.
    ASSERT_GT(page, 200);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(scrolled(view), start + QPoint(0, page));
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(scrolled(view), start);
    // Fitted, the keys go on to the window.
    view.fitToWindow();
    // Built by hand because the test has to look at the event afterwards. An event starts out
    // accepted, so false means that the view refused it and a parent would get it next.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    EXPECT_FALSE(press.isAccepted());
}

struct WheelZoomCase {
    int turn;  // the wheel's angle, per notch 120
    double from;
    double to;
};

void PrintTo(const WheelZoomCase &c, std::ostream *out)
{
    *out << c.from << " by " << c.turn;
}

class CtrlWheel : public ::testing::TestWithParam<WheelZoomCase> {};

// The picture's pixel under the mouse stays under it, wherever it is in
// the view. Kept at the centre, a pixel off it would move.
TEST_P(CtrlWheel, ZoomsAtTheMouse)
{
    const WheelZoomCase &c = GetParam();
    PictureView view;
    view.resize(200, 150);
    view.setPicture(testPicture(400, 300));
    // All three lie close to the centre of the 400 x 300 picture, so they stay in view even at
    // 16.0: the centre of pixel 196 is 3.5 pixels from the middle, which makes 56 on screen,
    // within the half width of 100.
    for (const QPoint pixel : {QPoint(196, 147), QPoint(203, 152), QPoint(200, 150)}) {
        view.setScale(1.0);
        view.setScale(c.from);
        // Scrolled so that the pixel is in view, at the centre where it can be.
        const QRect target = view.pictureRect();
        // The mouse at the centre of the screen pixel over the pixel's centre.
        const QPointF at(std::floor(target.x() + (pixel.x() + 0.5) * c.from) + 0.5,
                         std::floor(target.y() + (pixel.y() + 0.5) * c.from) + 0.5);
        ASSERT_TRUE(view.rect().contains(at.toPoint())) << pixel.x() << "," << pixel.y();
        // Makes sure that the mouse is over the right pixel before the zoom. At 2.0, pixel 196
        // covers offsets 392 and 393; its centre is at 393, so the mouse goes to 393.5.
        ASSERT_EQ(view.pixelAt(at), pixel);
        QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, c.turn), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        EXPECT_DOUBLE_EQ(view.scale(), c.to);
        EXPECT_EQ(view.pixelAt(at), pixel) << pixel.x() << "," << pixel.y();
    }
}

// One notch is one step. The last case turns the wheel at the largest step, where neither the
// scale nor the picture may move.
INSTANTIATE_TEST_SUITE_P(Turns, CtrlWheel,
                         ::testing::Values(WheelZoomCase{120, 1.0, 2.0}, WheelZoomCase{120, 2.0, 4.0},
                                           WheelZoomCase{-120, 4.0, 2.0}, WheelZoomCase{-120, 2.0, 1.0},
                                           WheelZoomCase{120, 16.0, 16.0}));

TEST(Drag, MovesTheZoomedPictureWithTheMouse)
{
    PictureView view;
    view.resize(400, 300);
    view.setPicture(testPicture(200, 100));
    // 800 x 400 in 400 x 300 can scroll both ways, so the drag below is not stopped by an end.
    view.setScale(4.0);
    const QPoint start = scrolled(view);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    // A move changes no button, hence NoButton first; the left button still held is passed in the
    // set of pressed buttons after it.
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 120), view.mapToGlobal(QPointF(160, 120)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(160, 120));
    // The mouse went 40 left and 30 up. The picture follows it, which means that the scroll values
    // grow by the same amounts.
    EXPECT_EQ(scrolled(view), start + QPoint(40, 30));
    // Released, the mouse moves nothing.
    QTest::mouseMove(&view, QPoint(100, 100));
    EXPECT_EQ(scrolled(view), start + QPoint(40, 30));
}

}  // namespace
