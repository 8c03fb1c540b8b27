// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check's verdict from a run's statistics and the thresholds the
// command line set: pass, or fail with every reason.

#include "CheckOptions.h"
#include "StatisticsSnapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace check {

// Late interrupt intervals of both channels, held against --max-late.
uint64_t lateIntervals(const StatisticsSnapshot &snapshot);
// Every other failure, held against --max-failures.
uint64_t frameFailures(const StatisticsSnapshot &snapshot);
// Channel 1 frames whose interrupt came but which were fetched too late to
// be the card's current frame: the identifier gaps that lost interrupts do
// not explain. They inform; the machine, not the card, was too slow.
uint64_t notFetchedInTime(const StatisticsSnapshot &snapshot);
// Within RateTolerance of the expected rate.
bool rateWithinTolerance(double measured, double expected);

struct CheckVerdict {
    int exitCode = 0;
    std::vector<std::string> reasons;  // empty for a pass
};

CheckVerdict checkVerdict(const StatisticsSnapshot &snapshot, const CheckOptions &options);

// The expected rate of channel 0 or 1, when the command line gave one.
std::optional<double> expectedRate(const CheckOptions &options, int channel);

}  // namespace check
