// SPDX-License-Identifier: GPL-3.0-or-later
// DMA: the transferred pixels, the timing from the bandwidth, DMA_DONE and
// its clean-up, the 64-bit bus addresses, and descriptors that must write
// nothing.

#include "SimCardTest.h"

#include <cstring>
#include <vector>

namespace {

using Dma = SimCardTest;

// Filled into the buffer before a transfer that must write nothing, so any word that differs
// afterwards betrays a write.
constexpr uint32_t Fill = 0x5A5A5A5A;

// Renders the frame described by info into separate memory, as the reference for a comparison with
// the DMA buffer.
std::vector<uint32_t> expectedPixels(const HudaqSimFrameInfo &info)
{
    std::vector<uint32_t> pixels(size_t(info.width) * info.height);
    EXPECT_EQ(hudaqSimRenderFrame(&info, pixels.data(), pixels.size() * 4), 0);
    return pixels;
}

}  // namespace

TEST_F(Dma, TransferredPixelsEqualThePatternOfThatFrame)
{
    for (const char *pattern : {"bars", "ramp", "checkers", "solid"}) {
        SCOPED_TRACE(pattern);
        ASSERT_NO_FATAL_FAILURE(open(std::string("width=320,height=200,pattern=") + pattern));
        startVideo(true);
        advanceFrames(5);
        // The identifier is read before the transfer because the transfer moves the clock and
        // newer frames may arrive; the frame's description is then looked up by this number, not
        // as the current frame.
        const uint32_t id = readFrameId(*card);
        const uint32_t *pixels = transferCurrent();
        ASSERT_NE(pixels, nullptr);
        HudaqSimFrameInfo info{};
        ASSERT_EQ(hudaqSimFrameInfo(h, id, &info), 0);
        // Shows that the dual-pixel start word reached the card and is part of what the frame
        // records.
        EXPECT_EQ(info.dualPixel, 1u);
        const std::vector<uint32_t> expected = expectedPixels(info);
        EXPECT_EQ(std::memcmp(pixels, expected.data(), expected.size() * 4), 0);
        HudaqSimStamp stamp{};
        EXPECT_EQ(hudaqSimReadStamp(pixels, 320, 200, &stamp), HUDAQ_SIM_STAMP_OK);
        EXPECT_EQ(stamp.frameId, id);
        // Each pattern needs a freshly opened card, so this one is closed by hand; h = 0 keeps the
        // final TearDown from closing it again.
        TearDown();
        h = 0;
    }
}

TEST_F(Dma, DescriptorNamesTheFrameToCopy)
{
    ASSERT_NO_FATAL_FAILURE(open("width=64,height=48"));
    startVideo();
    advanceFrames(4);
    const uint32_t bytes = 64 * 48 * 4;
    // The identifier put in the descriptor, and the one expected in the stamp of the pixels that
    // arrive.
    struct Case {
        uint32_t asked, got;
    };
    // An older frame the card still holds, the current one, and one it never
    // had, for which it sends the current frame.
    for (const Case c : {Case{2, 2}, Case{4, 4}, Case{77, 4}}) {
        const uint32_t *pixels = transfer(c.asked, bytes);
        ASSERT_NE(pixels, nullptr) << "frame " << c.asked;
        HudaqSimStamp stamp{};
        EXPECT_EQ(hudaqSimReadStamp(pixels, 64, 48, &stamp), HUDAQ_SIM_STAMP_OK);
        EXPECT_EQ(stamp.frameId, c.got) << "asked for frame " << c.asked;
    }
}

