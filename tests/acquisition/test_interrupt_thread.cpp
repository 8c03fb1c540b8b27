// SPDX-License-Identifier: GPL-3.0-or-later
// The interrupt thread on the simulated card: exit codes, counting and
// signalling per channel before the acknowledge, the stop flag, and the end
// of acquisition, joined or, when the thread does not end in time, detached
// with what it shares kept alive.

#include "AccessLog.h"
#include "InterruptThread.h"
#include "InterruptThreadWait.h"
#include "LogCapture.h"
#include "SimCardTest.h"
#include "ThreadEnd.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs the interrupt thread on a simulated card and checks each pass by what it leaves behind.
// Test and thread meet in IrqShared, which holds the device, the stop flag, the two counts and the
// two signal callbacks. The callbacks write their names into the same AccessLog that records the
// register accesses, so one list shows the order of reads, signals and acknowledges. Calls go
// openCard, startThread, interrupt; the last two return when the thread is waiting again, and only
// then are the counts and the log read.
class IrqThreadTest : public SimCardTest {
protected:
    void TearDown() override
    {
        // A thread already joined or detached by its test is no longer set, and shared may then be
        // empty.
        if (thread.isSet()) {
            // A wait on the manual clock ends only when the card's time moves.
            shared->stopIrqThread = true;
            // The stop flag is set before time moves, so the thread finds it when its wait ends
            // and does not begin another.
            hudaqSimSetAutoAdvance(h, 1);
            EXPECT_TRUE(thread.waitFor(Patience));
        }
        // After the thread, whose callbacks write here, and before the card, on whose registers
        // the log was built.
        accesses.reset();
        SimCardTest::TearDown();
    }

    // With both rates 0 the card brings no frame interrupts of its own; those a test sees are the
    // ones it raised.
    void openCard(const std::string &config = "rate1=0,rate2=0")
    {
        ASSERT_NO_FATAL_FAILURE(open(config));
        // Made before any thread starts, since the callbacks use it unchecked.
        accesses = std::make_unique<AccessLog>(*card);
        shared->device = h;
    }

    // The thread started and in its first wait.
    void startThread()
    {
        ASSERT_TRUE(thread.start(shared));
        ASSERT_NO_FATAL_FAILURE(awaitIrqWait(h));
    }

    // One interrupt with bits, handled by one whole pass of the thread.
    void interrupt(uint32_t bits)
    {
        ASSERT_EQ(hudaqSimRaiseIrq(h, bits), 0);
        // Waiting again means that the counts, signals and acknowledges of this pass are finished.
        ASSERT_NO_FATAL_FAILURE(awaitIrqWait(h));
    }

    std::unique_ptr<AccessLog> accesses;
    // The callbacks run on the interrupt thread and look up accesses when called, so shared can
    // exist before openCard has made the log. A shared_ptr lets a detached thread keep the object
    // after the test has dropped it.
    std::shared_ptr<IrqShared> shared = std::make_shared<IrqShared>([this] { accesses->add("Frame0ready"); },
                                                                    [this] { accesses->add("Frame1ready"); });
    IrqThread thread;
};

}  // namespace

TEST_F(IrqThreadTest, ExitCodesForNoArgumentNoDeviceNoResourcesAndAnEarlyStop)
{
    // Called directly on the test's thread: these three exits are reached before any wait, so
    // nothing blocks.
    EXPECT_EQ(irqThreadProc(nullptr), IRQ_THREAD_NO_ARGUMENT);
    // No card has been opened yet, so shared->device is still zero.
    EXPECT_EQ(irqThreadProc(shared.get()), IRQ_THREAD_NO_DEVICE);

    LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(openCard());
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_NORESOURCES), 0);
    EXPECT_EQ(irqThreadProc(shared.get()), IRQ_THREAD_NO_RESOURCES);
    const auto lines = capture.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Error);
    EXPECT_NE(lines[0].text.find("no resources"), std::string::npos) << lines[0].text;

    // Told to stop before it began: it returns without a wait or an access.
    ASSERT_EQ(hudaqSimSetFaults(h, 0), 0);
    shared->stopIrqThread = true;
    ASSERT_TRUE(thread.start(shared));
    ASSERT_TRUE(thread.waitFor(Patience));
    EXPECT_EQ(thread.exitCode(), IRQ_THREAD_STOPPED);
    EXPECT_FALSE(thread.isSet());
    EXPECT_TRUE(accesses->take().empty());
}

