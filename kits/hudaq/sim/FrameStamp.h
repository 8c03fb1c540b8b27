#pragma once
// The machine-readable stamp in the first row of every picture: identifier,
// channel, size, time and two sums over the rest of the frame. The layout is
// documented in hudaq_sim_control.h.

#include "hudaq_sim_control.h"

#include <cstdint>

namespace hudaqsim {

// Writes the stamp of info over the first words of a finished picture.
void writeStamp(uint32_t *pixels, const HudaqSimFrameInfo &info);

HudaqSimStampCheck readStamp(const uint32_t *pixels, uint32_t width, uint32_t height,
                             HudaqSimStamp *stamp);

}  // namespace hudaqsim
