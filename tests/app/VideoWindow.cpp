// SPDX-License-Identifier: GPL-3.0-or-later
#include "VideoWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QTimerEvent>

#include <cstdlib>

#include "PictureView.h"
#include "acquisition/RunReport.h"

// Runs the main window against a simulated card whose clock is manual, so a test decides when each
// frame and timer tick comes. makeWindow sets the card's configuration in the environment, start
// then opens the card through the window's own slot and keeps its handle in h, which frame and
// stats need. Pictures for comparison pass through withoutFourthByte, which works on a converted
// copy: a pixel 0xFF102030 becomes 0x102030.
QImage withoutFourthByte(const QImage &picture)
{
    QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(rgb.scanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            line[x] &= 0xFFFFFF;
    }
    return rgb;
}

void VideoWindow::SetUp()
{
    logCapture().clear();
}

void VideoWindow::TearDown()
{
    // The interrupt thread's wait must be able to end for the window to go.
    if (h && hudaqSimNow(h) >= 0)
        hudaqSimSetAutoAdvance(h, 1);
    clock.reset();
    window.reset();
    unsetenv("HUDAQ_SIM");
}

void VideoWindow::configureCard(const std::string &config)
{
    setenv("HUDAQ_SIM", ("clock=manual," + config).c_str(), 1);
}

void VideoWindow::makeWindow(const std::string &config)
{
    configureCard(config);
    window = std::make_unique<Pelvar_TestGui>();
}

void VideoWindow::start()
{
    invoke("slotStart");
    h = window->cardHandle();
    // A fatal failure here leaves only start itself, so a caller that must not go on without a
    // card has to wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(h, 0u) << "no card opened";
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, WaitingThreads), 0);
    if (!clock)
        clock.emplace(h, 0);
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
}

void VideoWindow::invoke(const char *slot)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), slot, Qt::DirectConnection)) << slot;
}

QTimer *VideoWindow::frameTimer() const { return window->findChild<QTimer *>(QStringLiteral("frameTimer")); }

QTimer *VideoWindow::statusTimer() const { return window->findChild<QTimer *>(QStringLiteral("statusTimer")); }

QLabel *VideoWindow::label() const { return window->findChild<QLabel *>(QStringLiteral("Lbl_Image")); }

QString VideoWindow::statusText(const char *name) const
{
    const QLabel *shown = window->statusBar()->findChild<QLabel *>(QLatin1String(name));
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only stand in functions
    // that return void.
    EXPECT_NE(shown, nullptr) << name;
    return shown ? shown->text() : QString();
}

QAction *VideoWindow::action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }

void VideoWindow::frame() const
{
    // The first wait lets earlier passes end, so that the new frame meets a waiting thread; the
    // wait after the advance returns once that frame has been handled.
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
    ASSERT_EQ(hudaqSimAdvanceFrames(h, 1, 1), 0);
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
}

void VideoWindow::tick() const
{
    // QTimer emits its timeout only for an event with its own id, and sendEvent delivers it before
    // returning.
    QTimerEvent event(frameTimer()->timerId());
    QCoreApplication::sendEvent(frameTimer(), &event);
}

std::vector<CapturedLine> VideoWindow::lines()
{
    std::vector<CapturedLine> fresh = linesBesidesSelfCheck();
    std::erase_if(fresh, [](const CapturedLine &line) { return isRunReportLine(line.text); });
    // Clears the filtered lines too, so the next call starts empty.
    logCapture().clear();
    return fresh;
}

HudaqSimRegisterStats VideoWindow::stats(int region, uint32_t offset) const
{
    HudaqSimRegisterStats s{};
    EXPECT_EQ(hudaqSimRegisterStats(h, region, offset, &s), 0);
    return s;
}

QImage VideoWindow::shown() const { return withoutFourthByte(qobject_cast<PictureView *>(label())->picture()); }

QImage VideoWindow::cardPicture(uint32_t frameId) const
{
    return withoutFourthByte(cardWords(frameId));
}

QImage VideoWindow::cardWords(uint32_t frameId) const
{
    HudaqSimFrameInfo info{};
    EXPECT_EQ(hudaqSimFrameInfo(h, frameId, &info), 0) << "frame " << frameId;
    QImage words(int(info.width), int(info.height), QImage::Format_RGB32);
    EXPECT_EQ(hudaqSimRenderFrame(&info, words.bits(), size_t(words.sizeInBytes())), 0);
    return words;
}
