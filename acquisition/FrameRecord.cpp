// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameRecord.h"

#include <array>
#include <cstddef>

namespace {

// Turns frame outcomes into the words a record holds and back, both ways through one table indexed
// by the enumerator's value, so its keys must stay in the order of FrameOutcome.
constexpr std::array<const char *, int(FrameOutcome::SizeChange) + 1> OutcomeKeys = {
    "verified", "not_stamped", "torn",     "wrong_channel", "identifier_mismatch", "repeat",
    "wrong_frame", "refused",  "no_dma_information", "time_out", "no_resources", "stuck_identifier",
    "size_change",
};

}  // namespace

const char *frameOutcomeKey(FrameOutcome outcome) { return OutcomeKeys[std::size_t(outcome)]; }

std::optional<FrameOutcome> frameOutcomeOfKey(std::string_view key)
{
    for (std::size_t i = 0; i < OutcomeKeys.size(); ++i)
        if (key == OutcomeKeys[i])
            return FrameOutcome(i);
    return std::nullopt;
}

bool cardFailed(FrameOutcome outcome)
{
    // A stuck identifier and a size change count as failures here.
    return outcome != FrameOutcome::Verified && outcome != FrameOutcome::NotStamped && outcome != FrameOutcome::Repeat;
}
