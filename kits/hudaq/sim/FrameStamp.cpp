// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameStamp.h"

// The control interface documents the kit's layout under its own names.
static_assert(HUDAQ_SIM_STAMP_WORDS == stamp::StampWords);
static_assert(HUDAQ_SIM_STAMP_MAGIC == stamp::StampMagic);

namespace hudaqsim {

stamp::StampFields stampFieldsOf(const HudaqSimFrameInfo &info)
{
    // Whole milliseconds, rounded down: 1999999 ns gives 1. The 32-bit cast keeps the low bits, so
    // the stamped time starts again from 0 after 2^32 ms, about 49.7 days.
    return {info.frameId, info.channel, info.width, info.height, uint32_t(uint64_t(info.timeNs) / 1000000)};
}

void writeStamp(uint32_t *pixels, const HudaqSimFrameInfo &info, const StampSums &sums)
{
    stamp::writeStamp(pixels, stampFieldsOf(info), sums);
}

HudaqSimStampCheck readStamp(const uint32_t *pixels, uint32_t width, uint32_t height,
                             HudaqSimStamp *result)
{
    stamp::StampFields fields;
    const stamp::StampCheck check = stamp::readStamp(pixels, width, height, &fields);
    // A caller that wants only the verdict may pass null. A missing stamp leaves *result as it
    // was, while a corrupt or wrongly sized one still hands over the fields that were read.
    if (result && check != stamp::StampCheck::Missing)
        *result = {fields.frameId, fields.channel, fields.width, fields.height, fields.timeMs};
    switch (check) {
    case stamp::StampCheck::Ok:
        return HUDAQ_SIM_STAMP_OK;
    case stamp::StampCheck::WrongSize:
        return HUDAQ_SIM_STAMP_WRONG_SIZE;
    case stamp::StampCheck::Corrupt:
        return HUDAQ_SIM_STAMP_CORRUPT;
    case stamp::StampCheck::Missing:
        break;
    }
    // Missing leaves the switch to arrive here, so every path returns a value.
    return HUDAQ_SIM_STAMP_MISSING;
}

}  // namespace hudaqsim
