// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameStamp.h"

#include <cstddef>

namespace stamp {

namespace {

enum Field { Magic, FrameId, Channel, Width, Height, TimeMs, Sum, WeightedSum, FieldCount };
static_assert(FieldCount * 2 == StampWords);

constexpr uint32_t StampMark = 0xC3000000;
constexpr uint32_t FieldMask = 0xFFFF0000;
constexpr uint32_t HighHalf = 0x80;
constexpr uint32_t FieldShift = 16;

// The fields of the stamp words at the start of row, or false.
bool decode(const uint32_t *row, uint32_t width, uint32_t (&fields)[FieldCount])
{
    if (width < StampWords)
        return false;
    for (uint32_t i = 0; i < FieldCount; ++i) {
        const uint32_t low = row[2 * i];
        const uint32_t high = row[2 * i + 1];
        if ((low & FieldMask) != (StampMark | i << FieldShift) ||
            (high & FieldMask) != (StampMark | (i | HighHalf) << FieldShift))
            return false;
        fields[i] = (high & ~FieldMask) << FieldShift | (low & ~FieldMask);
    }
    return fields[Magic] == StampMagic;
}

}  // namespace

// The sums are most of a frame's verification, and without AVX2 the
// compiler has no vector multiply of 32-bit words: a version for AVX2 of its
// own, chosen when the program is loaded (where ELF's indirect functions are).
#if defined(__ELF__) && defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
StampSums rowSums(const uint32_t *row, uint32_t from, uint32_t width)
{
    // Counted up in 32 bits, which the compiler turns into vector code.
    uint32_t sum = 0, weighted = 0, weight = from + 1;
    for (const uint32_t *p = row + from, *end = row + width; p != end; ++p, ++weight) {
        sum += *p;
        weighted += weight * *p;
    }
    return {sum, weighted};
}

void addRow(StampSums &frame, const StampSums &row, uint32_t y, uint32_t width)
{
    // Word (x, y) has position y * width + x - StampWords + 1, which is the
    // row's own weight x + 1 plus y * width - StampWords.
    frame.sum += row.sum;
    frame.weighted += row.weighted + (y * width - StampWords) * row.sum;
}

void writeStamp(uint32_t *pixels, const StampFields &f, const StampSums &sums)
{
    const uint32_t fields[FieldCount] = {StampMagic, f.frameId, f.channel, f.width,
                                         f.height,   f.timeMs,  sums.sum,  sums.weighted};
    for (uint32_t i = 0; i < FieldCount; ++i) {
        pixels[2 * i] = StampMark | i << FieldShift | (fields[i] & ~FieldMask);
        pixels[2 * i + 1] = StampMark | (i | HighHalf) << FieldShift | fields[i] >> FieldShift;
    }
}

void stampFrame(uint32_t *pixels, const StampFields &fields)
{
    StampSums sums;
    for (uint32_t y = 0; y < fields.height; ++y)
        addRow(sums, rowSums(pixels + size_t(y) * fields.width, y == 0 ? StampWords : 0, fields.width), y,
               fields.width);
    writeStamp(pixels, fields, sums);
}

void StampReader::begin(const uint32_t *firstRow, uint32_t width, uint32_t height)
{
    state_ = StampCheck::Missing;
    width_ = width;
    sums_ = {};
    uint32_t fields[FieldCount];
    if (height == 0 || !decode(firstRow, width, fields))
        return;
    fields_ = {fields[FrameId], fields[Channel], fields[Width], fields[Height], fields[TimeMs]};
    expected_ = {fields[Sum], fields[WeightedSum]};
    state_ = fields_.width == width && fields_.height == height ? StampCheck::Ok : StampCheck::WrongSize;
}

StampCheck StampReader::finish() const
{
    if (state_ != StampCheck::Ok)
        return state_;
    return sums_.sum == expected_.sum && sums_.weighted == expected_.weighted ? StampCheck::Ok
                                                                              : StampCheck::Corrupt;
}

StampCheck readStamp(const uint32_t *pixels, uint32_t width, uint32_t height, StampFields *fields)
{
    StampReader reader;
    reader.begin(pixels, width, height);
    for (uint32_t y = 0; y < height; ++y)
        reader.row(y, pixels + size_t(y) * width);
    if (fields && reader.finish() != StampCheck::Missing)
        *fields = reader.fields();
    return reader.finish();
}

}  // namespace stamp