TEST_F(Dma, CompletionComesAfterTheBandwidthTime)
{
    // 640 x 480 x 4 bytes at 100 MB/s: 12.288 ms.
    ASSERT_NO_FATAL_FAILURE(open("bandwidth=100"));
    // Video is never started here, so no frame interrupt can mix with the completion.
    startFrameTransfer(*card, host, bus, 0, 0, 640 * 480 * 4);
    EXPECT_EQ(reg1(DMA_DONE), 0u);
    EXPECT_EQ(reg1(DMA_STATUS), HUDAQ_SIM_DMA_STATUS_BUSY);
    // 12 ms falls just short of 12.288 ms and one more passes it, so the two checks bracket the
    // completion to a millisecond.
    advanceMs(12);
    EXPECT_EQ(reg1(DMA_DONE), 0u);
    advanceMs(1);
    EXPECT_NE(reg1(DMA_DONE), 0u);
    EXPECT_EQ(reg1(DMA_STATUS), HUDAQ_SIM_DMA_STATUS_DONE);
    EXPECT_EQ(reg1(IRQ_STATUS), HUDAQ_SIM_IRQ_DMA) << "the completion is not a frame bit";
    const HudaqSimDescriptorRecord d = lastDescriptor();
    EXPECT_EQ(d.outcome, HUDAQ_SIM_DMA_COMPLETED);
    // 1,228,800 bytes at 100 bytes per microsecond take 12,288 microseconds, and the record holds
    // nanoseconds.
    EXPECT_EQ(d.endNs - d.startNs, 12288000);

    // DMA_CONTROL 0 clears DMA_DONE; 0xFFFFFFFF clears DMA_STATUS.
    endFrameTransfer(*card);
    EXPECT_EQ(reg1(DMA_DONE), 0u);
    EXPECT_EQ(reg1(DMA_STATUS), 0u);
    // The status reads 0 by now, so the card's own record is used to show which value was written
    // last.
    EXPECT_EQ(stats(1, DMA_STATUS).lastValue, DMA_STATUS_CLEAR);
}

TEST_F(Dma, CompletionBeforeTheFirstWaitIsFound)
{
    ASSERT_NO_FATAL_FAILURE(open("width=64,height=48"));
    startFrameTransfer(*card, host, bus, 0, 0, 64 * 48 * 4);
    advanceMs(5);
    // The completion came before this wait began, so the wait runs to its
    // time-out; the program finds DMA_DONE after it.
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, 1), 0);
    EXPECT_EQ(lib.waitForIrq(h, 100, 1), 0);
    // 5 ms advanced by hand plus the full 100 ms time-out: the earlier completion did not shorten
    // the wait.
    EXPECT_EQ(nowMs(), 105);
    EXPECT_TRUE(frameTransferDone(*card));
}

TEST_F(Dma, WithoutIrqSetupTheCompletionRaisesNoInterrupt)
{
    ASSERT_NO_FATAL_FAILURE(open("width=64,height=48"));
    startFrameTransfer(*card, host, bus, 0, 0, 64 * 48 * 4);
    // Interrupts are switched off after the start sequence but before the clock moves, so the
    // transfer is still running when this takes effect.
    writeRegister(card->region1, IRQ_SETUP, 0);
    advanceMs(5);
    EXPECT_NE(reg1(DMA_DONE), 0u);
    EXPECT_EQ(reg1(IRQ_STATUS), 0u);
}

TEST_F(Dma, BusAddressesCarryAcrossFourGiB)
{
    // B + 32 crosses the 4 GiB boundary.
    ASSERT_NO_FATAL_FAILURE(open("busaddr=FFFFFFE0,width=64,height=48"));
    // The pixels follow the 32-byte descriptor, and 0xFFFFFFE0 + 0x20 = 0x100000000, which gives a
    // low word of 0 and a high word of 1. A lost carry would send the pixels to address 0.
    EXPECT_EQ(bus, 0xFFFFFFE0u);
    startVideo();
    advanceFrames(1);
    const uint32_t *pixels = transferCurrent();
    ASSERT_NE(pixels, nullptr);
    const HudaqSimDescriptorRecord d = lastDescriptor();
    EXPECT_EQ(d.busAddress, 0xFFFFFFE0u);
    EXPECT_EQ(d.words[4], 0x00000000u) << "destAddrLo";
    EXPECT_EQ(d.words[5], 0x00000001u) << "destAddrHi";
    EXPECT_EQ(hudaqSimReadStamp(pixels, 64, 48, nullptr), HUDAQ_SIM_STAMP_OK);
}

