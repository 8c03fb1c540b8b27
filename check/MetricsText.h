// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prometheus's text exposition format, as node_exporter's textfile collector
// and the Pushgateway read it: families with HELP and TYPE, samples with
// escaped label values. The caller names things in base units (seconds,
// bytes) and ends counters in "_total"; the names are checked here.

#include "Utf8Text.h"
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace check {

struct MetricLabel {
    std::string name;
    std::string value;
};
using MetricLabels = std::vector<MetricLabel>;

enum class MetricType { Counter, Gauge, Summary };

// [a-zA-Z_:][a-zA-Z0-9_:]*
bool isMetricName(std::string_view name);
// [a-zA-Z_][a-zA-Z0-9_]*, and not beginning with "__", which Prometheus
// keeps for itself.
bool isLabelName(std::string_view name);

// A --label argument, "name=value": the label, or nothing with the reason
// in error. A name the metrics themselves use (taken) is refused, and so is
// an empty value, which Prometheus reads as no label at all.
std::optional<MetricLabel> parseMetricLabel(std::string_view text, std::span<const std::string_view> taken,
                                            std::string &error);

// A value as the format writes it: the shortest text that reads back the
// same double, "+Inf", "-Inf" or "NaN".
std::string metricValue(double value);

struct SummaryQuantile {
    double quantile;
    double value;
};

class MetricsText {
public:
    // common: labels every sample carries, after its own.
    explicit MetricsText(MetricLabels common = {});

    // Starts a family: its HELP and TYPE lines. Counters end in "_total".
    void family(std::string_view name, std::string_view help, MetricType type);
    // A sample of the current family.
    void sample(double value, const MetricLabels &labels = {});
    // The current family as a summary: one sample per quantile, then
    // _count. No _sum: the histograms keep none, and the format lets it go.
    void summary(std::span<const SummaryQuantile> quantiles, uint64_t count, const MetricLabels &labels = {});

    const std::string &text() const { return text_; }

private:
    void line(std::string_view suffix, const MetricLabels &labels, const MetricLabel *extra, double value);

    MetricLabels common_;
    std::string family_;
    MetricType type_ = MetricType::Gauge;
    std::string text_;
};

}  // namespace check
