// SPDX-License-Identifier: GPL-3.0-or-later
// The register sequences: every access, in order, seen through the register
// accessor's observer, on register memory with nothing behind it.

#include "GrabberSequences.h"
#include "RegisterAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

// Checks that the sequence functions touch the registers in the right order with the right values.
// The fixture lays a card over two plain arrays and installs itself as the register observer, so
// each reported access becomes an Access record. A test seeds registers with set(), calls a
// sequence function and compares the whole record with a list built by R and W, which catches a
// missing, extra or swapped access. Descriptors are compared in memory, since they go to the
// buffer and not through a register.
struct Access {
    RegisterAccessKind kind;
    int region;
    uint32_t offset;
    uint32_t value;

    bool operator==(const Access &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Access &a)
{
    return os << (a.kind == RegisterAccessKind::Read ? "read " : "write ") << "region" << a.region
              << "+0x" << std::hex << a.offset << " = 0x" << a.value << std::dec;
}

Access R(int region, uint32_t offset, uint32_t value) { return {RegisterAccessKind::Read, region, offset, value}; }
Access W(int region, uint32_t offset, uint32_t value) { return {RegisterAccessKind::Write, region, offset, value}; }

class Sequences : public testing::Test, public RegisterObserver {
protected:
    void SetUp() override { setRegisterObserver(this); }
    void TearDown() override { setRegisterObserver(nullptr); }

    void registerAccessed(RegisterAccessKind kind, volatile void *region, uint32_t offset, uint32_t value) override
    {
        accesses.push_back({kind, region == card.region0 ? 0 : 1, offset, value});
        // The record was pushed just above, so a size of 1 marks the first access. The comparison
        // starts at the buffer's beginning, which fits a transfer at offset 0.
        if (accesses.size() == 1)
            descriptorAtFirstAccess = std::memcmp(buffer, &expectedDescriptor, sizeof expectedDescriptor) == 0;
    }

    // Writes the array directly, so seeding a register adds nothing to accesses. The offset is in
    // bytes and a multiple of 4: 0x10 lands in word 4.
    void set(int region, uint32_t offset, uint32_t value)
    {
        uint32_t *words = region == 0 ? region0 : region1;
        words[offset / 4] = value;
    }

    alignas(4096) uint32_t region0[0x1000 / 4] = {};
    alignas(4096) uint32_t region1[0x6000 / 4] = {};
    alignas(8) unsigned char buffer[4096] = {};
    const DeviceResources card{2, region0, sizeof region0, region1, sizeof region1};
    std::vector<Access> accesses;
    DmaDescriptor expectedDescriptor{};
    bool descriptorAtFirstAccess = false;
};

}  // namespace

TEST_F(Sequences, VideoControlWordGoesToAThenB)
{
    struct Case {
        bool start, dualPixel;
        uint32_t word;
    };
    // Start sets 0x002 and dual pixel sets 0x200; a stop keeps the dual pixel bit, so its word is
    // not always 0.
    for (const Case c : {Case{true, false, 0x002}, Case{true, true, 0x202}, Case{false, false, 0x000},
                         Case{false, true, 0x200}}) {
        accesses.clear();
        writeVideoControl(card, c.start ? videoStartWord(c.dualPixel) : videoStopWord(c.dualPixel));
        EXPECT_EQ(accesses, (std::vector{W(0, VIDEO_CONTROL_A, c.word), W(0, VIDEO_CONTROL_B, c.word)}))
            << "start " << c.start << ", dual pixel " << c.dualPixel;
    }
}

TEST_F(Sequences, InterruptStatusThenAuxThenAcknowledgeOfFrameBitsOnly)
{
    struct Case {
        uint32_t status;
        uint32_t handled;
    };
    // Only bits 0 and 1 are handled: 0xB is 1011 in binary and gives 0x3, while 0x4 gives 0.
    for (const Case c : {Case{0x0, 0x0}, Case{0x4, 0x0}, Case{0x1, 0x1}, Case{0x2, 0x2}, Case{0xB, 0x3}}) {
        accesses.clear();
        set(1, IRQ_STATUS, c.status);
        set(1, IRQ_STATUS_AUX, 0x77);
        const uint32_t bits = readFrameInterrupts(card);
        EXPECT_EQ(bits, c.handled);
        acknowledgeFrameInterrupts(card, bits);
        std::vector expected{R(1, IRQ_STATUS, c.status), R(1, IRQ_STATUS_AUX, 0x77)};
        // With nothing handled the expected list ends after the two reads, so acknowledging 0 must
        // write to neither register.
        if (c.handled) {
            expected.push_back(W(1, IRQ_ACK, c.handled));
            expected.push_back(W(0, VIDEO_IRQ_ACK, c.handled));
        }
        EXPECT_EQ(accesses, expected) << "status 0x" << std::hex << c.status;
    }
}

