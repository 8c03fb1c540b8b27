// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run of quorvel-check reports, all rendered from one verdict: the
// short summary on standard output, the log's verdict lines and the whole
// of it as JSON.

#include "CheckOptions.h"
#include "Pushgateway.h"
#include "RunContext.h"
#include "RunVerdict.h"
#include "StatisticsSnapshot.h"

#include <string>
#include <vector>

namespace check {

// The JSON's layout; raised whenever a key changes (3: percent_encoded).
inline constexpr int JsonSchemaVersion = 3;

struct CheckOutcome {
    Verdict verdict;
    StatisticsSnapshot snapshot;
    std::vector<std::string> noCardLines;  // the log's error lines, when no card was found
    RunContext context;
    std::optional<PushTally> push;  // with --push
};

// The reasons a run did not pass: the run's end unless completed, then
// every failed part's line.
std::vector<std::string> failureReasons(const CheckOutcome &outcome);

// A few lines: the verdict, the engine's summary lines, each part's line,
// the first failure with its time, every kind of failure that happened
// (count and first time) and the reasons of a failed run.
std::string summaryText(const CheckOutcome &outcome);

// The verdict's lines for the log: one per part, then "Verdict: ...".
void logVerdict(const CheckOutcome &outcome);

// The JSON document, indented, with its line feed: schema version, context,
// every option and threshold, the verdict with its parts, every counter of
// both channels and of the frames, and each failure kind with its count and
// first time.
std::string jsonText(const CheckOutcome &outcome, const CheckOptions &options);

}  // namespace check
