// SPDX-License-Identifier: GPL-3.0-or-later
// Faults: each one does what it says, from HUDAQ_SIM or switched at run time.

#include "SimCardTest.h"

#include <future>
#include <thread>

namespace {

using Faults = SimCardTest;

// Bytes in a 64 x 48 frame, 12,288; a test that uses it must open the card with that size.
constexpr uint32_t SmallFrame = 64 * 48 * 4;

}  // namespace

TEST_F(Faults, NoCardOpensNothingAndSaysNothing)
{
    // Set directly, since open would fail the test when no card appears.
    setenv("HUDAQ_SIM", "fault=nocard", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(lib.openDevice("", 1, 0), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Faults, NoResourcesAndDmaInfoFailWhileSwitchedOn)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The faults are switched on only after open, because open itself needs both calls to succeed.
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_NORESOURCES | HUDAQ_SIM_FAULT_DMAINFO), 0);
    uint64_t b = 0;
    void *p = nullptr;
    uint32_t s = 0;
    EXPECT_EQ(lib.deviceResources(h), nullptr);
    EXPECT_LT(lib.dmaInfo(h, &b, &p, &s), 0);
    EXPECT_EQ(p, nullptr) << "nothing given out on failure";
    ASSERT_EQ(hudaqSimSetFaults(h, 0), 0);
    // The same pointer as before: the fault withheld the resources without replacing them.
    EXPECT_EQ(lib.deviceResources(h), card);
    EXPECT_EQ(lib.dmaInfo(h, &b, &p, &s), 0);
    EXPECT_EQ(p, host);
    EXPECT_EQ(hudaqSimSetFaults(h, 0x80000000u), -1) << "no such fault";
}

// Each case opens a new card whose clock starts at 0, so the time after transfer is also the time
// it took. With dmalate, the completion must come after 1000 ms but no later than 2000.
TEST_F(Faults, DmaHangAndDmaLateMissTheBudget)
{
    struct Case {
        const char *fault;
        uint32_t budgetMs;
        bool completes;
        int64_t returnedAtMs;
    };
    const Case cases[] = {
        {"dmahang", 1000, false, 1000},
        {"dmahang", 3000, false, 3000},
        {"dmalate", 1000, false, 1000},
        {"dmalate", 2000, true, HUDAQ_SIM_DMA_LATE_MS},  // a longer budget would see it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " with a budget of " + std::to_string(c.budgetMs));
        ASSERT_NO_FATAL_FAILURE(open(std::string("width=64,height=48,fault=") + c.fault));
        EXPECT_EQ(transfer(0, SmallFrame, c.budgetMs) != nullptr, c.completes);
        EXPECT_EQ(nowMs(), c.returnedAtMs);
        EXPECT_EQ(reg1(DMA_DONE), 0u) << "cleared by the clean-up";
        // A transfer still running when the budget ends is stopped by the clean-up, so it is
        // recorded as aborted.
        EXPECT_EQ(lastDescriptor().outcome, c.completes ? HUDAQ_SIM_DMA_COMPLETED : HUDAQ_SIM_DMA_ABORTED);
        TearDown();
        h = 0;
    }
}

TEST_F(Faults, WrongAndStuckIdentifiers)
{
    ASSERT_NO_FATAL_FAILURE(open("fault=wrongid"));
    startVideo();
    advanceFrames(3);
    // The lower half still holds frame number 3; the fault sets the upper half to 0xFFFF.
    EXPECT_EQ(reg0(FRAME_ID), 0xFFFF0003u);
    EXPECT_TRUE(isWrongFrameId(reg0(FRAME_ID)));

    // This replaces the whole set of faults, so wrongid is now off, yet the register keeps the
    // value it was stuck at.
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_STUCKID), 0);
    advanceFrames(5);
    EXPECT_EQ(reg0(FRAME_ID), 0xFFFF0003u) << "stuck where it was";
    EXPECT_EQ(counters().frames1, 8u) << "frames still come";

    ASSERT_EQ(hudaqSimSetFaults(h, 0), 0);
    advanceFrames(1);
    // 3 + 5 + 1 frames: the numbering went on underneath while the register was stuck.
    EXPECT_EQ(reg0(FRAME_ID), 9u);
}

