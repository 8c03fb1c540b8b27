// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock the frame statistics read: nanoseconds of the steady clock from
// an arbitrary origin. Tests tie it to the simulated card's model time, so
// that intervals and transfer times come out exact.

#include <cstdint>

int64_t statisticsNow();

// Tests only: replaces the steady clock by source (null restores it).
using NanosecondSource = int64_t (*)();
void setStatisticsClock(NanosecondSource source);
