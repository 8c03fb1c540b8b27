// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run as Prometheus metrics, every name under quorvel_check_: the
// counter table's counters, the failures by kind, interrupts, frames
// missed, host latency and transfer time, rates, the verdict per part, the
// run's times and an info metric. Rendered from the snapshot and the
// verdict, as every other output is.

#include "MetricsText.h"
#include "RunVerdict.h"
#include "StatisticsSnapshot.h"

#include <chrono>
#include <string>
#include <string_view>

namespace check {

// The labels the metrics carry themselves, which --label may not take (nor
// job and instance, the Pushgateway's grouping key).
inline constexpr std::string_view MetricLabelNames[] = {"channel", "part",    "kind", "quantile",
                                                        "version", "library", "job",  "instance"};

struct RunMetrics {
    const StatisticsSnapshot &snapshot;
    // The final verdict, at the end; none while the run goes on, when no
    // verdict is given yet.
    const Verdict *verdict = nullptr;
    const std::string &deviceLibrary;
    std::chrono::system_clock::time_point start;
    std::chrono::system_clock::time_point now;
    std::chrono::milliseconds interval;
};

std::string metricsText(const RunMetrics &run, const MetricLabels &labels);

}  // namespace check
