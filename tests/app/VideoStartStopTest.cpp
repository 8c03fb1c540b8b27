// SPDX-License-Identifier: GPL-3.0-or-later
// Starting, stopping, attaching and detaching video from the main window on
// the simulated card: the message boxes, the control words, the timers, the
// one frame-timer connection, the interrupt thread and the card's release.

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "GrabberRegisters.h"
#include "HudaqLibrary.h"
#include "ModalAnswer.h"
#include "VideoWindow.h"
#include "logging/LogMessage.h"
#include "logging/MessageTarget.h"

namespace {

// Detaching and closing the window ask the same question, so both tests compare with this text.
const std::string ConfirmationText = "Previous connection job was not finished.\nWould you like to abort it now?";

// Also run with HUDAQ_LIBRARY naming a library that cannot be loaded.
TEST_F(VideoWindow, StartWithoutACardShowsTheCriticalBoxStartsNothingAndALaterStartRetries)
{
    // Without the library there is no simulator to set a fault in, so the usual card text is used
    // and the missing library itself causes the failure. Both ways must end in the same box.
    const bool simulated = hudaqLibrary().loaded();
    makeWindow(simulated ? "fault=nocard" : VideoCard);
    // Started by hand so that finding it inactive later shows that the failed start stopped it,
    // not that it had never run.
    frameTimer()->start();
    int boxes = 0;
    const ModalAnswer answer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // A fatal assertion leaves only this lambda, so the test body itself goes on after it.
        ASSERT_NE(box, nullptr);
        ++boxes;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("F demo"));
        EXPECT_EQ(box->text(), QStringLiteral("No HUDAQ device found."));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });

    // The second round shows that a failed start leaves nothing behind that blocks another try:
    // one more box, still no handle and no timer.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        invoke("slotStart");
        EXPECT_EQ(boxes, attempt);
        EXPECT_EQ(window->cardHandle(), 0u);
        EXPECT_FALSE(frameTimer()->isActive());
        EXPECT_FALSE(statusTimer()->isActive());
    }
    if (!simulated)
        return;

    // The card is there now: the next start opens it.
    configureCard(VideoCard);
    ASSERT_NO_FATAL_FAILURE(start());
    // The count stays at two because the successful start shows no box.
    EXPECT_EQ(boxes, 2);
    EXPECT_TRUE(frameTimer()->isActive());
}

class VideoStartWord : public VideoWindow, public testing::WithParamInterface<bool> {};

TEST_P(VideoStartWord, StartWritesTheRunWordAndStartsBothTimers)
{
    const bool dualPixel = GetParam();
    makeWindow();
    action("MNU_DualPixel")->setChecked(dualPixel);
    ASSERT_NO_FATAL_FAILURE(start());

    // The run bit is 0x002 and dual pixel adds 0x200, giving 0x202. Both channels' control
    // registers receive the same word.
    const uint32_t word = dualPixel ? 0x202 : 0x002;
    EXPECT_EQ(stats(0, VIDEO_CONTROL_A).lastValue, word);
    EXPECT_EQ(stats(0, VIDEO_CONTROL_B).lastValue, word);
    EXPECT_TRUE(frameTimer()->isActive());
    // Intervals are in milliseconds: 33 gives about 30 polls a second, and 1000 lets the status
    // bar show the frames counted since its last update as a rate per second.
    EXPECT_EQ(frameTimer()->interval(), 33);
    EXPECT_TRUE(statusTimer()->isActive());
    EXPECT_EQ(statusTimer()->interval(), 1000);
}

INSTANTIATE_TEST_SUITE_P(DualPixel, VideoStartWord, testing::Bool());

TEST_F(VideoWindow, SecondStartKeepsCardAndThreadOneConnectionAndFetchesTheFrameAgain)
{
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(start());
    // Kept to show that the second start goes on with the card already open instead of opening
    // another.
    const HUDAQHANDLE first = h;
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    tick();
    // The first tick loads the frame and the second finds nothing newer. lines() also empties the
    // log, so the next comparison holds only what comes after it.
    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Debug, "Loading frame #0, 320x200."},
                                                  {Info, "No new frame ready 1."}}));

    // Changing the option makes the second start's register write visible, as the word goes from
    // 0x002 to 0x202.
    action("MNU_DualPixel")->setChecked(true);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(h, first);
    EXPECT_EQ(stats(0, VIDEO_CONTROL_A).lastValue, 0x202u);
    // One poll per tick, and the frame shown before is fetched again.
    tick();
    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Debug, "Loading frame #0, 320x200."}}));

    // One interrupt thread: each interrupt counted once.
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(frame());
    // Channel 1 has one frame from before the second start and three after it. Channel 2 runs at
    // 25 frames to channel 1's 30, so 4 * 25 / 30 leaves 3 whole frames. A second counting thread
    // could raise these numbers.
    invoke("slotStatusBar");
    EXPECT_EQ(statusCounts(), QStringLiteral("Channel 1: 4 4[fps]; Channel 2: 3 3[fps]"));
}

