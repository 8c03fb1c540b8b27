// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunMetrics.h"

#include "RunReport.h"

#include <map>

namespace check {

namespace {

// Turns a snapshot of the run, and at its end the verdict, into one text of Prometheus metrics.
// metricsText opens each family with its name, help and type and then adds the samples; a sample
// carries no name of its own, so it has to follow its family directly. The helpers append whole
// families to the same text. Nothing is kept between calls, so the same code serves the texts
// written during the run and the last one.
constexpr char Prefix[] = "quorvel_check_";
// Durations are held in nanoseconds, while Prometheus uses base units: a median of 1500000 ns goes
// out as 0.0015.
constexpr double NsPerSecond = 1e9;

std::string metricName(std::string_view name)
{
    return Prefix + std::string(name);
}

double unixSeconds(std::chrono::system_clock::time_point when)
{
    return std::chrono::duration<double>(when.time_since_epoch()).count();
}

MetricLabels channelLabel(int channel)
{
    return {{"channel", std::to_string(channel)}};
}

void durationSummary(MetricsText &text, std::string_view name, std::string_view help, const DurationSummary &d,
                     const MetricLabels &labels)
{
    const SummaryQuantile quantiles[] = {{0.5, double(d.median) / NsPerSecond}, {0.99, double(d.p99) / NsPerSecond}};
    text.family(metricName(name), help, MetricType::Summary);
    text.summary(quantiles, d.count, labels);
}

// 1 pass, 0 fail per part and channel; a part with two verdicts (delivery:
// frames missed, frames stored) fails when either fails; not judged alone:
// no sample.
void verdictParts(MetricsText &text, const Verdict &verdict)
{
    // Keyed by part and channel so that each pair gives one sample, as two samples with the same
    // name and labels would make the text invalid. The map also keeps their order the same in
    // every text.
    std::map<std::pair<VerdictPart, int>, Outcome> parts;
    for (const PartVerdict &p : verdict.parts) {
        // try_emplace leaves an entry that is already there, so outcome is the result so far. Pass
        // then Fail gives Fail, Fail then Pass stays Fail, and NotJudged never replaces a
        // judgement.
        Outcome &outcome = parts.try_emplace({p.part, p.channel}, Outcome::NotJudged).first->second;
        if (outcome != Outcome::Fail && p.outcome != Outcome::NotJudged)
            outcome = p.outcome;
    }
    text.family(metricName("verdict"), "The verdict of each part of the run: 1 pass, 0 fail", MetricType::Gauge);
    for (const auto &[key, outcome] : parts) {
        if (outcome == Outcome::NotJudged)
            continue;
        MetricLabels labels{{"part", partKey(key.first)}};
        // A part with channel 0 gets no channel label.
        if (key.second != 0)
            labels.push_back({"channel", std::to_string(key.second)});
        text.sample(outcome == Outcome::Pass ? 1 : 0, labels);
    }
    text.family(metricName("passed"), "The run's verdict: 1 pass, 0 fail", MetricType::Gauge);
    text.sample(verdict.passed() ? 1 : 0);
}

}  // namespace

std::string metricsText(const RunMetrics &run, const MetricLabels &labels)
{
    const StatisticsSnapshot &s = run.snapshot;
    MetricsText text(labels);

    text.family(metricName("info"), "The check's version and the device library it loaded", MetricType::Gauge);
    // The value is always 1; the labels carry the information.
    text.sample(1, {{"version", QUORVEL_VERSION}, {"library", run.deviceLibrary}});
    text.family(metricName("running"), "1 while the run goes on, 0 once it has ended", MetricType::Gauge);
    // The verdict pointer doubles as the mark of the end: it is null while the run goes on.
    text.sample(run.verdict ? 0 : 1);
    text.family(metricName("start_timestamp_seconds"), "When the run started, as Unix time", MetricType::Gauge);
    text.sample(unixSeconds(run.start));
    text.family(metricName("last_update_timestamp_seconds"), "When these metrics were written, as Unix time",
                MetricType::Gauge);
    text.sample(unixSeconds(run.now));
    text.family(metricName("metrics_interval_seconds"), "How often the metrics are written during the run",
                MetricType::Gauge);
    // The interval is held in milliseconds and written in seconds, 500 ms as 0.5.
    text.sample(std::chrono::duration<double>(run.interval).count());

    text.family(metricName("interrupts_total"), "Frame interrupts of each channel", MetricType::Counter);
    // Channels count from 1, the array from 0.
    for (int channel = 1; channel <= 2; ++channel)
        text.sample(double(s.channels[size_t(channel - 1)].interrupts), channelLabel(channel));
    text.family(metricName("interrupts_lost"), "Interrupts of each channel the card's clock or identifiers show lost",
                MetricType::Gauge);
    for (int channel = 1; channel <= 2; ++channel)
        text.sample(double(s.channels[size_t(channel - 1)].lost()), channelLabel(channel));
    // A row added to CounterTable becomes a metric here without further change. Its key goes into
    // the name: a key "seen" would give quorvel_check_seen_total.
    for (const CounterRow &row : CounterTable) {
        text.family(metricName(std::string(row.key) + "_total"), std::string("Frames: ") + row.name,
                    MetricType::Counter);
        text.sample(double(s.count(row.counter)));
    }
    text.family(metricName("failures_total"), "Failures of each kind", MetricType::Counter);
    // A kind without failures is written as 0, so that its series exists before the first failure.
    for (int kind = 0; kind < FailureKindCount; ++kind)
        text.sample(double(s.failures[size_t(kind)].count), {{"kind", failureKey(FailureKind(kind))}});
    text.family(metricName("frames_missed"), "Frames of channel 1 the card produced and the check never fetched",
                MetricType::Gauge);
    text.sample(double(framesMissed(s)));

    durationSummary(text, "host_latency_seconds", "The host's wake-up from a frame's due time to its fetch",
                    s.hostLatency, channelLabel(1));
    durationSummary(text, "transfer_seconds", "A frame's DMA transfer", s.transfer, {});
    text.family(metricName("frames_per_second"),
                "The measured rate of each channel: by the card's clock where frames are stamped, else by the "
                "host's interrupts",
                MetricType::Gauge);
    for (int channel = 1; channel <= 2; ++channel)
        text.sample(s.channels[size_t(channel - 1)].fps, channelLabel(channel));

    // During the run no verdict family is written, so a check still going on does not read as
    // failed.
    if (run.verdict)
        verdictParts(text, *run.verdict);
    return text.text();
}

}  // namespace check
