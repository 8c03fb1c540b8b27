// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's register sequences, each written once, in the order the card
// needs them: start and stop words, the interrupt status and its
// acknowledge, the DMA transfer of one frame, the frame poll. Callers hold
// the DeviceResources of the open card (never null here) and decide
// everything else themselves.

#include "GrabberRegisters.h"
#include "hudaq.h"

#include <cstdint>

// ---- video start and stop ----

constexpr uint32_t videoStartWord(bool dualPixel) { return VIDEO_RUN | (dualPixel ? VIDEO_DUAL_PIXEL : 0); }
constexpr uint32_t videoStopWord(bool dualPixel) { return dualPixel ? VIDEO_DUAL_PIXEL : 0; }

// Writes word to VIDEO_CONTROL_A, then to VIDEO_CONTROL_B.
void writeVideoControl(const DeviceResources &card, uint32_t word);

// ---- after every interrupt wait ----

// Reads IRQ_STATUS, then IRQ_STATUS_AUX (discarded); returns the frame bits
// that were set.
uint32_t readFrameInterrupts(const DeviceResources &card);
// Writes bits to IRQ_ACK, then to VIDEO_IRQ_ACK; writes nothing for 0.
void acknowledgeFrameInterrupts(const DeviceResources &card, uint32_t bits);

// ---- one frame by DMA ----

// The descriptor for a transfer at offset in a buffer with bus address
// busAddress: the pixels go right behind it, at busAddress + offset + 32.
DmaDescriptor makeDmaDescriptor(uint64_t busAddress, uint32_t offset, uint32_t frameId,
                                uint32_t byteCount);
// Writes the descriptor at hostAddress + offset, then DMA_DESC_ADDR_LO/HI
// (busAddress + offset), DMA_SETUP, IRQ_SETUP, DMA_CONTROL := start, and
// reads DMA_STATUS once (discarded).
void startFrameTransfer(const DeviceResources &card, void *hostAddress, uint64_t busAddress,
                        uint32_t offset, uint32_t frameId, uint32_t byteCount);
// The same without the descriptor: DMA_DESC_ADDR_LO/HI := descriptorBus,
// DMA_SETUP, IRQ_SETUP, DMA_CONTROL := start, DMA_STATUS read once.
void startDescriptorAt(const DeviceResources &card, uint64_t descriptorBus);
// Reads DMA_DONE once: true when the transfer has completed.
bool frameTransferDone(const DeviceResources &card);
// DMA_CONTROL := stop, then DMA_STATUS := DMA_STATUS_CLEAR; after every
// started transfer, completed or not.
void endFrameTransfer(const DeviceResources &card);
// Where the pixels of a transfer at offset land in host memory.
inline void *transferredPixels(void *hostAddress, uint32_t offset)
{
    return static_cast<char *>(hostAddress) + offset + DMA_DESCRIPTOR_SIZE;
}

// ---- frame poll: FRAME_FORMAT first, then FRAME_ID ----

struct FrameSize {
    uint32_t width;
    uint32_t height;
};

FrameSize readFrameFormat(const DeviceResources &card);
uint32_t readFrameId(const DeviceResources &card);
constexpr bool isWrongFrameId(uint32_t frameId) { return (frameId & FRAME_ID_WRONG) == FRAME_ID_WRONG; }
