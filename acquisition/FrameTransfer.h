// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One frame pulled from the card into the DMA buffer, on the GUI thread,
// within a budget of one second from the start command.

#include "hudaq.h"

#include <cstdint>

// The whole time a transfer may take, counted by millisecondClock from just
// after the start command.
inline constexpr uint32_t TransferBudgetMs = 1000;

// Has the card copy frameId (byteCount pixel bytes) behind a descriptor at
// offset in the DMA buffer and waits for the completion. Returns the pixels
// (host address + offset + 32; the memory is the device library's), or null
// when the library gives no resources or DMA buffer or the card did not
// complete within the budget, and without starting the card when the buffer
// cannot hold the descriptor and the frame. The card's DMA is stopped after
// every started transfer.
const void *transferFrame(HUDAQHANDLE device, uint32_t offset, uint32_t frameId, uint32_t byteCount);

// Waits for the completion of the transfer just started, within the
// budget counted from now: DMA_DONE read after every wait and once more when
// the budget has run out. True when it completed.
bool awaitFrameTransfer(HUDAQHANDLE device, const DeviceResources &card);

// Milliseconds left of the budget at now for a transfer started at start:
// the difference modulo 2^32, read as a signed number, so that a count that
// wrapped in between neither shortens nor lengthens the budget.
constexpr int32_t transferTimeLeft(uint32_t start, uint32_t now)
{
    return static_cast<int32_t>(TransferBudgetMs - (now - start));
}