TEST_F(IrqThreadTest, SetUpRunsOnTheNewThreadBeforeItsFirstWait)
{
    ASSERT_NO_FATAL_FAILURE(openCard());
    std::thread::id setUpOn;
    // -1 would show that the set-up did not run, which 0 could not.
    int waitersAtSetUp = -1;
    // The set-up writes locals of this test from the new thread. They are read only after
    // awaitIrqWait, when it has finished.
    ASSERT_TRUE(thread.start(shared, [&] {
        setUpOn = std::this_thread::get_id();
        waitersAtSetUp = hudaqSimWaiters(h);
    }));
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait(h));
    EXPECT_NE(setUpOn, std::thread::id());
    EXPECT_NE(setUpOn, std::this_thread::get_id());
    EXPECT_EQ(waitersAtSetUp, 0);
}

// One row: the bits raised, the counts expected after a single pass, and everything that pass did,
// in order.
struct BitsCase {
    const char *name;
    uint32_t raised;  // 0: the wait times out
    uint32_t frame0Count, frame1Count;
    std::vector<std::string> pass;
};

// googletest finds this by argument lookup and prints the case name instead of the raw bytes.
void PrintTo(const BitsCase &c, std::ostream *out) { *out << c.name; }

class IrqThreadBits : public IrqThreadTest, public testing::WithParamInterface<BitsCase> {};

TEST_P(IrqThreadBits, CountsAndSignalsEachFrameBitThenAcknowledgesThem)
{
    const BitsCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openCard());
    ASSERT_NO_FATAL_FAILURE(startThread());

    if (c.raised) {
        ASSERT_NO_FATAL_FAILURE(interrupt(c.raised));
    } else {
        // Moving time by the whole wait limit ends the wait with no bit set. Both status registers
        // are read even then.
        advanceMs(IrqWaitMs);
        ASSERT_NO_FATAL_FAILURE(awaitIrqWait(h));
    }

    EXPECT_EQ(accesses->take(), c.pass);
    EXPECT_EQ(shared->frame0Count, c.frame0Count);
    EXPECT_EQ(shared->frame1Count, c.frame1Count);
    // What the card saw: one acknowledge of the frame bits, or none.
    const uint32_t acknowledged = c.raised & IRQ_FRAME_BITS;
    // Only frame bits are acknowledged: 0x7 leaves 0x3, and the DMA bit alone leaves 0, for which
    // neither register is written.
    EXPECT_EQ(stats(1, IRQ_ACK).writes, acknowledged ? 1u : 0u);
    EXPECT_EQ(stats(1, IRQ_ACK).lastValue, acknowledged);
    EXPECT_EQ(stats(0, VIDEO_IRQ_ACK).writes, acknowledged ? 1u : 0u);
    EXPECT_EQ(stats(0, VIDEO_IRQ_ACK).lastValue, acknowledged);
}

