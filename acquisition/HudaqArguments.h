// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed arguments the program passes to the device library.

#include <cstdint>

// HudaqOpenDevice: any name, the first card, no flags.
inline constexpr char HUDAQ_OPEN_NAME[] = "";
inline constexpr int HUDAQ_OPEN_ORDER = 1;
inline constexpr int HUDAQ_OPEN_FLAGS = 0;

// The third argument of every HudaqWaitForIrq.
inline constexpr int HUDAQ_WAIT_FLAGS = 1;
