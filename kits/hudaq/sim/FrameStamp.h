#pragma once
// The machine-readable stamp in the first row of every picture: identifier,
// channel, size, time and two sums over the rest of the frame. The layout is
// documented in hudaq_sim_control.h.

#include "hudaq_sim_control.h"

#include <cstdint>

namespace hudaqsim {

// The stamp's sums, modulo 2^32: of the words, and of each word times its
// position (1 for the word right behind the stamp).
struct StampSums {
    uint32_t sum = 0;
    uint32_t weighted = 0;
};

// One row's words from column from on, weighted by column + 1; a picture
// made of repeated rows sums each distinct row once.
StampSums rowSums(const uint32_t *row, uint32_t from, uint32_t width);
// Adds row y (its rowSums over the whole row, or from the stamp's end for
// row 0) to the frame's sums.
void addRow(StampSums &frame, const StampSums &row, uint32_t y, uint32_t width);

// Writes the stamp of info, with the frame's sums, over the first words.
void writeStamp(uint32_t *pixels, const HudaqSimFrameInfo &info, const StampSums &sums);

// Checks a frame's stamp against its pixels, summing every word.
HudaqSimStampCheck readStamp(const uint32_t *pixels, uint32_t width, uint32_t height,
                             HudaqSimStamp *stamp);

}  // namespace hudaqsim
