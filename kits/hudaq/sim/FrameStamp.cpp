#include "FrameStamp.h"

#include <cstddef>

namespace hudaqsim {

namespace {

enum Field { Magic, FrameId, Channel, Width, Height, TimeMs, Sum, WeightedSum, FieldCount };
static_assert(FieldCount * 2 == HUDAQ_SIM_STAMP_WORDS);

constexpr uint32_t StampMark = 0xC3000000;
constexpr uint32_t HighHalf = 0x80;

struct Sums {
    uint32_t sum = 0;
    uint32_t weighted = 0;
};

// Over every word behind the stamp, modulo 2^32.
Sums frameSums(const uint32_t *pixels, size_t words)
{
    Sums s;
    for (size_t k = HUDAQ_SIM_STAMP_WORDS; k < words; ++k) {
        s.sum += pixels[k];
        s.weighted += uint32_t(k - HUDAQ_SIM_STAMP_WORDS + 1) * pixels[k];
    }
    return s;
}

}  // namespace

void writeStamp(uint32_t *pixels, const HudaqSimFrameInfo &info)
{
    const Sums sums = frameSums(pixels, size_t(info.width) * info.height);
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
    const size_t words = size_t(width) * height;
    if (words < HUDAQ_SIM_STAMP_WORDS)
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
    const Sums sums = frameSums(pixels, words);
    if (sums.sum != fields[Sum] || sums.weighted != fields[WeightedSum])
        return HUDAQ_SIM_STAMP_CORRUPT;
    return HUDAQ_SIM_STAMP_OK;
}

}  // namespace hudaqsim
