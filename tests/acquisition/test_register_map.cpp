// SPDX-License-Identifier: GPL-3.0-or-later
// The register map against the card's documented table.

#include "GrabberRegisters.h"

#include <gtest/gtest.h>

// Holds the register constants and the layout of the DMA descriptor against numbers written out
// here, so changing a constant in the header fails until the table is changed as well. The
// constants are compared by value in one table, the descriptor by its size and the offset of each
// field.
TEST(RegisterMap, ConstantsHoldTheDocumentedValues)
{
    struct Entry {
        const char *name;
        uint32_t constant;
        uint32_t documented;
    };
    const Entry table[] = {
        {"VIDEO_CONTROL_A", VIDEO_CONTROL_A, 0x000},
        {"FRAME_FORMAT", FRAME_FORMAT, 0x008},
        {"FRAME_ID", FRAME_ID, 0x010},
        {"VIDEO_CONTROL_B", VIDEO_CONTROL_B, 0x030},
        {"VIDEO_IRQ_ACK", VIDEO_IRQ_ACK, 0x0B4},
        {"DMA_CONTROL", DMA_CONTROL, 0x1004},
        {"DMA_STATUS", DMA_STATUS, 0x1040},
        {"DMA_DONE", DMA_DONE, 0x1048},
        {"DMA_SETUP", DMA_SETUP, 0x1090},
        {"IRQ_ACK", IRQ_ACK, 0x2008},
        {"IRQ_SETUP", IRQ_SETUP, 0x2010},
        {"IRQ_STATUS", IRQ_STATUS, 0x2048},
        {"IRQ_STATUS_AUX", IRQ_STATUS_AUX, 0x204C},
        {"DMA_DESC_ADDR_LO", DMA_DESC_ADDR_LO, 0x5080},
        {"DMA_DESC_ADDR_HI", DMA_DESC_ADDR_HI, 0x5084},
        {"VIDEO_RUN", VIDEO_RUN, 0x002},
        {"VIDEO_DUAL_PIXEL", VIDEO_DUAL_PIXEL, 0x200},
        {"IRQ_FRAME_CH1", IRQ_FRAME_CH1, 0x1},
        {"IRQ_FRAME_CH2", IRQ_FRAME_CH2, 0x2},
        {"DMA_CONTROL_START", DMA_CONTROL_START, 5},
        {"DMA_CONTROL_STOP", DMA_CONTROL_STOP, 0},
        {"DMA_SETUP_VALUE", DMA_SETUP_VALUE, 4},
        {"IRQ_SETUP_VALUE", IRQ_SETUP_VALUE, 4},
        {"DMA_STATUS_CLEAR", DMA_STATUS_CLEAR, 0xFFFFFFFF},
        {"DMA_DESCRIPTOR_TAG", DMA_DESCRIPTOR_TAG, 0xAD4B0003},
        {"FRAME_ID_WRONG", FRAME_ID_WRONG, 0xFFFF0000},
    };
    // EXPECT does not stop the loop, so one run names every constant that differs.
    for (const Entry &e : table)
        EXPECT_EQ(e.constant, e.documented) << e.name;
}

TEST(RegisterMap, DescriptorIsEightWordsInTheDocumentedOrder)
{
    // Offsets 0 to 28 in steps of 4 and a size of 32 leave no room for padding. Reordering or
    // widening a field moves at least one of them. The low half of the destination address comes
    // before the high half.
    EXPECT_EQ(sizeof(DmaDescriptor), 32u);
    EXPECT_EQ(offsetof(DmaDescriptor, tag), 0u);
    EXPECT_EQ(offsetof(DmaDescriptor, byteCount), 4u);
    EXPECT_EQ(offsetof(DmaDescriptor, frameId), 8u);
    EXPECT_EQ(offsetof(DmaDescriptor, reserved0), 12u);
    EXPECT_EQ(offsetof(DmaDescriptor, destAddrLo), 16u);
    EXPECT_EQ(offsetof(DmaDescriptor, destAddrHi), 20u);
    EXPECT_EQ(offsetof(DmaDescriptor, reserved1), 24u);
    EXPECT_EQ(offsetof(DmaDescriptor, reserved2), 28u);
}
