// SPDX-License-Identifier: GPL-3.0-or-later
// Interrupts: HudaqWaitForIrq against the card's clock, several waiters at
// once, the auto-advancing manual clock, and the real clock.

#include "SimCardTest.h"

#include <future>
#include <thread>
#include <vector>

namespace {

using Interrupts = SimCardTest;

// Blocks until n threads wait in HudaqWaitForIrq.
void awaitWaiters(HUDAQHANDLE h, int n)
{
    while (hudaqSimWaiters(h) < n)
        std::this_thread::yield();
}

}  // namespace

TEST_F(Interrupts, WaitReturnsWhenAnInterruptIsRaisedAfterTheCallBegan)
{
    ASSERT_NO_FATAL_FAILURE(open("rate2=0"));
    startVideo();
    advanceFrames(1);
    ASSERT_EQ(reg1(IRQ_STATUS), IRQ_FRAME_CH1) << "a status bit already set";

    auto wait = std::async(std::launch::async, [&] { return lib.waitForIrq(h, 500, 1); });
    awaitWaiters(h, 1);
    advanceMs(10);
    EXPECT_EQ(hudaqSimWaiters(h), 1) << "the status already set does not end the wait";
    advanceFrames(1);
    EXPECT_EQ(wait.get(), 1);
}

TEST_F(Interrupts, TimeOutIsMeasuredOnTheCardsClock)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const int64_t start = hudaqSimNow(h);
    auto wait = std::async(std::launch::async, [&] { return lib.waitForIrq(h, 500, 1); });
    awaitWaiters(h, 1);
    advanceMs(499);
    EXPECT_EQ(hudaqSimWaiters(h), 1);
    advanceMs(1);
    EXPECT_EQ(wait.get(), 0);
    EXPECT_EQ(hudaqSimNow(h) - start, int64_t(500 * NsPerMs));
}

TEST_F(Interrupts, ZeroTimeOutReturnsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const int64_t start = hudaqSimNow(h);
    EXPECT_EQ(lib.waitForIrq(h, 0, 1), 0);
    EXPECT_EQ(hudaqSimNow(h), start) << "the clock did not have to move";
}

TEST_F(Interrupts, EveryWaitingThreadIsWoken)
{
    ASSERT_NO_FATAL_FAILURE(open());
    std::vector<std::future<int>> waits;
    for (int i = 0; i < 3; ++i)
        waits.push_back(std::async(std::launch::async, [&] { return lib.waitForIrq(h, 5000, 1); }));
    awaitWaiters(h, 3);
    ASSERT_EQ(hudaqSimRaiseIrq(h, HUDAQ_SIM_IRQ_DMA), 0);
    for (auto &w : waits)
        EXPECT_EQ(w.get(), 1);
}

TEST_F(Interrupts, VideoStoppingOnItsLastChannelEndsEveryWaitAsATimeOut)
{
    ASSERT_NO_FATAL_FAILURE(open("rate1=30,rate2=25"));
    startVideo();
    advanceFrames(2);
    const int64_t stoppedAt = hudaqSimNow(h);
    std::vector<std::future<int>> waits;
    for (int i = 0; i < 2; ++i)
        waits.push_back(std::async(std::launch::async, [&] { return lib.waitForIrq(h, 5000, 1); }));
    awaitWaiters(h, 2);

    writeRegister(card->region0, VIDEO_CONTROL_A, videoStopWord(false));
    hudaqSimSync(h);
    EXPECT_EQ(hudaqSimWaiters(h), 2) << "channel 2 still runs: its interrupts may come";
    writeRegister(card->region0, VIDEO_CONTROL_B, videoStopWord(false));
    hudaqSimSync(h);
    for (auto &w : waits)
        EXPECT_EQ(w.get(), 0) << "nothing raised";
    EXPECT_EQ(hudaqSimNow(h), stoppedAt) << "no time-out had to pass";
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, 1), 0);
    EXPECT_EQ(lib.waitForIrq(h, 300, 1), 0) << "a wait begun after the stop runs to its time-out";
    EXPECT_EQ(hudaqSimNow(h) - stoppedAt, int64_t(300 * NsPerMs));
}

TEST_F(Interrupts, AutoAdvanceRunsToTheNextEventWhenEveryThreadWaits)
{
    ASSERT_NO_FATAL_FAILURE(open("rate1=30,rate2=0"));
    startVideo();
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, 1), 0);
    EXPECT_EQ(lib.waitForIrq(h, 500, 1), 1);
    EXPECT_EQ(hudaqSimNow(h), int64_t(1000000000 / 30)) << "woken by the first frame";

    stopVideo();
    EXPECT_EQ(lib.waitForIrq(h, 500, 1), 0) << "nothing left but the time-out";
    EXPECT_EQ(hudaqSimNow(h), int64_t(1000000000 / 30 + 500 * NsPerMs));
}

TEST_F(Interrupts, AutoAdvanceWaitsForEveryCountedThread)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, 2), 0);
    // Like an interrupt thread beside the test's own waits.
    auto other = std::async(std::launch::async, [&] {
        const int first = lib.waitForIrq(h, 300, 1);
        const int second = lib.waitForIrq(h, 300, 1);
        return first == 0 && second == 0;
    });
    awaitWaiters(h, 1);
    EXPECT_EQ(hudaqSimNow(h), 0) << "one thread of two waiting moves nothing";
    // Time moves only while both wait: to 300 ms (the other thread's first
    // time-out), then, once it waits again, to 500 ms (this one's).
    EXPECT_EQ(lib.waitForIrq(h, 500, 1), 0);
    EXPECT_EQ(hudaqSimNow(h), int64_t(500 * NsPerMs));
    EXPECT_EQ(hudaqSimWaiters(h), 1);
    // Counting one thread lets the remaining waiter run out.
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, 1), 0);
    EXPECT_TRUE(other.get());
    EXPECT_EQ(hudaqSimNow(h), int64_t(600 * NsPerMs));
}

TEST_F(Interrupts, CloseAnswersWaitersAndLaterCallsFail)
{
    ASSERT_NO_FATAL_FAILURE(open());
    auto wait = std::async(std::launch::async, [&] { return lib.waitForIrq(h, 5000, 1); });
    awaitWaiters(h, 1);
    lib.closeDevice(h);
    EXPECT_EQ(wait.get(), -1);
    EXPECT_EQ(lib.waitForIrq(h, 10, 1), -1);
    EXPECT_EQ(lib.deviceResources(h), nullptr);
    h = 0;
}

TEST_F(Interrupts, RealClockRunsFramesAndTimeOuts)
{
    ASSERT_NO_FATAL_FAILURE(open("clock=real,rate1=1000,rate2=0"));
    EXPECT_EQ(hudaqSimAdvance(h, NsPerMs), -2) << "no manual moves on the real clock";
    EXPECT_EQ(lib.waitForIrq(h, 1, 1), 0) << "no video, so the time-out";
    startVideo();
    // A frame every millisecond: some wait of these must see one.
    int woken = 0;
    for (int i = 0; i < 100 && woken == 0; ++i)
        woken = lib.waitForIrq(h, 50, 1);
    EXPECT_EQ(woken, 1);
    EXPECT_GT(reg0(FRAME_ID), 0u);
}
