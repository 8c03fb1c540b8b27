// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated card a run in this process drives, found from the
// register accesses the run makes.

#include "hudaq.h"

// The open card's handle whose register region is region; 0 when none.
HUDAQHANDLE handleOfRegion(volatile void *region);
