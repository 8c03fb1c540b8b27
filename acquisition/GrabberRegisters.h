// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The grabber card's hardware interface as the program drives it: every
// register offset, value and bit, the DMA descriptor and the layout of the
// DMA buffer, defined here once. Offsets are bytes from the region's host
// address (DeviceResources::region0 / region1).

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

// ---- registers in region0 ----
inline constexpr uint32_t VIDEO_CONTROL_A = 0x000;  // video control word
inline constexpr uint32_t FRAME_FORMAT = 0x008;     // width << 16 | height
inline constexpr uint32_t FRAME_ID = 0x010;         // the frame the card holds
inline constexpr uint32_t VIDEO_CONTROL_B = 0x030;  // always written right after A, same value
inline constexpr uint32_t VIDEO_IRQ_ACK = 0x0B4;    // handled frame bits, right after IRQ_ACK

// ---- registers in region1 ----
inline constexpr uint32_t DMA_CONTROL = 0x1004;
inline constexpr uint32_t DMA_STATUS = 0x1040;
inline constexpr uint32_t DMA_DONE = 0x1048;         // non-zero once the transfer completed
inline constexpr uint32_t DMA_SETUP = 0x1090;
inline constexpr uint32_t IRQ_ACK = 0x2008;          // handled frame bits
inline constexpr uint32_t IRQ_SETUP = 0x2010;
inline constexpr uint32_t IRQ_STATUS = 0x2048;
inline constexpr uint32_t IRQ_STATUS_AUX = 0x204C;   // read after IRQ_STATUS, value unused
inline constexpr uint32_t DMA_DESC_ADDR_LO = 0x5080; // bus address of the descriptor
inline constexpr uint32_t DMA_DESC_ADDR_HI = 0x5084;

// The bytes of each region the program reaches: up to the end of its highest
// register. A library that maps less is refused.
inline constexpr uint32_t REGION0_USED_BYTES =
    std::max({VIDEO_CONTROL_A, FRAME_FORMAT, FRAME_ID, VIDEO_CONTROL_B, VIDEO_IRQ_ACK}) + sizeof(uint32_t);
inline constexpr uint32_t REGION1_USED_BYTES =
    std::max({DMA_CONTROL, DMA_STATUS, DMA_DONE, DMA_SETUP, IRQ_ACK, IRQ_SETUP, IRQ_STATUS,
              IRQ_STATUS_AUX, DMA_DESC_ADDR_LO, DMA_DESC_ADDR_HI}) + sizeof(uint32_t);

// ---- video control words (VIDEO_CONTROL_A and VIDEO_CONTROL_B) ----
inline constexpr uint32_t VIDEO_RUN = 0x002;
inline constexpr uint32_t VIDEO_DUAL_PIXEL = 0x200;

// ---- frame bits (IRQ_STATUS, IRQ_ACK, VIDEO_IRQ_ACK) ----
inline constexpr uint32_t IRQ_FRAME_CH1 = 0x1;  // counted in frame0Count
inline constexpr uint32_t IRQ_FRAME_CH2 = 0x2;  // counted in frame1Count
inline constexpr uint32_t IRQ_FRAME_BITS = IRQ_FRAME_CH1 | IRQ_FRAME_CH2;

// ---- FRAME_FORMAT and FRAME_ID ----
inline constexpr uint32_t FRAME_FORMAT_WIDTH_SHIFT = 16;
inline constexpr uint32_t FRAME_FORMAT_HEIGHT_MASK = 0xFFFF;
// Identifiers with all of these bits set are wrong frames, never fetched.
inline constexpr uint32_t FRAME_ID_WRONG = 0xFFFF0000;

// ---- DMA values ----
inline constexpr uint32_t DMA_CONTROL_START = 5;
inline constexpr uint32_t DMA_CONTROL_STOP = 0;
inline constexpr uint32_t DMA_SETUP_VALUE = 4;  // written before every start
inline constexpr uint32_t IRQ_SETUP_VALUE = 4;  // written before every start, after DMA_SETUP
inline constexpr uint32_t DMA_STATUS_CLEAR = 0xFFFFFFFF;
inline constexpr uint32_t DMA_DESCRIPTOR_TAG = 0xAD4B0003;

// The DMA descriptor, eight little-endian 32-bit words at offset in the DMA
// buffer; the card writes the frame's pixels right behind it.
struct DmaDescriptor {
    uint32_t tag;         // DMA_DESCRIPTOR_TAG
    uint32_t byteCount;   // width * height * 4
    uint32_t frameId;     // the FRAME_ID of the frame to fetch
    uint32_t reserved0;   // 0
    uint32_t destAddrLo;  // bus address of the pixels (offset + 32), low word
    uint32_t destAddrHi;  // high word, carry included
    uint32_t reserved1;   // 0
    uint32_t reserved2;   // 0
};
static_assert(sizeof(DmaDescriptor) == 32, "the card reads a 32-byte descriptor");
static_assert(offsetof(DmaDescriptor, destAddrLo) == 16 && offsetof(DmaDescriptor, destAddrHi) == 20);
// The descriptor is copied as it is; the card reads its words little-endian.
static_assert(std::endian::native == std::endian::little);

inline constexpr uint32_t DMA_DESCRIPTOR_SIZE = sizeof(DmaDescriptor);