TEST_F(Dma, RejectedDescriptorsNeverCompleteAndWriteNothing)
{
    constexpr uint32_t FrameBytes = 64 * 48 * 4;
    struct Case {
        const char *what;
        uint32_t tag;
        // Added to the bus address, or subtracted from it when destBeforeBuffer is set.
        uint64_t destOffset;  // from the buffer's bus address
        uint64_t byteCount;
        bool destBeforeBuffer;
        HudaqSimDmaOutcome outcome;
    };
    const uint64_t size = 1 << 20;
    // Each entry breaks one rule. A frame is 12,288 bytes: starting at size - 12,288 + 4 it ends 4
    // bytes past the buffer, a full 1 MiB from offset 32 ends 32 bytes past it, and offset 34 is
    // not a multiple of 4.
    const Case cases[] = {
        {"bad tag", 0xAD4B0004, 32, FrameBytes, false, HUDAQ_SIM_DMA_BAD_TAG},
        {"destination past the end", DMA_DESCRIPTOR_TAG, size - FrameBytes + 4, FrameBytes, false,
         HUDAQ_SIM_DMA_BAD_DESTINATION},
        {"destination before the buffer", DMA_DESCRIPTOR_TAG, 4096, FrameBytes, true,
         HUDAQ_SIM_DMA_BAD_DESTINATION},
        {"too large for the buffer", DMA_DESCRIPTOR_TAG, 32, size, false, HUDAQ_SIM_DMA_BAD_DESTINATION},
        {"unaligned destination", DMA_DESCRIPTOR_TAG, 34, FrameBytes, false, HUDAQ_SIM_DMA_BAD_DESTINATION},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(open("width=64,height=48,buffer=1,busaddr=7FFFF000"));
        ASSERT_EQ(bufferSize, size);
        startVideo();
        advanceFrames(1);
        std::fill_n(static_cast<uint32_t *>(host), size / 4, Fill);
        const uint64_t dest = c.destBeforeBuffer ? bus - c.destOffset : bus + c.destOffset;
        const DmaDescriptor descriptor{c.tag, uint32_t(c.byteCount), 1, 0, uint32_t(dest), uint32_t(dest >> 32), 0, 0};
        // The descriptor and registers are written by hand because startFrameTransfer takes
        // neither a tag nor a destination address.
        std::memcpy(host, &descriptor, sizeof descriptor);
        writeRegister(card->region1, DMA_DESC_ADDR_LO, uint32_t(bus));
        writeRegister(card->region1, DMA_DESC_ADDR_HI, uint32_t(bus >> 32));
        writeRegister(card->region1, DMA_SETUP, DMA_SETUP_VALUE);
        // The start comes last, once the descriptor, its address and the setup are in place.
        writeRegister(card->region1, DMA_CONTROL, DMA_CONTROL_START);
        // Two seconds of card time stand in for "never".
        advanceMs(2000);
        EXPECT_EQ(reg1(DMA_DONE), 0u);
        EXPECT_EQ(reg1(DMA_STATUS), HUDAQ_SIM_DMA_STATUS_ERROR);
        EXPECT_EQ(lastDescriptor().outcome, c.outcome);
        const uint32_t *words = static_cast<const uint32_t *>(host);
        size_t changed = 0;
        // The scan starts after the descriptor's own words, which the test itself wrote over the
        // fill.
        for (size_t i = sizeof descriptor / 4; i < size / 4; ++i)
            changed += words[i] != Fill;
        EXPECT_EQ(changed, 0u) << "words written";
        TearDown();
        h = 0;
    }
}

TEST_F(Dma, DescriptorOutsideTheBufferOrWithoutSetupIsRejected)
{
    ASSERT_NO_FATAL_FAILURE(open("width=64,height=48"));
    // The buffer starts at the default bus address, far above 0, so a descriptor address of 0 lies
    // outside it.
    writeRegister(card->region1, DMA_DESC_ADDR_LO, 0);
    writeRegister(card->region1, DMA_DESC_ADDR_HI, 0);
    writeRegister(card->region1, DMA_SETUP, DMA_SETUP_VALUE);
    writeRegister(card->region1, DMA_CONTROL, DMA_CONTROL_START);
    EXPECT_EQ(lastDescriptor().outcome, HUDAQ_SIM_DMA_BAD_DESCRIPTOR);
    // Stopping and syncing makes the card see the end of the first attempt before the second start
    // is written.
    writeRegister(card->region1, DMA_CONTROL, DMA_CONTROL_STOP);
    hudaqSimSync(h);

    // Now the address is right and only the setup is missing, so the outcome can have no other
    // cause.
    writeRegister(card->region1, DMA_SETUP, 0);
    writeRegister(card->region1, DMA_DESC_ADDR_LO, uint32_t(bus));
    writeRegister(card->region1, DMA_DESC_ADDR_HI, uint32_t(bus >> 32));
    writeRegister(card->region1, DMA_CONTROL, DMA_CONTROL_START);
    EXPECT_EQ(lastDescriptor().outcome, HUDAQ_SIM_DMA_NOT_ENABLED);
    EXPECT_EQ(counters().dmaRejected, 2u);
}