class VideoStopWord : public VideoWindow, public testing::WithParamInterface<bool> {};

TEST_P(VideoStopWord, StopClearsTheRunBitAndBothTimersAndLeavesCardAndThread)
{
    const bool dualPixel = GetParam();
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(start());
    lines();
    // Dual pixel counts as it is at the moment of the stop.
    action("MNU_DualPixel")->setChecked(dualPixel);

    invoke("slotStop");

    // Only the run bit goes; the dual pixel bit follows the menu entry, although the start above
    // was made before that entry was set.
    const uint32_t word = dualPixel ? 0x200 : 0x000;
    EXPECT_EQ(stats(0, VIDEO_CONTROL_A).lastValue, word);
    EXPECT_EQ(stats(0, VIDEO_CONTROL_B).lastValue, word);
    // One write from the start and one from the stop.
    EXPECT_EQ(stats(0, VIDEO_CONTROL_A).writes, 2u);
    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Info, "slotStop clicked."}}));
    EXPECT_FALSE(frameTimer()->isActive());
    EXPECT_FALSE(statusTimer()->isActive());
    EXPECT_EQ(window->cardHandle(), h);
    // The interrupt thread goes on waiting.
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
    // Raised directly for channel 1, so only that count may move. The wait after it lets the
    // thread take the interrupt and return to waiting before the counts are read.
    ASSERT_EQ(hudaqSimRaiseIrq(h, IRQ_FRAME_CH1), 0);
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
    invoke("slotStatusBar");
    EXPECT_EQ(statusCounts(), QStringLiteral("Channel 1: 1 1[fps]; Channel 2: 0 0[fps]"));
}

INSTANTIATE_TEST_SUITE_P(DualPixel, VideoStopWord, testing::Bool());

TEST_F(VideoWindow, StopWithoutACardOnlyLogsAndStopsTheTimers)
{
    makeWindow();
    // No start has run, so the timers are set going by hand to give the stop something to end.
    frameTimer()->start();
    statusTimer()->start();

    invoke("slotStop");

    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Info, "slotStop clicked."}}));
    EXPECT_FALSE(frameTimer()->isActive());
    EXPECT_FALSE(statusTimer()->isActive());
    EXPECT_EQ(window->cardHandle(), 0u);
}

struct DetachCase {
    const char *name;
    bool polling;
    QMessageBox::StandardButton answer;  // NoButton: no question expected
    // Whether each timer still runs once slotDetach has returned.
    bool frameTimerAfter, statusTimerAfter;
};

void PrintTo(const DetachCase &c, std::ostream *out) { *out << c.name; }

class VideoDetach : public VideoWindow, public testing::WithParamInterface<DetachCase> {};

TEST_P(VideoDetach, AsksOnlyWhilePollingAndWritesNoRegister)
{
    const DetachCase &c = GetParam();
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(start());
    if (!c.polling)
        frameTimer()->stop();
    // Taken after the start, whose own write must not be counted against the detach.
    const HudaqSimRegisterStats control = stats(0, VIDEO_CONTROL_A);
    lines();
    // Declared before the answer that fills it, so it is still there for as long as the handler
    // can run.
    SeenMessageBox seen;
    const ModalAnswer answer(clickMessageBoxButton(c.answer, seen));

    invoke("slotDetach");

    EXPECT_EQ(answer.answered(), c.answer == QMessageBox::NoButton ? 0 : 1);
    if (c.answer != QMessageBox::NoButton) {
        EXPECT_EQ(seen.title, QStringLiteral("Confirmation"));
        EXPECT_EQ(seen.text.toStdString(), ConfirmationText);
        EXPECT_FALSE(seen.hadDefaultButton);
    }
    // Polls that the timer ran while the question was open may follow.
    const std::vector<CapturedLine> logged = lines();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front(), (CapturedLine{Info, "slotDetach clicked."}));
    EXPECT_EQ(frameTimer()->isActive(), c.frameTimerAfter);
    EXPECT_EQ(statusTimer()->isActive(), c.statusTimerAfter);
    // Comparing the number of writes also catches one that repeats the value already in the
    // register.
    EXPECT_EQ(stats(0, VIDEO_CONTROL_A).writes, control.writes);
    EXPECT_EQ(window->cardHandle(), h);
}

