// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's register description: every register the model implements, with
// its region, offset and how the card treats writes to it. The program keeps
// its own register map; a conformance test holds the two in step.

#include "hudaq_sim_control.h"

#include <array>
#include <cstdint>

namespace hudaqsim {

enum class RegKind : uint8_t {
    Control,    // holds what the program writes; the card reacts to changes
    Command,    // write-only; the card acts on each non-zero value and clears it
    CardOwned,  // the card's; a write is noticed, reported and undone
};

// Indexes into simRegisters, in its order.
enum SimReg : uint8_t {
    VideoControlA,
    FrameFormat,
    FrameId,
    VideoControlB,
    VideoIrqStatus,
    VideoIrqAck,
    DmaControl,
    DmaStatus,
    DmaDone,
    DmaSetup,
    IrqAck,
    IrqSetup,
    IrqStatus,
    IrqStatusAux,
    DmaDescAddrLo,
    DmaDescAddrHi,
    SimRegCount
};

struct SimRegister {
    const char *name;
    uint8_t region;
    uint32_t offset;
    RegKind kind;
};

inline constexpr std::array<SimRegister, SimRegCount> simRegisters = {{
    {"VIDEO_CONTROL_A", 0, 0x000, RegKind::Control},
    {"FRAME_FORMAT", 0, 0x008, RegKind::CardOwned},
    {"FRAME_ID", 0, 0x010, RegKind::CardOwned},
    {"VIDEO_CONTROL_B", 0, 0x030, RegKind::Control},
    {"HUDAQ_SIM_VIDEO_IRQ_STATUS", 0, HUDAQ_SIM_VIDEO_IRQ_STATUS, RegKind::CardOwned},
    {"VIDEO_IRQ_ACK", 0, 0x0B4, RegKind::Command},
    {"DMA_CONTROL", 1, 0x1004, RegKind::Control},
    {"DMA_STATUS", 1, 0x1040, RegKind::CardOwned},
    {"DMA_DONE", 1, 0x1048, RegKind::CardOwned},
    {"DMA_SETUP", 1, 0x1090, RegKind::Control},
    {"IRQ_ACK", 1, 0x2008, RegKind::Command},
    {"IRQ_SETUP", 1, 0x2010, RegKind::Control},
    {"IRQ_STATUS", 1, 0x2048, RegKind::CardOwned},
    {"IRQ_STATUS_AUX", 1, 0x204C, RegKind::CardOwned},
    {"DMA_DESC_ADDR_LO", 1, 0x5080, RegKind::Control},
    {"DMA_DESC_ADDR_HI", 1, 0x5084, RegKind::Control},
}};

// Values and bits the card acts on.
inline constexpr uint32_t CardVideoRun = 0x002;
inline constexpr uint32_t CardDualPixel = 0x200;
inline constexpr uint32_t CardFrameCh1 = 0x1;
inline constexpr uint32_t CardFrameCh2 = 0x2;
inline constexpr uint32_t CardFrameBits = CardFrameCh1 | CardFrameCh2;
inline constexpr uint32_t CardDmaStart = 5;
inline constexpr uint32_t CardDmaStop = 0;
inline constexpr uint32_t CardDescriptorTag = 0xAD4B0003;
inline constexpr uint32_t CardDescriptorBytes = 32;

// Region sizes: whole pages, each beyond its highest register.
inline constexpr size_t CardRegionSize[2] = {0x1000, 0x6000};

}  // namespace hudaqsim