// Every signal stands between the status reads and the two acknowledges, and channel 1 comes
// before channel 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, IrqThreadBits,
    testing::Values(
        BitsCase{"TimeOut", 0, 0, 0, {"R IRQ_STATUS=0", "R IRQ_STATUS_AUX"}},
        BitsCase{"Channel1", 0x1, 1, 0,
                 {"R IRQ_STATUS=1", "R IRQ_STATUS_AUX", "Frame0ready", "W IRQ_ACK=1", "W VIDEO_IRQ_ACK=1"}},
        BitsCase{"Channel2", 0x2, 0, 1,
                 {"R IRQ_STATUS=2", "R IRQ_STATUS_AUX", "Frame1ready", "W IRQ_ACK=2", "W VIDEO_IRQ_ACK=2"}},
        BitsCase{"BothInOneStatus", 0x3, 1, 1,
                 {"R IRQ_STATUS=3", "R IRQ_STATUS_AUX", "Frame0ready", "Frame1ready", "W IRQ_ACK=3",
                  "W VIDEO_IRQ_ACK=3"}},
        BitsCase{"OtherBitOnly", HUDAQ_SIM_IRQ_DMA, 0, 0, {"R IRQ_STATUS=4", "R IRQ_STATUS_AUX"}},
        BitsCase{"OtherBitsBeside", 0x7, 1, 1,
                 {"R IRQ_STATUS=7", "R IRQ_STATUS_AUX", "Frame0ready", "Frame1ready", "W IRQ_ACK=3",
                  "W VIDEO_IRQ_ACK=3"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IrqThreadTest, StopFlagSetDuringAWaitEndsTheThreadAfterThatPass)
{
    ASSERT_NO_FATAL_FAILURE(openCard());
    ASSERT_NO_FATAL_FAILURE(startThread());
    shared->stopIrqThread = true;
    // Setting the flag does not break the wait; this interrupt does. It is still counted,
    // signalled and acknowledged before the flag is obeyed.
    ASSERT_EQ(hudaqSimRaiseIrq(h, IRQ_FRAME_CH1), 0);

    ASSERT_TRUE(thread.waitFor(Patience));
    EXPECT_EQ(thread.exitCode(), IRQ_THREAD_STOPPED);
    EXPECT_EQ(accesses->take(), (std::vector<std::string>{"R IRQ_STATUS=1", "R IRQ_STATUS_AUX", "Frame0ready",
                                                          "W IRQ_ACK=1", "W VIDEO_IRQ_ACK=1"}));
    EXPECT_EQ(shared->frame0Count, 1u);
}

TEST_F(IrqThreadTest, AChannel1FrameDueWhileChannel2sIsHandledIsCounted)
{
    // Channel 2 first, channel 1 half a millisecond later: every 200 ms,
    // the common period of 60 and 25 frames per second, channel 1's frame
    // falls due while the thread handles channel 2's, between its status
    // read and its next wait.
    constexpr uint64_t Apart = NsPerMs / 2;
    ASSERT_NO_FATAL_FAILURE(openCard("rate1=60,rate2=25"));
    writeRegister(card->region0, VIDEO_CONTROL_B, videoStartWord(false));
    hudaqSimSync(h);
    ASSERT_EQ(hudaqSimAdvance(h, Apart), 0);
    writeRegister(card->region0, VIDEO_CONTROL_A, videoStartWord(false));
    hudaqSimSync(h);
    ASSERT_NO_FATAL_FAILURE(startThread());
    constexpr int64_t CommonPeriod = 200 * NsPerMs;
    uint32_t coincidences = 0;
    accesses->onAccess = [&](const std::string &access) {
        if (access == "R IRQ_STATUS=2" && hudaqSimNow(h) % CommonPeriod == 0) {
            ++coincidences;
            hudaqSimAdvance(h, Apart);
        }
    };

    // One second, each frame raised while the thread waits.
    std::vector<uint64_t> due;
    for (uint64_t n = 1; n <= 60; ++n)
        due.push_back(Apart + n * 1000000000 / 60);
    for (uint64_t n = 1; n <= 25; ++n)
        due.push_back(n * 1000000000 / 25);
    std::sort(due.begin(), due.end());
    for (const uint64_t t : due) {
        const uint64_t now = uint64_t(hudaqSimNow(h));
        if (t <= now)
            continue;  // raised from within the thread's pass
        ASSERT_EQ(hudaqSimAdvance(h, t - now), 0);
        ASSERT_NO_FATAL_FAILURE(awaitIrqWait(h));
    }
    accesses->onAccess = nullptr;

    EXPECT_EQ(coincidences, 5u);
    const HudaqSimCounters frames = counters();
    EXPECT_EQ(frames.frames1, 60u);
    EXPECT_EQ(frames.frames2, 25u);
    EXPECT_EQ(shared->frame0Count, frames.frames1) << "no channel 1 interrupt lost";
    EXPECT_EQ(shared->frame1Count, frames.frames2);
}

TEST_F(IrqThreadTest, CountsWrapAndAreNeverReset)
{
    ASSERT_NO_FATAL_FAILURE(openCard());
    // Set before the thread starts, so nothing else is using the count; one more interrupt takes
    // it to 0.
    shared->frame0Count = UINT32_MAX;
    ASSERT_NO_FATAL_FAILURE(startThread());
    ASSERT_NO_FATAL_FAILURE(interrupt(IRQ_FRAME_CH1));
    EXPECT_EQ(shared->frame0Count, 0u);

    // A thread started again goes on counting.
    shared->stopIrqThread = true;
    // The interrupt that ends the first thread counts too: both channels stand at 1 before the
    // restart, and the one below makes channel 2 two.
    ASSERT_EQ(hudaqSimRaiseIrq(h, IRQ_FRAME_CH1 | IRQ_FRAME_CH2), 0);
    ASSERT_TRUE(thread.waitFor(Patience));
    // Left set, it would end the new thread before its first wait.
    shared->stopIrqThread = false;
    ASSERT_NO_FATAL_FAILURE(startThread());
    ASSERT_NO_FATAL_FAILURE(interrupt(IRQ_FRAME_CH2));
    EXPECT_EQ(shared->frame0Count, 1u);
    EXPECT_EQ(shared->frame1Count, 2u);
}

TEST_F(IrqThreadTest, DeviceBecomingZeroEndsTheLoop)
{
    ASSERT_NO_FATAL_FAILURE(openCard());
    ASSERT_NO_FATAL_FAILURE(startThread());
    shared->device = 0;
    advanceMs(IrqWaitMs);
    ASSERT_TRUE(thread.waitFor(Patience));
    // Zero found in the loop is an ordinary stop; IRQ_THREAD_NO_DEVICE is for a device that is
    // zero at the start.
    EXPECT_EQ(thread.exitCode(), IRQ_THREAD_STOPPED);
}

TEST_F(IrqThreadTest, EndOfAcquisitionJoinsTheThreadThenClosesTheCard)
{
    LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(openCard("rate1=30,rate2=25"));
    startVideo();
    ASSERT_NO_FATAL_FAILURE(startThread());
    shared->stopIrqThread = true;
    // The wait in progress now ends with the card's next event.
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, 1), 0);

    EXPECT_TRUE(endAcquisition(thread, *shared, IrqThreadEndBound));

    EXPECT_FALSE(thread.isSet());
    EXPECT_EQ(shared->device, 0u);
    EXPECT_LT(hudaqSimNow(h), 0) << "the card is closed";
    // endAcquisition has closed the card, so the fixture must not use the old handle at tear-down.
    h = 0;
    EXPECT_TRUE(capture.take().empty());
}