TEST_F(Dma, StopEndsARunningTransferWithoutWriting)
{
    ASSERT_NO_FATAL_FAILURE(open("width=64,height=48,bandwidth=1"));
    // The fill must precede the start sequence, which places its descriptor in this same buffer.
    std::fill_n(static_cast<uint32_t *>(host), bufferSize / 4, Fill);
    startFrameTransfer(*card, host, bus, 0, 0, 64 * 48 * 4);
    // At 1 MB/s the 12,288 bytes take 12.288 ms, so after 1 ms the transfer is still running when
    // it is stopped.
    advanceMs(1);
    endFrameTransfer(*card);
    // Runs well past the original completion time, to show that the stopped transfer does not
    // finish later.
    advanceMs(1000);
    EXPECT_EQ(reg1(DMA_DONE), 0u);
    EXPECT_EQ(lastDescriptor().outcome, HUDAQ_SIM_DMA_ABORTED);
    EXPECT_EQ(static_cast<const uint32_t *>(transferredPixels(host, 0))[0], Fill);
    EXPECT_EQ(counters().dmaAborted, 1u);
}

// On the real clock, once transfers are asked for, the card draws the next
// frame ahead for what it then expects. A setting or fault changed in the
// meantime makes another frame: every transfer still gives the picture of
// the frame it took. (Not under stuckid: a frame of the same identifier can
// come during a transfer, and the card's frame record then names that one.)
TEST_F(Dma, FramesDrawnAheadArePicturesOfTheFramesTransferred)
{
    ASSERT_NO_FATAL_FAILURE(open("clock=real,width=96,height=40,rate1=100,rate2=0,resizeevery=3"));
    const struct {
        const char *change;
        bool dualPixel;
        uint32_t faults;
    } steps[] = {
        {"none", false, 0},
        {"none again", false, 0},
        {"dual pixel on", true, 0},
        {"dual pixel kept", true, 0},
        {"wrong identifiers", true, HUDAQ_SIM_FAULT_WRONGID},
        {"sizes that change", false, HUDAQ_SIM_FAULT_RESIZE},
        {"sizes still changing", false, HUDAQ_SIM_FAULT_RESIZE},
        {"sizes still changing, dual pixel", true, HUDAQ_SIM_FAULT_RESIZE},
        {"no fault", false, 0},
        {"no fault, dual pixel", true, 0},
    };
    startVideo();
    for (const auto &step : steps) {
        SCOPED_TRACE(step.change);
        ASSERT_EQ(hudaqSimSetFaults(h, step.faults), 0);
        startVideo(step.dualPixel);
        HudaqSimFrameInfo before{};
        ASSERT_EQ(hudaqSimCurrentFrame(h, &before), 0);
        // The first frame after the change, drawn ahead (if in time) for
        // what the card expected before it.
        HudaqSimFrameInfo info = before;
        while (info.sequence == before.sequence) {
            lib.waitForIrq(h, 1000, 1);
            ASSERT_EQ(hudaqSimCurrentFrame(h, &info), 0);
        }
        const uint32_t *pixels = transfer(info.frameId, info.width * info.height * 4);
        ASSERT_NE(pixels, nullptr);
        HudaqSimFrameInfo taken{};
        ASSERT_EQ(hudaqSimFrameInfo(h, info.frameId, &taken), 0);
        EXPECT_EQ(taken.dualPixel, step.dualPixel ? 1u : 0u);
        const std::vector<uint32_t> expected = expectedPixels(taken);
        EXPECT_EQ(std::memcmp(pixels, expected.data(), expected.size() * 4), 0) << taken.sequence;
    }
}
