// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's pictures as a pure function of the frame: the moving pattern,
// the caption a person reads and the stamp a test reads.

#include "hudaq_sim_control.h"
#include "kits/stamp/FrameStamp.h"

#include <cstdint>

namespace hudaqsim {

// Whether info describes a picture that can be rendered (size, pattern).
bool validFrame(const HudaqSimFrameInfo &info);

// The stamp's extension of the frame (dual pixel, the prbs pattern's seed).
stamp::StampFields stampExtension(const HudaqSimFrameInfo &info);

// Fills width * height words.
void renderFrame(const HudaqSimFrameInfo &info, uint32_t *pixels);

}  // namespace hudaqsim
