// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameTransfer.h"

#include "GrabberSequences.h"
#include "HudaqArguments.h"
#include "HudaqLibrary.h"
#include "LogMessage.h"
#include "MillisecondClock.h"

// Fetches one frame by DMA in a fixed order: resources and buffer are checked, the card is
// started, the completion awaited, the DMA stopped. Each early return comes before the start, so
// those paths have nothing to stop.
const void *transferFrame(HUDAQHANDLE device, uint32_t offset, uint32_t frameId, uint32_t byteCount)
{
    const HudaqLibrary &library = hudaqLibrary();
    const DeviceResources *card = library.deviceResources(device);
    if (!card) {
        // Without the register regions there is nothing to program.
        LogMessage(Error, "Frame %X not fetched: the device library gives no resources for device %u.",
                   frameId, device)
            .send();
        return nullptr;
    }
    uint64_t busAddress = 0;
    void *hostAddress = nullptr;
    uint32_t bufferSize = 0;
    // The fit check reads bufferSize, so it has to come after a successful dmaInfo; the short
    // circuit keeps that order.
    if (library.dmaInfo(device, &busAddress, &hostAddress, &bufferSize) < 0 ||
        !library.transferFits(frameId, bufferSize, offset, byteCount))
        return nullptr;

    startFrameTransfer(*card, hostAddress, busAddress, offset, frameId, byteCount);
    const bool done = awaitFrameTransfer(device, *card);
    // Runs before done is looked at, so a transfer that ran out of time is stopped too.
    endFrameTransfer(*card);
    return done ? transferredPixels(hostAddress, offset) : nullptr;
}

bool awaitFrameTransfer(HUDAQHANDLE device, const DeviceResources &card)
{
    const HudaqLibrary &library = hudaqLibrary();
    const uint32_t start = millisecondClock();
    for (;;) {
        // Started at 4294967200 and read at 104, 200 ms have passed across the wrap and 800 are
        // left.
        const int32_t left = transferTimeLeft(start, millisecondClock());
        // Zero or less must not reach the wait, where the unsigned cast would turn -1 into about
        // 49 days.
        if (left <= 0)
            return frameTransferDone(card);
        // The completion may wake the interrupt thread instead of this wait;
        // DMA_DONE is read after every return either way.
        library.waitForIrq(device, static_cast<uint32_t>(left), HUDAQ_WAIT_FLAGS);
        if (frameTransferDone(card))
            return true;
    }
}
