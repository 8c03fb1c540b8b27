// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening, driving and closing the card as the window's video commands do.

#include "hudaq.h"

#include <cstdint>

// The first card, or 0 when there is none (or no device library).
HUDAQHANDLE openCard();
void closeCard(HUDAQHANDLE device);

// Writes word to both video control registers. False, with nothing written,
// when the library gives no register regions for the device.
bool writeVideoControlWord(HUDAQHANDLE device, uint32_t word);
