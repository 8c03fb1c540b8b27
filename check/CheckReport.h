// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run of quorvel-check reports: the short summary on standard output
// and the whole of it as JSON.

#include "CheckOptions.h"
#include "CheckVerdict.h"
#include "StatisticsSnapshot.h"

#include <string>

namespace check {

struct CheckOutcome {
    bool cardFound = true;
    std::string noCardReason;  // the log's line, when no card was found
    bool stoppedBySignal = false;
    StatisticsSnapshot snapshot;
    CheckVerdict verdict;
};

// A few lines: the verdict, the counters, the first failure with its time,
// every kind of failure that happened (count and first time) and the
// reasons of a failed run.
std::string summaryText(const CheckOutcome &outcome);

// The JSON document, indented, with its line feed: the options that judge
// the run, the verdict, every counter of both channels and of the frames,
// and each failure kind with its count and first time.
std::string jsonText(const CheckOutcome &outcome, const CheckOptions &options);

}  // namespace check
