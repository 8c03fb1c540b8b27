#include "FrameStamp.h"

#include <cstddef>

namespace hudaqsim {

namespace {

enum Field { Magic, FrameId, Channel, Width, Height, TimeMs, Sum, WeightedSum, FieldCount };
static_assert(FieldCount * 2 == HUDAQ_SIM_STAMP_WORDS);

constexpr uint32_t StampMark = 0xC3000000;
constexpr uint32_t HighHalf = 0x80;

}  // namespace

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
    // Word (x, y) has position y * width + x - STAMP_WORDS + 1, which is the
    // row's own weight x + 1 plus y * width - STAMP_WORDS.
    frame.sum += row.sum;
    frame.weighted += row.weighted + (y * width - HUDAQ_SIM_STAMP_WORDS) * row.sum;
}

void writeStamp(uint32_t *pixels, const HudaqSimFrameInfo &info, const StampSums &sums)
{
    const uint32_t fields[FieldCount] = {HUDAQ_SIM_STAMP_MAGIC,
                                         info.frameId,
                                         info.channel,
                                         info.width,
                                         info.height,
                                         uint32_t(uint64_t(info.timeNs) / 1000000),
                                         sums.sum,
                                         sums.weighted};
    for (uint32_t i = 0; i < FieldCount; ++i) {
        pixels[2 * i] = StampMark | i << 16 | (fields[i] & 0xFFFF);
        pixels[2 * i + 1] = StampMark | (i | HighHalf) << 16 | fields[i] >> 16;
    }
}

HudaqSimStampCheck readStamp(const uint32_t *pixels, uint32_t width, uint32_t height,
                             HudaqSimStamp *stamp)
{
    if (width < HUDAQ_SIM_STAMP_WORDS || height == 0)
        return HUDAQ_SIM_STAMP_MISSING;
    uint32_t fields[FieldCount];
    for (uint32_t i = 0; i < FieldCount; ++i) {
        const uint32_t low = pixels[2 * i];
        const uint32_t high = pixels[2 * i + 1];
        if ((low & 0xFFFF0000) != (StampMark | i << 16) ||
            (high & 0xFFFF0000) != (StampMark | (i | HighHalf) << 16))
            return HUDAQ_SIM_STAMP_MISSING;
        fields[i] = (high & 0xFFFF) << 16 | (low & 0xFFFF);
    }
    if (fields[Magic] != HUDAQ_SIM_STAMP_MAGIC)
        return HUDAQ_SIM_STAMP_MISSING;
    if (stamp)
        *stamp = {fields[FrameId], fields[Channel], fields[Width], fields[Height], fields[TimeMs]};
    if (fields[Width] != width || fields[Height] != height)
        return HUDAQ_SIM_STAMP_WRONG_SIZE;
    StampSums sums;
    for (uint32_t y = 0; y < height; ++y)
        addRow(sums, rowSums(pixels + size_t(y) * width, y == 0 ? HUDAQ_SIM_STAMP_WORDS : 0, width), y, width);
    if (sums.sum != fields[Sum] || sums.weighted != fields[WeightedSum])
        return HUDAQ_SIM_STAMP_CORRUPT;
    return HUDAQ_SIM_STAMP_OK;
}

}  // namespace hudaqsim
