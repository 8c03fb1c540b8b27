// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run's reports to a lab: the metrics file and the Pushgateway, renewed
// every --metrics-interval by the loop that writes the periodic outputs and
// once at the end with the verdict.

#include "CheckOptions.h"
#include "MetricsOutputs.h"
#include "RunMetrics.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace check {

class LabReports {
public:
    LabReports(const CheckOptions &options, std::string deviceLibrary);

    // Before the card is touched: the metrics file written once, so that a
    // run that cannot write it does not start. False with the reason.
    bool prepare(std::string &problem);
    // In the run's loop: whether the interval has passed, and the renewal
    // with a fresh snapshot when it has.
    bool due() const;
    void update(const StatisticsSnapshot &snapshot);
    // The final metrics, with the verdict.
    std::string finalText(const StatisticsSnapshot &snapshot, const Verdict &verdict) const;
    // At the end, last of all: the final text pushed; the tally of every
    // push. Nothing without --push.
    std::optional<PushTally> pushLast(const std::string &text);

    std::chrono::system_clock::time_point start() const { return start_; }

private:
    std::string text(const StatisticsSnapshot &snapshot, const Verdict *verdict) const;

    const CheckOptions &options_;
    const std::string deviceLibrary_;
    const std::chrono::system_clock::time_point start_;
    std::chrono::steady_clock::time_point nextUpdate_;
    std::unique_ptr<MetricsOutputs> outputs_;
};

}  // namespace check
