// SPDX-License-Identifier: GPL-3.0-or-later
// The faults that each break one rule of the card's contract (the ones
// quorvel-conformance shows failing), each seen doing exactly that on the
// manual clock, against the clean card doing the right thing.

#include "SimCardTest.h"
#include "kits/stamp/FrameStamp.h"

#include <algorithm>
#include <cstring>

namespace {

using RuleFaults = SimCardTest;

// Opens a simulated card with chosen faults, moves its manual clock by frames or milliseconds, and
// compares registers, counters, descriptor outcomes or buffer bytes with the figures expected of
// each fault. Rows whose fault does not touch the rule under test act as the control; stuckid is
// used for that in several tables. A looping test runs all its rounds on one fixture, so each
// round ends with TearDown and h set to 0 before the next open.
constexpr uint32_t W = 64, H = 48;
constexpr uint32_t Bytes = W * H * 4;
constexpr unsigned char Poison = 0x5A;

struct AckCase {
    const char *fault;
    // Channel 1's bit is 0x1 and channel 2's is 0x2, so a clean acknowledge of channel 1 turns 0x3
    // into 0x2.
    uint32_t before;  // IRQ_STATUS frame bits with both channels' frames in
    uint32_t after;   // after channel 1 is acknowledged
};

}  // namespace

TEST_F(RuleFaults, AcknowledgeAndStickyBits)
{
    const AckCase cases[] = {
        {"", 0x3, 0x2},
        {"selfclear", 0x2, 0x2},  // channel 2's frame came last and cleared channel 1's bit
        {"noack", 0x3, 0x3},
        {"ackboth", 0x3, 0x0},
    };
    for (const AckCase &c : cases) {
        SCOPED_TRACE(c.fault);
        // The clean row has an empty name, so stuckid is put after fault= in its place and
        // switched off again by the next call.
        ASSERT_NO_FATAL_FAILURE(open(std::string("width=64,height=48,rate1=30,rate2=20,fault=") +
                                     (*c.fault ? c.fault : "stuckid")));
        // A named row keeps its own fault with stuckid masked out; the clean row gets 0, which is
        // no fault at all.
        ASSERT_EQ(hudaqSimSetFaults(h, *c.fault ? uint32_t(hudaqSimFaults(h)) & ~HUDAQ_SIM_FAULT_STUCKID : 0), 0);
        startVideo();
        advanceFrames(1, 1);
        advanceFrames(1, 2);
        EXPECT_EQ(reg1(IRQ_STATUS) & IRQ_FRAME_BITS, c.before);
        acknowledgeFrameInterrupts(*card, IRQ_FRAME_CH1);
        EXPECT_EQ(reg1(IRQ_STATUS) & IRQ_FRAME_BITS, c.after);
        // GoogleTest calls TearDown once more after the body, and with h at 0 that call does not
        // meet this round's handle.
        TearDown();
        h = 0;
    }
}

TEST_F(RuleFaults, ChannelTwoSilentOrRunningOn)
{
    struct Case {
        const char *config;
        bool stopWord;
        // At 20 frames a second one is due every 50 ms, hence 10. With stall2 the frames are still
        // counted but the interrupt bit stays clear.
        uint64_t frames2;  // in 500 ms
        bool bitSet;
    };
    const Case cases[] = {
        {"rate2=20", false, 10, true},
        {"rate2=20,fault=stall2", false, 10, false},
        {"rate2=20", true, 0, false},
        {"rate2=20,fault=nostop", true, 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.config) + (c.stopWord ? ", stopped" : ""));
        ASSERT_NO_FATAL_FAILURE(open(c.config));
        startVideo();
        advanceMs(1);  // the card sees the start word
        if (c.stopWord)
            stopVideo();
        // Together with the first millisecond this makes 500 ms. A stop word written at 1 ms comes
        // before the first frame is due at 50 ms, so an obedient card counts 0.
        advanceMs(499);
        EXPECT_EQ(counters().frames2, c.frames2);
        EXPECT_EQ((reg1(IRQ_STATUS) & IRQ_FRAME_CH2) != 0, c.bitSet);
        TearDown();
        h = 0;
    }
}

