// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameStamp.h"

#include <cstddef>
#include <cstring>

namespace stamp {

namespace {

enum Field { Magic, FrameId, Channel, Width, Height, TimeMs, Sum, WeightedSum, FieldCount };
static_assert(FieldCount * 2 == StampWords);
enum ExtensionField { Flags = FieldCount, Seed, ExtendedFieldCount };
static_assert(ExtendedFieldCount * 2 == StampExtendedWords);

constexpr uint32_t StampMark = 0xC3000000;
constexpr uint32_t FieldMask = 0xFFFF0000;
constexpr uint32_t HighHalf = 0x80;
constexpr uint32_t FieldShift = 16;

// Field i from its two words at row[2i], or false when they are not a field.
bool decodeField(const uint32_t *row, uint32_t i, uint32_t *field)
{
    const uint32_t low = row[2 * i];
    const uint32_t high = row[2 * i + 1];
    if ((low & FieldMask) != (StampMark | i << FieldShift) ||
        (high & FieldMask) != (StampMark | (i | HighHalf) << FieldShift))
        return false;
    *field = (high & ~FieldMask) << FieldShift | (low & ~FieldMask);
    return true;
}

void encodeField(uint32_t *row, uint32_t i, uint32_t field)
{
    row[2 * i] = StampMark | i << FieldShift | (field & ~FieldMask);
    row[2 * i + 1] = StampMark | (i | HighHalf) << FieldShift | field >> FieldShift;
}

// The fields of the stamp words at the start of row, or false.
bool decode(const uint32_t *row, uint32_t width, uint32_t (&fields)[FieldCount])
{
    if (width < StampWords)
        return false;
    for (uint32_t i = 0; i < FieldCount; ++i)
        if (!decodeField(row, i, &fields[i]))
            return false;
    return fields[Magic] == StampMagic;
}

// The extension's fields where the row carries them.
void decodeExtension(const uint32_t *row, uint32_t width, StampFields &fields)
{
    uint32_t flags = 0, seed = 0;
    fields.extended = width >= StampExtendedWords && decodeField(row, Flags, &flags) && decodeField(row, Seed, &seed);
    fields.flags = fields.extended ? flags : 0;
    fields.seed = fields.extended ? seed : 0;
}

// The sums as vector code: each lane keeps its words' sum and the running
// total of that sum, whose total over the row is the position weighting
// without a multiply (plain x86-64 has no vector multiply of 32-bit words).
// Vectors of the machine's own width: wider ones the compiler takes apart
// again.
typedef uint32_t Words16 __attribute__((vector_size(16)));
typedef uint32_t Words32 __attribute__((vector_size(32)));

template <typename Words>
[[gnu::always_inline]] inline StampSums sumWords(const uint32_t *words, uint32_t *copy, uint32_t count,
                                                  uint32_t firstWeight)
{
    constexpr uint32_t Lanes = sizeof(Words) / sizeof(uint32_t);
    Words laneSum = {}, running = {};
    const uint32_t chunks = count / Lanes;
    for (uint32_t c = 0; c < chunks; ++c) {
        Words w;
        std::memcpy(&w, words + c * Lanes, sizeof w);
        if (copy)
            std::memcpy(copy + c * Lanes, &w, sizeof w);
        laneSum += w;
        running += laneSum;
    }
    // running is the sum of (chunks - c) * w_c over the chunks c, so a
    // lane's weighted sum is (firstWeight + lane + Lanes * chunks) * laneSum
    // - Lanes * running.
    uint32_t sum = 0, weighted = 0;
    for (uint32_t l = 0; l < Lanes; ++l) {
        sum += laneSum[l];
        weighted += (firstWeight + l + Lanes * chunks) * laneSum[l] - Lanes * running[l];
    }
    for (uint32_t k = chunks * Lanes; k < count; ++k) {
        if (copy)
            copy[k] = words[k];
        sum += words[k];
        weighted += (firstWeight + k) * words[k];
    }
    return {sum, weighted};
}

#if defined(__x86_64__)
// AVX2's vectors are twice as wide; used where the processor has them.
__attribute__((target("avx2"))) StampSums sumWordsAvx2(const uint32_t *words, uint32_t *copy, uint32_t count,
                                                       uint32_t firstWeight)
{
    return sumWords<Words32>(words, copy, count, firstWeight);
}
#endif

StampSums sumRow(const uint32_t *words, uint32_t *copy, uint32_t count, uint32_t firstWeight)
{
#if defined(__x86_64__)
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    if (avx2)
        return sumWordsAvx2(words, copy, count, firstWeight);
#endif
    return sumWords<Words16>(words, copy, count, firstWeight);
}

}  // namespace

StampSums rowSums(const uint32_t *row, uint32_t from, uint32_t width)
{
    return sumRow(row + from, nullptr, width - from, from + 1);
}

StampSums copyRowSums(uint32_t *to, const uint32_t *row, uint32_t from, uint32_t width)
{
    std::memcpy(to, row, from * sizeof *row);
    return sumRow(row + from, to + from, width - from, from + 1);
}

void addRow(StampSums &frame, const StampSums &row, uint32_t y, uint32_t width)
{
    // Word (x, y) has position y * width + x - StampWords + 1, which is the
    // row's own weight x + 1 plus y * width - StampWords.
    frame.sum += row.sum;
    frame.weighted += row.weighted + (y * width - StampWords) * row.sum;
}

StampSums rowRangeSums(const uint32_t *pixels, uint32_t width, uint32_t from, uint32_t to)
{
    StampSums sums;
    for (uint32_t y = from; y < to; ++y)
        addRow(sums, rowSums(pixels + size_t(y) * width, y == 0 ? StampWords : 0, width), y, width);
    return sums;
}

void writeStamp(uint32_t *pixels, const StampFields &f, const StampSums &sums)
{
    const uint32_t fields[FieldCount] = {StampMagic, f.frameId, f.channel, f.width,
                                         f.height,   f.timeMs,  sums.sum,  sums.weighted};
    for (uint32_t i = 0; i < FieldCount; ++i)
        encodeField(pixels, i, fields[i]);
}

void writeStampExtension(uint32_t *pixels, const StampFields &fields)
{
    encodeField(pixels, Flags, fields.flags);
    encodeField(pixels, Seed, fields.seed);
}

void stampFrame(uint32_t *pixels, const StampFields &fields)
{
    writeStamp(pixels, fields, rowRangeSums(pixels, fields.width, 0, fields.height));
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
    decodeExtension(firstRow, width, fields_);
    expected_ = {fields[Sum], fields[WeightedSum]};
    state_ = fields_.width == width && fields_.height == height ? StampCheck::Ok : StampCheck::WrongSize;
}

void StampReader::copyRow(uint32_t y, uint32_t *to, const uint32_t *pixels)
{
    if (state_ == StampCheck::Ok)
        addRow(sums_, copyRowSums(to, pixels, y == 0 ? StampWords : 0, width_), y, width_);
    else
        std::memcpy(to, pixels, size_t(width_) * sizeof *pixels);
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
    if (reader.summing())
        reader.add(rowRangeSums(pixels, width, 0, height));
    if (fields && reader.finish() != StampCheck::Missing)
        *fields = reader.fields();
    return reader.finish();
}

}  // namespace stamp