TEST_F(IrqThreadTest, ThreadNotEndingInTimeIsLeftRunningOnWhatItSharesAndTheCardOpen)
{
    LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(openCard());
    std::promise<ThreadEnd> threadEnd;
    ASSERT_TRUE(thread.start(shared, [&threadEnd] { threadEnd.set_value(ThreadEnd::ofThisThread()); }));
    const ThreadEnd end = threadEnd.get_future().get();
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait(h));
    shared->stopIrqThread = true;

    // The card's time stands still, so the thread stays in its wait.
    EXPECT_FALSE(endAcquisition(thread, *shared, 20ms));

    EXPECT_FALSE(thread.isSet());
    const auto lines = capture.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Severe);
    EXPECT_NE(lines[0].text.find("did not end within 20 ms"), std::string::npos) << lines[0].text;
    EXPECT_EQ(shared->device, 0u);
    EXPECT_GE(hudaqSimNow(h), 0) << "the card stays open while the thread may use it";

    // The window and its share are gone; the thread still finds its own.
    const std::weak_ptr<IrqShared> left = shared;
    shared.reset();
    ASSERT_EQ(hudaqSimRaiseIrq(h, IRQ_FRAME_CH1), 0);
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!left.expired())
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the detached thread did not end";
    // Not ending along with the process.
    EXPECT_TRUE(end.awaitWithin(std::chrono::duration_cast<std::chrono::milliseconds>(Patience)));
    // Its last pass signalled nothing: the window was cut off.
    EXPECT_EQ(accesses->take(), (std::vector<std::string>{"R IRQ_STATUS=1", "R IRQ_STATUS_AUX", "W IRQ_ACK=1",
                                                          "W VIDEO_IRQ_ACK=1"}));
}