TEST_F(RuleFaults, TransfersShortOrPastTheirCount)
{
    struct Case {
        const char *fault;
        uint32_t unwrittenAtEnd;  // bytes of the count left with the poison
        uint32_t writtenPast;     // bytes past the count written
    };
    const Case cases[] = {{"stuckid", 0, 0}, {"dmashort", 64, 0}, {"dmaover", 0, 64}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_NO_FATAL_FAILURE(open(std::string("width=64,height=48,fault=") + c.fault));
        auto *bytes = static_cast<unsigned char *>(host);
        // The poison also covers 4096 bytes past the count, so that an overrun shows up inside
        // memory the test has filled itself.
        std::memset(bytes, Poison, DMA_DESCRIPTOR_SIZE + Bytes + 4096);
        ASSERT_NE(transfer(readFrameId(*card), Bytes), nullptr);
        const unsigned char *pixels = bytes + DMA_DESCRIPTOR_SIZE;
        // Searches backwards from the end of the poisoned area for the last byte that changed.
        // This relies on the last byte written not being 0x5A itself.
        const auto lastWritten = std::find_if(std::make_reverse_iterator(pixels + Bytes + 4096),
                                              std::make_reverse_iterator(pixels),
                                              [](unsigned char b) { return b != Poison; });
        // Counts from the first pixel byte up to and including the last changed one: 12288 for a
        // whole transfer, 12224 for dmashort, 12352 for dmaover, and 0 if nothing was written.
        const int64_t end = std::make_reverse_iterator(pixels) - lastWritten;  // bytes written from the start
        EXPECT_EQ(end, int64_t(Bytes) - c.unwrittenAtEnd + c.writtenPast);
        TearDown();
        h = 0;
    }
}

TEST_F(RuleFaults, DoneStuckWrongFrameAndIgnoredTag)
{
    ASSERT_NO_FATAL_FAILURE(open("width=64,height=48,fault=donestuck+wrongframe+tagignored"));
    startVideo();
    advanceFrames(3);
    const uint32_t id = readFrameId(*card);
    const auto *pixels = transfer(id, Bytes);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(reg1(DMA_DONE), 1u) << "DMA_CONTROL 0 left it set";
    stamp::StampFields fields;
    ASSERT_EQ(stamp::readStamp(pixels, W, H, &fields), stamp::StampCheck::Ok);
    EXPECT_EQ(fields.frameId, id - 1) << "the frame before the one named";

    DmaDescriptor bad = makeDmaDescriptor(bus, 0, id, Bytes);
    // Inverting the tag makes every bit of it wrong, while the rest of the descriptor stays valid,
    // so only the tag could cause a refusal.
    bad.tag = ~DMA_DESCRIPTOR_TAG;
    std::memcpy(host, &bad, sizeof bad);
    startDescriptorAt(*card, bus);
    advanceMs(10);
    EXPECT_EQ(lastDescriptor().outcome, HUDAQ_SIM_DMA_COMPLETED) << "a wrong tag run";
}

TEST_F(RuleFaults, NoCarryMissesTheDestinationAcrossFourGiB)
{
    for (const char *fault : {"stuckid", "nocarry"}) {
        SCOPED_TRACE(fault);
        ASSERT_NO_FATAL_FAILURE(open(std::string("width=64,height=48,busaddr=FFFF0000,buffer=1,fault=") + fault));
        // With bus at FFFF0000 the offset is 0x10000 less the descriptor size, so bus, descriptor
        // and offset add up to exactly 0x100000000. That sum needs a carry into the upper 32 bits.
        const uint32_t offset = uint32_t(0x100000000ull - bus - DMA_DESCRIPTOR_SIZE);
        startFrameTransfer(*card, host, bus, offset, readFrameId(*card), Bytes);
        advanceMs(10);
        EXPECT_EQ(lastDescriptor().outcome,
                  std::string(fault) == "nocarry" ? HUDAQ_SIM_DMA_BAD_DESTINATION : HUDAQ_SIM_DMA_COMPLETED);
        endFrameTransfer(*card);
        TearDown();
        h = 0;
    }
}

TEST_F(RuleFaults, WaitsEndingEarlyOrWithoutAnInterrupt)
{
    struct Case {
        const char *fault;
        int result;
        int64_t atMs;
    };
    const Case cases[] = {{"stuckid", 0, 100}, {"earlywait", 0, 50}, {"spuriouswake", 1, 25}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_NO_FATAL_FAILURE(open(std::string("fault=") + c.fault));
        // The wait itself now moves the manual clock, so nowMs afterwards tells when it ended.
        // Video is never started here, so the 1 from spuriouswake has no frame behind it.
        ASSERT_EQ(hudaqSimSetAutoAdvance(h, 1), 0);
        EXPECT_EQ(lib.waitForIrq(h, 100, 1), c.result);
        EXPECT_EQ(nowMs(), c.atMs);
        TearDown();
        h = 0;
    }
}

TEST_F(RuleFaults, SmallRegionIsRefusedByTheLoader)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Set only after open has succeeded. The direct call below still hands out the resources with
    // the small size, and the loader's call answers null for the same card.
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_SMALLREGION), 0);
    EXPECT_EQ(HudaqGetDeviceResources(h)->region1Size, 0x1000u);
    EXPECT_EQ(lib.deviceResources(h), nullptr);
}
