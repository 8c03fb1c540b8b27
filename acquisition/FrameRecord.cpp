// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameRecord.h"

#include <array>
#include <cstddef>

namespace {

// Maps each outcome to its text key by position, so the strings must keep the order of the
// enumerators and NoResources must stay last.
constexpr std::array<const char *, int(FrameOutcome::NoResources) + 1> OutcomeKeys = {
    "verified", "not_stamped", "torn",     "wrong_channel", "identifier_mismatch", "repeat",
    "wrong_frame", "refused",  "no_dma_information", "time_out", "no_resources",
};

}  // namespace

const char *frameOutcomeKey(FrameOutcome outcome) { return OutcomeKeys[std::size_t(outcome)]; }
