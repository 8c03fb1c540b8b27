// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's side of the frame stamp kit: the stamp written from a frame's
// info, and the control interface's check of it.

#include "hudaq_sim_control.h"
#include "kits/stamp/FrameStamp.h"

#include <cstdint>

namespace hudaqsim {

using stamp::addRow;
using stamp::rowSums;
using stamp::StampSums;

// The stamp's first eight fields of info.
stamp::StampFields stampFieldsOf(const HudaqSimFrameInfo &info);
// Writes the stamp of info, with the frame's sums, over the first words.
void writeStamp(uint32_t *pixels, const HudaqSimFrameInfo &info, const StampSums &sums);

// Checks a frame's stamp against its pixels, summing every word.
HudaqSimStampCheck readStamp(const uint32_t *pixels, uint32_t width, uint32_t height,
                             HudaqSimStamp *stamp);

}  // namespace hudaqsim