TEST_F(Sequences, TransferStartWritesTheDescriptorThenTheRegistersInOrder)
{
    const uint64_t bus = 0x1FFFFF000ull;
    const uint32_t offset = 64;
    startFrameTransfer(card, buffer, bus, offset, 0x2A, 640 * 480 * 4);
    // Pixels at bus + 64 + 32 = 0x1FFFFF060.
    const DmaDescriptor expected{DMA_DESCRIPTOR_TAG, 640 * 480 * 4, 0x2A, 0, 0xFFFFF060, 0x1, 0, 0};
    EXPECT_EQ(std::memcmp(buffer + offset, &expected, sizeof expected), 0);
    // The card is given the descriptor's address, bus + 64 = 0x1FFFFF040, split into low and high
    // words. DMA_CONTROL is the last write, once address and setup are in place.
    EXPECT_EQ(accesses, (std::vector{W(1, DMA_DESC_ADDR_LO, 0xFFFFF040), W(1, DMA_DESC_ADDR_HI, 0x1),
                                     W(1, DMA_SETUP, 4), W(1, IRQ_SETUP, 4), W(1, DMA_CONTROL, 5),
                                     R(1, DMA_STATUS, 0)}));
}

TEST_F(Sequences, DescriptorIsInTheBufferBeforeTheFirstRegisterWrite)
{
    // Must be set before the transfer starts, because the observer compares it during the first
    // access.
    expectedDescriptor = makeDmaDescriptor(0x1000, 0, 7, 256);
    startFrameTransfer(card, buffer, 0x1000, 0, 7, 256);
    EXPECT_TRUE(descriptorAtFirstAccess);
}

TEST_F(Sequences, DestinationCarriesIntoTheHighWord)
{
    struct Case {
        uint64_t bus;
        uint32_t offset;
        uint32_t lo, hi;
    };
    // Each destination is bus + offset + 32: 0xFFFFF000 + 0xFE0 + 0x20 is 0x100000000, so the low
    // word is 0 and the high word 1.
    const Case cases[] = {
        {0x0, 0, 0x20, 0x0},
        {0xFFFFFFE0, 0, 0x00000000, 0x1},  // B + 32 is exactly 4 GiB
        {0xFFFFF000, 0xFE0, 0x00000000, 0x1},
        {0xFFFFFFF0, 0, 0x00000010, 0x1},
        {0x1FFFFFFF0, 0, 0x00000010, 0x2},
        {0x12345678FFFFFFFC, 4, 0x00000020, 0x12345679},
    };
    for (const Case &c : cases) {
        const DmaDescriptor d = makeDmaDescriptor(c.bus, c.offset, 1, 4);
        EXPECT_EQ(d.destAddrLo, c.lo) << std::hex << c.bus << " + " << c.offset;
        EXPECT_EQ(d.destAddrHi, c.hi) << std::hex << c.bus << " + " << c.offset;
        EXPECT_EQ(d.tag, DMA_DESCRIPTOR_TAG);
        EXPECT_EQ(d.reserved0 | d.reserved1 | d.reserved2, 0u);
    }
}

TEST_F(Sequences, TransferEndAndDoneAndPixelAddress)
{
    set(1, DMA_DONE, 0);
    EXPECT_FALSE(frameTransferDone(card));
    set(1, DMA_DONE, 0x80000000);
    EXPECT_TRUE(frameTransferDone(card));
    endFrameTransfer(card);
    EXPECT_EQ(accesses, (std::vector{R(1, DMA_DONE, 0), R(1, DMA_DONE, 0x80000000), W(1, DMA_CONTROL, 0),
                                     W(1, DMA_STATUS, 0xFFFFFFFF)}));
    // The pixels follow 32 bytes of descriptor, the same 32 that the destination address adds; the
    // two must change together.
    EXPECT_EQ(transferredPixels(buffer, 0), buffer + 32);
    EXPECT_EQ(transferredPixels(buffer, 100), buffer + 132);
}

TEST_F(Sequences, PollReadsFormatThenIdentifier)
{
    set(0, FRAME_FORMAT, 0x07800438);
    set(0, FRAME_ID, 0xFFFF0001);
    // 0x0780 in the upper half is the width 1920, 0x0438 in the lower half the height 1080.
    const FrameSize size = readFrameFormat(card);
    const uint32_t id = readFrameId(card);
    EXPECT_EQ(size.width, 1920u);
    EXPECT_EQ(size.height, 1080u);
    EXPECT_EQ(accesses, (std::vector{R(0, FRAME_FORMAT, 0x07800438), R(0, FRAME_ID, 0xFFFF0001)}));
    EXPECT_TRUE(isWrongFrameId(id));
    EXPECT_TRUE(isWrongFrameId(0xFFFF0000));
    // The upper half decides: 0xFFFE is accepted even with all lower bits set.
    EXPECT_FALSE(isWrongFrameId(0xFFFEFFFF));
    EXPECT_FALSE(isWrongFrameId(0x7FFF0000));
}
