// SPDX-License-Identifier: GPL-3.0-or-later
// Registers: the card's map against the program's, the regions, video
// control, the frame clock and the write-one-to-clear status.

#include "SimCardTest.h"

#include <cstring>
#include <string>

namespace {

// Drives the simulated card through its mapped registers and compares what it does with the
// constants and helper functions of the program. A table of the program's registers is first
// matched by name with the card's own list, then reused to check the region sizes. The remaining
// tests open a card, start or stop video, move the simulated clock by milliseconds or frames, and
// read registers, counters and write statistics. Time moves only when a test advances it, so the
// expected frame numbers are exact.
struct ProgramRegister {
    const char *name;
    int region;
    uint32_t offset;
};

// The names must match the card's spelling exactly, since they are compared as strings; the
// offsets are the program's own constants.
constexpr ProgramRegister programRegisters[] = {
    {"VIDEO_CONTROL_A", 0, VIDEO_CONTROL_A}, {"FRAME_FORMAT", 0, FRAME_FORMAT},
    {"FRAME_ID", 0, FRAME_ID},               {"VIDEO_CONTROL_B", 0, VIDEO_CONTROL_B},
    {"VIDEO_IRQ_ACK", 0, VIDEO_IRQ_ACK},     {"DMA_CONTROL", 1, DMA_CONTROL},
    {"DMA_STATUS", 1, DMA_STATUS},           {"DMA_DONE", 1, DMA_DONE},
    {"DMA_SETUP", 1, DMA_SETUP},             {"IRQ_ACK", 1, IRQ_ACK},
    {"IRQ_SETUP", 1, IRQ_SETUP},             {"IRQ_STATUS", 1, IRQ_STATUS},
    {"IRQ_STATUS_AUX", 1, IRQ_STATUS_AUX},   {"DMA_DESC_ADDR_LO", 1, DMA_DESC_ADDR_LO},
    {"DMA_DESC_ADDR_HI", 1, DMA_DESC_ADDR_HI},
};

}  // namespace

TEST(RegisterMap, CardAndProgramAgreeOnEveryRegister)
{
    for (const ProgramRegister &p : programRegisters) {
        bool found = false;
        // The search goes on after a match, so a second entry with the same name but another place
        // would fail too. Registers the card has beyond this table are not reported.
        for (int i = 0; i < hudaqSimRegisterCount(); ++i) {
            HudaqSimRegisterInfo info{};
            ASSERT_EQ(hudaqSimRegisterInfo(i, &info), 0);
            if (std::strcmp(info.name, p.name) == 0) {
                found = true;
                EXPECT_EQ(info.region, p.region) << p.name;
                EXPECT_EQ(info.offset, p.offset) << p.name;
            }
        }
        EXPECT_TRUE(found) << p.name << " is missing from the card";
    }
    // Valid indexes end at the count minus one, so the count itself is the first one refused.
    HudaqSimRegisterInfo past{};
    EXPECT_EQ(hudaqSimRegisterInfo(hudaqSimRegisterCount(), &past), -1);
}

using Registers = SimCardTest;

TEST_F(Registers, ResourcesDescribeTwoPageAlignedRegionsHoldingEveryRegister)
{
    // A fatal failure inside a helper returns only from that helper; this macro ends the test as
    // well, before card is used.
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(card->regionCount, 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(card->region0) % 4096, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(card->region1) % 4096, 0u);
    // A register is four bytes wide, so its last byte, not just its offset, has to lie inside the
    // region.
    for (const ProgramRegister &p : programRegisters)
        EXPECT_LE(p.offset + 4, p.region == 0 ? card->region0Size : card->region1Size) << p.name;
    // The record stays the same for the life of the handle.
    EXPECT_EQ(lib.deviceResources(h), card);
}

TEST_F(Registers, VideoRunsOnlyWhileVideoRunIsSet)
{
    ASSERT_NO_FATAL_FAILURE(open("width=800,height=600"));
    // Width sits in the upper half and height in the lower: 800 and 600 read as 0x03200258. The
    // value is there before video starts.
    EXPECT_EQ(reg0(FRAME_FORMAT), 800u << 16 | 600u);
    EXPECT_EQ(reg0(FRAME_ID), 0u);
    advanceMs(1000);
    EXPECT_EQ(reg0(FRAME_ID), 0u) << "frames before VIDEO_RUN";
    EXPECT_EQ(counters().irqsDelivered, 0u);

    startVideo();
    // A last argument of 0 is refused even while video runs, and with the same -3 that a stopped
    // channel gives below.
    EXPECT_EQ(hudaqSimAdvanceFrames(h, 1, 0), -3);
    advanceFrames(3);
    EXPECT_EQ(reg0(FRAME_ID), 3u) << "FRAME_ID advances by one per channel 1 frame";
    EXPECT_EQ(reg0(FRAME_FORMAT), 800u << 16 | 600u);
    EXPECT_EQ(counters().frames1, 3u);

    stopVideo();
    advanceMs(1000);
    // Stopping freezes the number at 3 and does not reset it.
    EXPECT_EQ(reg0(FRAME_ID), 3u) << "frames after VIDEO_RUN was cleared";
    EXPECT_EQ(hudaqSimAdvanceFrames(h, 1, 1), -3) << "channel 1 stopped";
}