TEST_F(Faults, ResizeChangesTheSizeEveryNFrames)
{
    ASSERT_NO_FATAL_FAILURE(open("width=640,height=480,fault=resize,resizeevery=2"));
    startVideo();
    const uint32_t full = 640u << 16 | 480u, half = 320u << 16 | 240u;
    // The size flips at frames 2, 4 and 6. Half size applies while the frame number / 2, rounded
    // down, is odd: 3 / 2 = 1 is half, 5 / 2 = 2 is full.
    const uint32_t expected[] = {full, half, half, full, full, half};  // frames 1 to 6
    for (uint32_t format : expected) {
        advanceFrames(1);
        EXPECT_EQ(reg0(FRAME_FORMAT), format) << "frame " << reg0(FRAME_ID);
    }
    // The transfer of a half-size frame carries that size.
    const uint32_t *pixels = transfer(readFrameId(*card), 320 * 240 * 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(hudaqSimReadStamp(pixels, 320, 240, nullptr), HUDAQ_SIM_STAMP_OK);
}

TEST_F(Faults, LostInterruptsSetNoStatusAndWakeNobody)
{
    // Without channel 2, each interrupt in the counts below belongs to a channel 1 frame.
    ASSERT_NO_FATAL_FAILURE(open("rate2=0,fault=lostirq"));
    startVideo();
    advanceFrames(1);
    EXPECT_EQ(reg1(IRQ_STATUS), IRQ_FRAME_CH1) << "the first one comes";
    // Acknowledged so that a status of 0 after the second frame really means that its interrupt
    // was lost.
    acknowledgeFrameInterrupts(*card, readFrameInterrupts(*card));

    auto wait = std::async(std::launch::async, [&] { return lib.waitForIrq(h, 500, 1); });
    // The frame must not come before the other thread waits, since only an interrupt raised after
    // the call began ends a wait.
    while (hudaqSimWaiters(h) < 1)
        std::this_thread::yield();
    advanceFrames(1);
    EXPECT_EQ(hudaqSimWaiters(h), 1) << "the second is lost";
    EXPECT_EQ(reg1(IRQ_STATUS), 0u);
    advanceFrames(1);
    EXPECT_EQ(wait.get(), 1);
    const HudaqSimCounters c = counters();
    EXPECT_EQ(c.frames1, 3u);
    // Frames 1 and 3 were delivered and frame 2 was lost.
    EXPECT_EQ(c.irqsDelivered, 2u);
    EXPECT_EQ(c.irqsLost, 1u);
    EXPECT_EQ(reg0(FRAME_ID), 3u) << "frames come all the same";
}

TEST_F(Faults, OversizeFrameDoesNotFitAndItsTransferWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(open("width=640,height=480,buffer=2,fault=oversize"));
    startVideo();
    advanceFrames(1);
    const FrameSize size = readFrameFormat(*card);
    EXPECT_EQ(size.width, 640u);
    // Computed in 64 bits, so the comparisons with the buffer size cannot wrap.
    const uint64_t bytes = uint64_t(size.width) * size.height * 4;
    EXPECT_GT(bytes + DMA_DESCRIPTOR_SIZE, bufferSize);
    // A line is 2560 bytes and the buffer 2,097,152, so 819 lines fit beside the descriptor and
    // 820 do not.
    EXPECT_LE(bytes - size.width * 4 + DMA_DESCRIPTOR_SIZE, bufferSize) << "one line too many";

    std::fill_n(static_cast<uint32_t *>(host), bufferSize / 4, 0x5A5A5A5Au);
    // The card rejects the descriptor, so transfer uses up its budget and returns null.
    EXPECT_EQ(transfer(readFrameId(*card), uint32_t(bytes)), nullptr);
    EXPECT_EQ(lastDescriptor().outcome, HUDAQ_SIM_DMA_BAD_DESTINATION);
    EXPECT_EQ(static_cast<const uint32_t *>(transferredPixels(host, 0))[0], 0x5A5A5A5Au);
}
