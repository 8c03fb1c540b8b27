// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's construction, close confirmation and tear-down.

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ModalAnswer.h"
#include "Pelvar_TestGui.h"
#include "PictureView.h"
#include "Winsock.h"
#include "logging/TgtQt.h"

namespace {

// Follows the window from construction to closing. The start-up tests seed std::rand with 1 before
// a window is built, so that its noise picture can be recomputed value by value, and check the
// timers, the logger connection and the network reference count. The closing tests start the
// timers by hand to stand for a running job, arm an answer for the message box and then compare
// the return value, the visibility and the timers with the case.
constexpr int NoiseSize = 256;

// The square as an unseeded generator gives it: blue, green, red per pixel,
// columns outermost.
QImage expectedNoise()
{
    std::srand(1);  // the state of a generator nobody seeded
    QImage noise(NoiseSize, NoiseSize, QImage::Format_RGB32);
    for (int x = 0; x < NoiseSize; ++x)
        for (int y = 0; y < NoiseSize; ++y) {
            // Each value is drawn in its own statement because the order of evaluation of function
            // arguments is unspecified; three calls inside qRgb could swap the colours.
            const int blue = std::rand() % 256;
            const int green = std::rand() % 256;
            const int red = std::rand() % 256;
            noise.setPixel(x, y, qRgb(red, green, blue));
        }
    return noise;
}

QImage startupImage()
{
    // The generator is shared by the whole process, so it is seeded again right before the window
    // draws from it; otherwise a second call would continue the sequence and give another picture.
    std::srand(1);
    const Pelvar_TestGui window;
    const QLabel *label = window.findChild<QLabel *>(QStringLiteral("Lbl_Image"));
    return qobject_cast<const PictureView *>(label)->picture().convertToFormat(QImage::Format_RGB32);
}

TEST(WindowStartup, ImageIsTheSameNoiseSquareAtEveryStart)
{
    const QImage first = startupImage();
    // The size must hold before pixels are read. The loops below then skip the square: row 10
    // starts at column 256, row 300 at column 0.
    ASSERT_EQ(first.size(), QSize(512, 400));
    EXPECT_EQ(first.copy(0, 0, NoiseSize, NoiseSize), expectedNoise());
    // Outside the square the picture is a defined black, not leftover memory.
    for (int y = 0; y < first.height(); ++y)
        for (int x = y < NoiseSize ? NoiseSize : 0; x < first.width(); ++x)
            ASSERT_EQ(first.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
    EXPECT_EQ(startupImage(), first);
}

TEST(WindowStartup, TimersStoppedLoggerConnectedNetworkReferenceTaken)
{
    // The count belongs to the process, so the test compares with the value found here instead of
    // assuming zero.
    const int referencesBefore = winsockReferenceCount();
    Pelvar_TestGui window;
    EXPECT_EQ(winsockReferenceCount(), referencesBefore + 1);

    const QTimer *frameTimer = window.findChild<QTimer *>(QStringLiteral("frameTimer"));
    const QTimer *statusTimer = window.findChild<QTimer *>(QStringLiteral("statusTimer"));
    ASSERT_NE(frameTimer, nullptr);
    ASSERT_NE(statusTimer, nullptr);
    EXPECT_FALSE(frameTimer->isActive());
    EXPECT_EQ(frameTimer->interval(), 100);
    EXPECT_FALSE(statusTimer->isActive());
    EXPECT_EQ(statusTimer->interval(), 1000);

    // Disconnecting succeeds only for a connection that exists.
    EXPECT_TRUE(QObject::disconnect(&qtTarget, SIGNAL(logMsgAdded(QString)), &window,
                                    SLOT(slotLogMsgAdded(QString))));
}

TEST(WindowStartup, NetworkReferencesCount)
{
    const int before = winsockReferenceCount();
    EXPECT_EQ(winsockStartup(), 1);
    EXPECT_EQ(winsockStartup(), 1);
    EXPECT_EQ(winsockReferenceCount(), before + 2);
    // Two releases match the two start-ups, which leaves the count as the test found it.
    winsockRelease();
    winsockRelease();
    EXPECT_EQ(winsockReferenceCount(), before);
}

// One way of closing: whether the frame timer runs, which button is clicked and whether the window
// goes. The name also becomes part of the test's name, so it must be unique and consist of letters
// and digits.
struct CloseCase {
    const char *name;
    bool polling;
    QMessageBox::StandardButton answer;  // NoButton: no question expected
    bool closes;
};

void PrintTo(const CloseCase &c, std::ostream *out)
{
    *out << '"' << c.name << '"';
}

class WindowClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(WindowClose, AsksOnlyWhilePolling)
{
    const CloseCase &c = GetParam();
    Pelvar_TestGui window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTimer *frameTimer = window.findChild<QTimer *>(QStringLiteral("frameTimer"));
    QTimer *statusTimer = window.findChild<QTimer *>(QStringLiteral("statusTimer"));
    // The status timer runs in each case, so a close without a question must be seen to stop it as
    // well.
    statusTimer->start();
    if (c.polling)
        frameTimer->start();

    SeenMessageBox seen;
    // Armed before close, because the question is modal and close does not return until it is
    // answered.
    const ModalAnswer answer(clickMessageBoxButton(c.answer, seen));
    const bool closed = window.close();

    EXPECT_EQ(closed, c.closes);
    EXPECT_EQ(window.isVisible(), !c.closes);
    EXPECT_EQ(answer.answered(), c.answer == QMessageBox::NoButton ? 0 : 1);
    if (c.answer != QMessageBox::NoButton) {
        EXPECT_EQ(seen.title, QStringLiteral("Confirmation"));
        EXPECT_EQ(seen.text, QStringLiteral("Previous connection job was not finished.\nWould you like to abort it now?"));
    }
    // Refused: polling goes on as before; accepted: both timers stop.
    EXPECT_EQ(frameTimer->isActive(), c.polling && !c.closes);
    EXPECT_EQ(statusTimer->isActive(), !c.closes);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowClose,
                         ::testing::Values(CloseCase{"NotPolling", false, QMessageBox::NoButton, true},
                                           CloseCase{"PollingAnswerNo", true, QMessageBox::No, false},
                                           CloseCase{"PollingAnswerYes", true, QMessageBox::Yes, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WindowClose, ExitAppClosesLikeTheCloseButton)
{
    Pelvar_TestGui window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No events are processed afterwards, so the window must already be closed when trigger
    // returns.
    window.findChild<QAction *>(QStringLiteral("Mnu_Exit"))->trigger();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
