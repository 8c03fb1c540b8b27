// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The millisecond count that times a DMA transfer: unsigned 32 bits of a
// steady clock from an arbitrary origin, wrapping every 49.7 days. Only
// differences are used, taken modulo 2^32.

#include <cstdint>

uint32_t millisecondClock();

// Tests only: replaces the steady clock by source (null restores it), so a
// test can start the count just below 2^32 or tie it to the card's clock.
using MillisecondSource = uint32_t (*)();
void setMillisecondSource(MillisecondSource source);
