// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabReports.h"

#include "RunContext.h"

#include <algorithm>

namespace check {

// Decides when the run's metrics are rendered again and hands the text to outputs_, which stays
// null when neither a metrics file nor a push URL is set. The options are kept by reference and
// must outlive this object. The loop asks due() first and calls update() only when it is true,
// since update() uses outputs_ unchecked.
LabReports::LabReports(const CheckOptions &options, std::string deviceLibrary)
    : options_(options),
      deviceLibrary_(std::move(deviceLibrary)),
      start_(std::chrono::system_clock::now()),
      nextUpdate_(std::chrono::steady_clock::now() + options.metricsInterval)
{
    if (!options.metricsFile.empty() || !options.pushUrl.empty())
        outputs_ = std::make_unique<MetricsOutputs>(
            options.metricsFile,
            options.pushUrl.empty() ? std::string() : groupingUrl(options.pushUrl, hostName(), options.labels));
}

bool LabReports::prepare(std::string &problem)
{
    // An empty snapshot without a verdict is enough to try the file; with no outputs there is
    // nothing to try.
    if (!outputs_ || outputs_->prepare(text({}, nullptr), problem))
        return true;
    problem = "--metrics: " + problem;
    return false;
}

bool LabReports::due() const
{
    return outputs_ && std::chrono::steady_clock::now() >= nextUpdate_;
}

void LabReports::update(const StatisticsSnapshot &snapshot)
{
    // The next time counts from the planned one, not from now: with a 15 s interval, a renewal
    // planned for 60 s but done at 61 s is followed by one at 75 s, so small delays do not add up.
    const auto now = std::chrono::steady_clock::now();
    // A loop that fell behind goes on from now, without renewing twice.
    nextUpdate_ = std::max(nextUpdate_ + options_.metricsInterval, now);
    outputs_->update(text(snapshot, nullptr));
}

std::string LabReports::finalText(const StatisticsSnapshot &snapshot, const Verdict &verdict) const
{
    return text(snapshot, &verdict);
}

std::optional<PushTally> LabReports::pushLast(const std::string &text)
{
    return outputs_ ? outputs_->pushLast(text) : std::nullopt;
}

std::string LabReports::text(const StatisticsSnapshot &snapshot, const Verdict *verdict) const
{
    // A null verdict marks the metrics of a run still going on.
    const RunMetrics run{snapshot, verdict, deviceLibrary_, start_, std::chrono::system_clock::now(),
                         options_.metricsInterval};
    return metricsText(run, options_.labels);
}

}  // namespace check
