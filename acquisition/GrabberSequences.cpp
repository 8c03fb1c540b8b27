// SPDX-License-Identifier: GPL-3.0-or-later
#include "GrabberSequences.h"

#include "RegisterAccess.h"

#include <cstring>

// Turns each step of driving the card into register reads and writes in a fixed order, holding no
// state of its own. A transfer runs from startFrameTransfer through polls of frameTransferDone to
// endFrameTransfer; interrupt bits go from readFrameInterrupts to acknowledgeFrameInterrupts.
void writeVideoControl(const DeviceResources &card, uint32_t word)
{
    writeRegister(card.region0, VIDEO_CONTROL_A, word);
    writeRegister(card.region0, VIDEO_CONTROL_B, word);
}

uint32_t readFrameInterrupts(const DeviceResources &card)
{
    const uint32_t status = readRegister(card.region1, IRQ_STATUS);
    readRegister(card.region1, IRQ_STATUS_AUX);
    // Status bits other than the two frame bits are dropped here, so a caller that passes the
    // result on acknowledges frame bits alone.
    return status & IRQ_FRAME_BITS;
}

void acknowledgeFrameInterrupts(const DeviceResources &card, uint32_t bits)
{
    if (bits == 0)
        return;
    writeRegister(card.region1, IRQ_ACK, bits);
    writeRegister(card.region0, VIDEO_IRQ_ACK, bits);
}

DmaDescriptor makeDmaDescriptor(uint64_t busAddress, uint32_t offset, uint32_t frameId,
                                uint32_t byteCount)
{
    // Summed in 64 bits so that a carry reaches the high word: bus address 0xFFFFFFF0 with offset
    // 0 gives 0x100000010, stored as low word 0x10 and high word 1.
    const uint64_t destination = busAddress + offset + DMA_DESCRIPTOR_SIZE;
    return DmaDescriptor{DMA_DESCRIPTOR_TAG, byteCount, frameId, 0,
                         uint32_t(destination), uint32_t(destination >> 32), 0, 0};
}

void startFrameTransfer(const DeviceResources &card, void *hostAddress, uint64_t busAddress,
                        uint32_t offset, uint32_t frameId, uint32_t byteCount)
{
    const DmaDescriptor descriptor = makeDmaDescriptor(busAddress, offset, frameId, byteCount);
    // The descriptor must be complete in memory before the start below, since the card reads it
    // from there. Copying bytes puts no alignment demand on offset.
    std::memcpy(static_cast<char *>(hostAddress) + offset, &descriptor, sizeof descriptor);
    startDescriptorAt(card, busAddress + offset);
}

void startDescriptorAt(const DeviceResources &card, uint64_t descriptorBus)
{
    writeRegister(card.region1, DMA_DESC_ADDR_LO, uint32_t(descriptorBus));
    writeRegister(card.region1, DMA_DESC_ADDR_HI, uint32_t(descriptorBus >> 32));
    writeRegister(card.region1, DMA_SETUP, DMA_SETUP_VALUE);
    writeRegister(card.region1, IRQ_SETUP, IRQ_SETUP_VALUE);
    // The start comes after the address and both setup values, which the card needs for this
    // transfer.
    writeRegister(card.region1, DMA_CONTROL, DMA_CONTROL_START);
    readRegister(card.region1, DMA_STATUS);
}

bool frameTransferDone(const DeviceResources &card) { return readRegister(card.region1, DMA_DONE) != 0; }

void endFrameTransfer(const DeviceResources &card)
{
    writeRegister(card.region1, DMA_CONTROL, DMA_CONTROL_STOP);
    writeRegister(card.region1, DMA_STATUS, DMA_STATUS_CLEAR);
}

FrameSize readFrameFormat(const DeviceResources &card)
{
    const uint32_t format = readRegister(card.region0, FRAME_FORMAT);
    // A format word of 0x07800438 gives width 0x780 = 1920 and height 0x438 = 1080.
    return {format >> FRAME_FORMAT_WIDTH_SHIFT, format & FRAME_FORMAT_HEIGHT_MASK};
}

uint32_t readFrameId(const DeviceResources &card) { return readRegister(card.region0, FRAME_ID); }