// No leaves both timers running and Yes stops both. With polling already off there is no question,
// and the status timer is stopped all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoDetach,
    testing::Values(DetachCase{"PollingAnsweredNo", true, QMessageBox::No, true, true},
                    DetachCase{"PollingAnsweredYes", true, QMessageBox::Yes, false, false},
                    DetachCase{"PollingOff", false, QMessageBox::NoButton, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VideoWindow, ConnectStage2HaltsPollingUntilTheNextStart)
{
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(frame());

    invoke("slotConnectStage2");

    // Only the frame timer is halted; the status bar goes on being updated.
    EXPECT_FALSE(frameTimer()->isActive());
    EXPECT_TRUE(statusTimer()->isActive());
    // No connection is left: a tick polls nothing.
    frameTimer()->start();
    tick();
    EXPECT_TRUE(lines().empty());

    // The start connects the timer again, and the frame raised before the halt is still waiting to
    // be loaded.
    ASSERT_NO_FATAL_FAILURE(start());
    tick();
    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Debug, "Loading frame #0, 320x200."}}));
}

// Calls back into the window from the poll's own load line, as a log target
// on the GUI thread can.
class ReentryFromTheLog : public MessageTarget {
public:
    explicit ReentryFromTheLog(Pelvar_TestGui *window) : MessageTarget(Other), window_(window)
    {
        attachMessageTarget(this);
    }
    // Called here rather than left to the base class, whose destructor runs when this class's
    // outputMessage is already out of reach.
    ~ReentryFromTheLog() override { retire(); }

    void outputMessage(int, const char *line) override
    {
        if (std::strstr(line, "Loading frame") && !reentered_) {
            // Set before the calls below, since a nested poll that logged the same line would
            // otherwise come back in here without end.
            reentered_ = true;
            // A direct connection runs the slots at once, inside the poll that is writing the
            // line. Queued calls would come after it and test nothing.
            QMetaObject::invokeMethod(window_, "slotConnectStage2", Qt::DirectConnection);
            QMetaObject::invokeMethod(window_, "slotGetFrame", Qt::DirectConnection);
        }
    }

private:
    Pelvar_TestGui *window_;
    bool reentered_ = false;
};

TEST_F(VideoWindow, ConnectStage2AndPollDuringAPollDoNothing)
{
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(frame());
    {
        // The inner block ends the target's life before the second tick, which must be an ordinary
        // poll.
        const ReentryFromTheLog reentry(window.get());
        tick();
    }
    // A single load line shows that the nested poll fetched nothing. The active timer and the
    // answer to the next tick show that the nested halt left both timer and connection in place.
    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Debug, "Loading frame #0, 320x200."}}));
    EXPECT_TRUE(frameTimer()->isActive());
    tick();
    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Info, "No new frame ready 1."}}));
}

TEST_F(VideoWindow, DestructionEndsTheRunningInterruptThreadThenClosesTheCard)
{
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(frame());
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, 1), 0);
    clock.reset();

    window.reset();

    // The simulator reports a negative time for a handle that is no longer open.
    EXPECT_LT(hudaqSimNow(h), 0) << "the card is closed";
    // Lower levels are more serious, so a line at Error or below fails: ending the thread and
    // closing the card must not log an error.
    for (const CapturedLine &line : lines())
        EXPECT_GT(line.level, Error) << line.text;
    // The handle went with the window, so it is cleared to keep later code from using it.
    h = 0;
}

TEST_F(VideoWindow, ClosingWhileVideoRunsAsksAndPollingGoesOnUntilAnsweredYes)
{
    makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_NO_FATAL_FAILURE(start());
    // Captured by reference, so the one handler answers No to the first close and Yes to the
    // second.
    QMessageBox::StandardButton reply = QMessageBox::No;
    const ModalAnswer answer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirmation"));
        EXPECT_EQ(box->text().toStdString(), ConfirmationText);
        box->button(reply)->click();
    });

    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(frameTimer()->isActive());
    ASSERT_NO_FATAL_FAILURE(frame());
    lines();
    tick();
    const std::vector<CapturedLine> polled = lines();
    // Searched for rather than compared with the whole log, because the frame timer is running and
    // may add polls of its own.
    EXPECT_NE(std::find(polled.begin(), polled.end(), CapturedLine{Debug, "Loading frame #0, 320x200."}),
              polled.end());

    reply = QMessageBox::Yes;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(answer.answered(), 2);
    EXPECT_FALSE(frameTimer()->isActive());
    EXPECT_FALSE(statusTimer()->isActive());
    // Closing only hides the window here; the object still exists and holds the card open, so the
    // simulated time can still be read.
    EXPECT_GE(hudaqSimNow(h), 0) << "the card is released only with the window";
}

}  // namespace
