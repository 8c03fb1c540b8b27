// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine-readable stamp in the first row of the simulated card's
// pictures: identifier, channel, size, time and two sums over the rest of
// the frame. The card writes it and the program reads it, both from here.
//
// For i = 0..7, field i takes two words at the start of row 0:
//   word 2i   = 0xC3000000 | i << 16          | (field & 0xFFFF)
//   word 2i+1 = 0xC3000000 | (i | 0x80) << 16 | (field >> 16)
// fields: 0 magic StampMagic, 1 frame identifier, 2 channel, 3 width,
// 4 height, 5 time in ms (low 32 bits), 6 sum, 7 weighted sum. With w[k] the
// frame's words after the stamp (k = 0 for the word right behind it), sum is
// the sum of w[k] and weighted sum the sum of (k + 1) * w[k], modulo 2^32.
// A frame without these words (a real card's) is not stamped.
//
// A frame at least StampExtendedWords wide may carry two more fields in the
// same form right behind them (words 16..19): 8 flags (StampDualPixel,
// StampPrbsPayload), 9 the PRBS-31 seed of the payload (see Prbs31.h). They
// count as the frame's words for the sums, so that a reader that knows only
// the first eight fields checks such a frame as before.

#include <cstdint>

namespace stamp {

inline constexpr uint32_t StampWords = 16;
inline constexpr uint32_t StampMagic = 0x48534D53;
inline constexpr uint32_t StampExtendedWords = StampWords + 4;

// Flags of the extension.
inline constexpr uint32_t StampDualPixel = 0x1;    // VIDEO_DUAL_PIXEL was set for the frame
inline constexpr uint32_t StampPrbsPayload = 0x2;  // the words from StampExtendedWords on are PRBS-31

struct StampFields {
    uint32_t frameId = 0;
    uint32_t channel = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t timeMs = 0;
    // The extension: present only where the card writes it.
    bool extended = false;
    uint32_t flags = 0;
    uint32_t seed = 0;
};

// The stamp's sums, modulo 2^32.
struct StampSums {
    uint32_t sum = 0;
    uint32_t weighted = 0;
};

// One row's words from column from on, weighted by column + 1; a picture
// made of repeated rows sums each distinct row once.
StampSums rowSums(const uint32_t *row, uint32_t from, uint32_t width);
// Copies the row's width words to to and returns rowSums of them, reading
// the row once.
StampSums copyRowSums(uint32_t *to, const uint32_t *row, uint32_t from, uint32_t width);
// Adds row y (its rowSums over the whole row, or from the stamp's end for
// row 0) to the frame's sums.
void addRow(StampSums &frame, const StampSums &row, uint32_t y, uint32_t width);

// The sums of rows from .. to - 1 of a frame of packed rows, as a reader
// takes them; the sums of a frame's parts add up to the frame's.
StampSums rowRangeSums(const uint32_t *pixels, uint32_t width, uint32_t from, uint32_t to);

// Writes the stamp of fields, with the frame's sums, over the first words.
void writeStamp(uint32_t *pixels, const StampFields &fields, const StampSums &sums);
// Writes the extension words of fields (flags, seed); before the sums are
// taken, since the sums cover them.
void writeStampExtension(uint32_t *pixels, const StampFields &fields);
// Sums a whole frame of packed rows (its stamp words left out) and writes
// its stamp: for a frame not made row by row, as the card makes its own.
void stampFrame(uint32_t *pixels, const StampFields &fields);

enum class StampCheck {
    Ok,         // stamped, and the sums match the pixels
    Missing,    // no stamp words, or a wrong magic: not stamped
    WrongSize,  // the stamp's size is not the frame's
    Corrupt,    // the sums do not match the pixels: torn or damaged
};

// Checks a frame row by row, so that a caller copying the frame can sum
// each row in the same pass: the frame is read once.
class StampReader {
public:
    // Decodes the stamp of a width x height frame from its first row.
    void begin(const uint32_t *firstRow, uint32_t width, uint32_t height);
    // Row y (0 .. height - 1, in order) of the frame; nothing to do for a
    // frame whose stamp is missing or of another size.
    void row(uint32_t y, const uint32_t *pixels)
    {
        if (state_ == StampCheck::Ok)
            addRow(sums_, rowSums(pixels, y == 0 ? StampWords : 0, width_), y, width_);
    }
    // Takes the rows of rowRangeSums, summed elsewhere, in any order.
    void add(const StampSums &rows)
    {
        if (state_ == StampCheck::Ok) {
            sums_.sum += rows.sum;
            sums_.weighted += rows.weighted;
        }
    }
    // Copies row y (width words) to to and takes it as row(y) would, in
    // one pass over the row.
    void copyRow(uint32_t y, uint32_t *to, const uint32_t *pixels);
    // Whether rows are summed; otherwise copyRow only copies.
    bool summing() const { return state_ == StampCheck::Ok; }
    StampCheck finish() const;
    // The decoded fields; valid unless the check is Missing.
    const StampFields &fields() const { return fields_; }

private:
    StampCheck state_ = StampCheck::Missing;
    uint32_t width_ = 0;
    StampFields fields_;
    StampSums expected_;
    StampSums sums_;
};

// Checks a whole frame of packed rows; fills fields whenever the stamp
// words are present.
StampCheck readStamp(const uint32_t *pixels, uint32_t width, uint32_t height, StampFields *fields);

}  // namespace stamp