TEST_F(Registers, ChannelsRunAtIndependentRates)
{
    struct Case {
        const char *config;
        uint64_t ms;
        uint64_t frames1, frames2;
    };
    // The counts are rate times time, rounded down: 50 a second for 2.5 s is 125. At 29.97 a
    // second, frame 30 is due after 30 / 29.97 s, just past the second, so 29 are counted. A rate
    // of 0 turns the channel off even though its run bit is set.
    const Case cases[] = {
        {"", 1000, 30, 25},  // the defaults
        {"rate1=50,rate2=10", 2500, 125, 25},
        {"rate1=29.97,rate2=0", 1000, 29, 0},  // the 30th frame is due at 1001 ms
        {"rate1=0,rate2=1000", 20, 0, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_NO_FATAL_FAILURE(open(c.config));
        startVideo();
        advanceMs(c.ms);
        EXPECT_EQ(counters().frames1, c.frames1);
        EXPECT_EQ(counters().frames2, c.frames2);
        EXPECT_EQ(reg0(FRAME_ID), c.frames1);
        // GoogleTest calls TearDown once, after the whole body, so each round calls it by hand
        // before the next card is opened. Setting h to 0 keeps the old handle from being carried
        // over.
        TearDown();
        h = 0;
    }
}

TEST_F(Registers, EachControlWordRunsItsOwnChannel)
{
    ASSERT_NO_FATAL_FAILURE(open("rate1=10,rate2=10"));
    // Written directly, because startVideo() sets both channels running and would hide a mix-up
    // between the two control words.
    writeRegister(card->region0, VIDEO_CONTROL_B, VIDEO_RUN);
    advanceMs(1000);
    EXPECT_EQ(counters().frames1, 0u);
    EXPECT_EQ(counters().frames2, 10u);
}

TEST_F(Registers, FrameDueTimesDoNotDriftWhenTimeJumps)
{
    ASSERT_NO_FATAL_FAILURE(open("rate1=30"));
    startVideo();
    for (int i = 0; i < 7; ++i)
        advanceMs(137);  // odd steps, not a multiple of the period
    // Seven steps make 959 ms, so this last one is 41 ms and lands exactly on one second.
    advanceMs(1000 - 7 * 137);
    EXPECT_EQ(counters().frames1, 30u);
    advanceFrames(1);
    // Due time is computed from the frame number: 31 * 1000000000 / 30 is 1033333333 ns. Adding up
    // a rounded period of 33333333 ns would give 1033333323, ten short. The ull suffix keeps the
    // product from overflowing 32 bits.
    EXPECT_EQ(hudaqSimNow(h), int64_t(31 * 1000000000ull / 30));
}

TEST_F(Registers, StatusBitsStayUntilWrittenToTheirAcknowledgeRegister)
{
    // With channel 2 off, its bit cannot appear in the status values compared below.
    ASSERT_NO_FATAL_FAILURE(open("rate2=0"));
    startVideo();
    advanceFrames(2);
    EXPECT_EQ(reg1(IRQ_STATUS), IRQ_FRAME_CH1);
    EXPECT_EQ(reg0(HUDAQ_SIM_VIDEO_IRQ_STATUS), IRQ_FRAME_CH1);

    // Writing a bit that is clear clears nothing.
    writeRegister(card->region1, IRQ_ACK, IRQ_FRAME_CH2);
    EXPECT_EQ(reg1(IRQ_STATUS), IRQ_FRAME_CH1);

    writeRegister(card->region1, IRQ_ACK, IRQ_FRAME_CH1);
    EXPECT_EQ(reg1(IRQ_STATUS), 0u);
    // The two regions hold separate status words, so a frame is fully acknowledged only after a
    // write to both.
    EXPECT_EQ(reg0(HUDAQ_SIM_VIDEO_IRQ_STATUS), IRQ_FRAME_CH1) << "only VIDEO_IRQ_ACK clears it";
    writeRegister(card->region0, VIDEO_IRQ_ACK, IRQ_FRAME_CH1);
    EXPECT_EQ(reg0(HUDAQ_SIM_VIDEO_IRQ_STATUS), 0u);

    EXPECT_EQ(reg1(IRQ_ACK), 0u) << "an acknowledge reads back 0 once seen";
    // The write that cleared nothing is counted as well, which makes two.
    EXPECT_EQ(stats(1, IRQ_ACK).writes, 2u);
    EXPECT_EQ(stats(0, VIDEO_IRQ_ACK).writes, 1u);
    // Two frames passed without an acknowledge between them, yet both count here, although the
    // status shows a single bit.
    EXPECT_EQ(reg1(IRQ_STATUS_AUX), 2u) << "interrupts delivered";
}

TEST_F(Registers, ProgramSequencesAcknowledgeOnlyFrameBits)
{
    // Equal rates make the first frames of both channels due at the same moment, 40 ms after the
    // start.
    ASSERT_NO_FATAL_FAILURE(open("rate1=25,rate2=25"));
    startVideo();

    // A status without frame bits: nothing is acknowledged.
    ASSERT_EQ(hudaqSimRaiseIrq(h, HUDAQ_SIM_IRQ_DMA | 0x100), 0);
    // The helper masks the status down to the frame bits, so the pending DMA bit and 0x100 come
    // back as 0, and the acknowledge helper then writes to neither register.
    uint32_t bits = readFrameInterrupts(*card);
    EXPECT_EQ(bits, 0u);
    acknowledgeFrameInterrupts(*card, bits);
    EXPECT_EQ(stats(1, IRQ_ACK).writes, 0u);
    EXPECT_EQ(stats(0, VIDEO_IRQ_ACK).writes, 0u);

    // Both channels at the same moment: one 0x3 to each acknowledge register.
    advanceFrames(1);
    // New bits are added to those already pending; nothing has cleared the two raised earlier.
    EXPECT_EQ(reg1(IRQ_STATUS), IRQ_FRAME_BITS | HUDAQ_SIM_IRQ_DMA | 0x100);
    bits = readFrameInterrupts(*card);
    EXPECT_EQ(bits, IRQ_FRAME_BITS);
    acknowledgeFrameInterrupts(*card, bits);
    // A last value of 0x3 shows that the masked bits were written. Writing back the whole status
    // would also have cleared the bits that belong to others.
    const HudaqSimRegisterStats ack = stats(1, IRQ_ACK), videoAck = stats(0, VIDEO_IRQ_ACK);
    EXPECT_EQ(ack.writes, 1u);
    EXPECT_EQ(ack.lastValue, 0x3u);
    EXPECT_EQ(videoAck.writes, 1u);
    EXPECT_EQ(videoAck.lastValue, 0x3u);
    // The other bits stay set: the program never clears them.
    EXPECT_EQ(reg1(IRQ_STATUS), HUDAQ_SIM_IRQ_DMA | 0x100);
}

TEST_F(Registers, StopWordKeepsDualPixelAndStopsVideo)
{
    ASSERT_NO_FATAL_FAILURE(open());
    startVideo(true);
    // The start word is 0x200 for dual pixel plus 0x2 for run; stopping drops the 0x2 and leaves
    // 0x200.
    EXPECT_EQ(stats(0, VIDEO_CONTROL_A).lastValue, 0x202u);
    advanceFrames(1);
    HudaqSimFrameInfo info{};
    ASSERT_EQ(hudaqSimCurrentFrame(h, &info), 0);
    EXPECT_EQ(info.dualPixel, 1u) << "VIDEO_DUAL_PIXEL shows in the picture";

    stopVideo(true);
    EXPECT_EQ(stats(0, VIDEO_CONTROL_A).lastValue, 0x200u);
    EXPECT_EQ(stats(0, VIDEO_CONTROL_B).lastValue, 0x200u);
    advanceMs(1000);
    EXPECT_EQ(reg0(FRAME_ID), 1u) << "0x200 stops video";
}

TEST_F(Registers, WritesToTheCardsOwnRegistersAreSeenAndUndone)
{
    ASSERT_NO_FATAL_FAILURE(open());
    writeRegister(card->region0, FRAME_ID, 0x1234);
    writeRegister(card->region1, DMA_DONE, 1);
    EXPECT_EQ(stats(0, FRAME_ID).writes, 1u);
    EXPECT_EQ(stats(0, FRAME_ID).lastValue, 0x1234u);
    // The statistics keep the attempted write, but the card puts its own value back: 0, as no
    // frame has run yet.
    EXPECT_EQ(reg0(FRAME_ID), 0u);
    EXPECT_EQ(reg1(DMA_DONE), 0u);
    ASSERT_EQ(hudaqSimResetRegisterStats(h), 0);
    EXPECT_EQ(stats(0, FRAME_ID).writes, 0u);
    HudaqSimRegisterStats none{};
    // Asking for an offset that holds no register is an error, not a record of zeros.
    EXPECT_EQ(hudaqSimRegisterStats(h, 0, 0x004, &none), -1) << "no register there";
}
