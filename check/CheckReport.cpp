// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckReport.h"

#include "ExitCodes.h"
#include "JsonStrings.h"
#include "RunReport.h"
#include "logging/LogMessage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace check {

namespace {

using nlohmann::json;

// Turns the outcome of a run into what people and programs read: a text summary, log lines and a
// JSON document. The three share the verdict, the statistics snapshot and one list of failure
// reasons, so they agree on why a run failed. A run that found no card is handled separately in
// each, because it has no measurements to show. Small helpers build the JSON piece by piece, with
// null standing for a value that was not asked for or does not exist. Times are held in
// nanoseconds and divided down on output.
constexpr double NsPerMs = 1e6;
constexpr double NsPerSecond = 1e9;

// These texts are part of the JSON's format, so readers depend on them. NoCard leaves the switch
// for the last return, which would also catch an enumerator added without a case of its own.
const char *runEndKey(RunEnd end)
{
    switch (end) {
    case RunEnd::Completed:
        return "completed";
    case RunEnd::GoalNotReached:
        return "goal_not_reached";
    case RunEnd::Interrupted:
        return "interrupted";
    case RunEnd::DeviceLibraryStuck:
        return "device_library_stuck";
    case RunEnd::NoCard:
        break;
    }
    return "no_card";
}

// The kinds that happened, earliest first.
std::vector<FailureKind> failuresByTime(const StatisticsSnapshot &snapshot)
{
    // Kinds with a count of 0 are left out before sorting, as they have no time to sort by. With
    // kind 0 first seen at 5 s and kind 3 at 2 s the result is 3, 0. The stable sort keeps enum
    // order for equal times, so the first failure is the same in the summary and in the JSON.
    std::vector<FailureKind> kinds;
    for (int kind = 0; kind < FailureKindCount; ++kind)
        if (snapshot.failures[size_t(kind)].count != 0)
            kinds.push_back(FailureKind(kind));
    std::stable_sort(kinds.begin(), kinds.end(), [&](FailureKind a, FailureKind b) {
        return snapshot.failure(a).firstAtNs < snapshot.failure(b).firstAtNs;
    });
    return kinds;
}

// Nanoseconds become fractional milliseconds: 16683333 is written as 16.683333. The count stays as
// it is and tells a reader whether the other figures rest on any durations.
json durations(const DurationSummary &summary)
{
    return {{"count", summary.count},
            {"min_ms", double(summary.min) / NsPerMs},
            {"median_ms", double(summary.median) / NsPerMs},
            {"p99_ms", double(summary.p99) / NsPerMs},
            {"max_ms", double(summary.max) / NsPerMs}};
}

json optionalNumber(const std::optional<double> &value) { return value ? json(*value) : json(nullptr); }

json loadJson(const LoadAverage &load) { return load ? json(*load) : json(nullptr); }

// The channel counts from 0 here, as the arrays do, and from 1 in the JSON. Without an expected
// rate, rate_ok is null rather than true, so an unchecked rate does not read as a good one.
json channelJson(const StatisticsSnapshot &snapshot, const CheckOptions &options, int channel)
{
    const ChannelSnapshot &c = snapshot.channels[size_t(channel)];
    const std::optional<double> expected = channel == 0 ? options.rate1 : options.rate2;
    json result = {
        {"channel", channel + 1},
        {"interrupts", c.interrupts},
        {"fps", c.fps},
        {"fps_from_card_time", c.fpsFromCardTime},
        {"host_fps", c.hostFps},
        {"expected_fps", optionalNumber(expected)},
        {"rate_ok", expected ? json(rateWithinTolerance(c.fps, *expected)) : json(nullptr)},
        {"intervals", durations(c.intervals)},
        {"late", c.late},
        {"lost_by_timing", c.lostByTiming},
        {"lost", c.lost()},
    };
    // The key exists for channel 1 alone. "unknown" marks a count that could not be had, which a 0
    // would hide.
    if (channel == 0)
        result["lost_by_identifiers"] = c.lostByIdentifiers ? json(*c.lostByIdentifiers) : json("unknown");
    return result;
}

json framesJson(const StatisticsSnapshot &s)
{
    json frames = json::object();
    // The raw counters take their keys from CounterTable, so a row added there appears in the JSON
    // without a change here. The sums below are computed from the same snapshot.
    for (const CounterRow &row : CounterTable)
        frames[row.key] = s.count(row.counter);
    frames["frames_missed"] = framesMissed(s);
    frames["failed_frames"] = failedFrames(s);
    frames["transfer_failures"] = s.transferFailures();
    frames["transfer"] = durations(s.transfer);
    return frames;
}

json timingJson(const StatisticsSnapshot &s)
{
    return {{"stamped_frames", s.stamped()},
            {"card_period_ms", double(s.cardPeriodNs) / NsPerMs},
            {"card_intervals", durations(s.cardIntervals)},
            {"host_latency", durations(s.hostLatency)},
            {"host_delayed", s.count(RunCounter::HostDelayed)}};
}

json failuresJson(const StatisticsSnapshot &s)
{
    json failures = json::object();
    // Kinds that did not happen are written too, with their count, so the set of keys is the same
    // for every run with a card. A negative firstAtNs means there is no first time and becomes
    // null.
    for (int kind = 0; kind < FailureKindCount; ++kind) {
        const FailureRecord &record = s.failures[size_t(kind)];
        failures[failureKey(FailureKind(kind))] = {
            {"count", record.count},
            {"first_at_s", record.firstAtNs < 0 ? json(nullptr) : json(double(record.firstAtNs) / NsPerSecond)},
        };
    }
    return failures;
}

json firstFailureJson(const StatisticsSnapshot &snapshot)
{
    // Uses the same ordering as the text summary. Null means that no failure of any kind was
    // counted.
    const std::vector<FailureKind> kinds = failuresByTime(snapshot);
    if (kinds.empty())
        return nullptr;
    return {{"kind", failureKey(kinds.front())},
            {"name", failureName(kinds.front())},
            {"at_s", double(snapshot.failure(kinds.front()).firstAtNs) / NsPerSecond}};
}

json partsJson(const Verdict &verdict)
{
    json parts = json::array();
    for (const PartVerdict &p : verdict.parts)
        parts.push_back({{"part", partKey(p.part)},
                         {"channel", p.channel == 0 ? json(nullptr) : json(p.channel)},
                         {"outcome", outcomeKey(p.outcome)},
                         {"reason", reasonKey(p.reason)},
                         {"figure", p.figure},
                         {"limit", p.limit},
                         {"detail", p.detail},
                         {"line", partLine(p)}});
    return parts;
}

// An empty name means that the output was not asked for, which null says more clearly than an
// empty string.
json optionalText(const std::string &text) { return text.empty() ? json(nullptr) : json(text); }

json labelsJson(const MetricLabels &labels)
{
    json result = json::object();
    // The name is the key, so a repeated name would overwrite the earlier value; takeLabels has
    // refused such a list.
    for (const MetricLabel &label : labels)
        result[label.name] = label.value;
    return result;
}

json pushJson(const std::optional<PushTally> &push)
{
    // Null says that there is no push tally, unlike a tally with 0 failures. The last problem is
    // shown just when a push has failed, however the later ones went.
    if (!push)
        return nullptr;
    return {{"pushes", push->pushes},
            {"failures", push->failures},
            {"last_problem", push->failures != 0 ? json(push->lastProblem) : json(nullptr)}};
}

json optionsJson(const CheckOptions &options)
{
    return {
        {"duration_s", options.frames ? json(nullptr) : json(double(options.duration.count()) / 1000)},
        {"frames", options.frames ? json(*options.frames) : json(nullptr)},
        {"timeout_s", options.timeout ? json(double(options.timeout->count()) / 1000) : json(nullptr)},
        {"rate1", optionalNumber(options.rate1)},
        {"rate2", optionalNumber(options.rate2)},
        {"rate_tolerance", RateTolerance},
        {"max_late", options.maxLate},
        {"max_failures", options.maxFailures},
        {"max_missed", options.maxMissed},
        {"max_latency_ms", optionalNumber(options.maxLatencyMs)},
        {"dual_pixel", options.dualPixel},
        {"store", optionalText(options.storeDirectory)},
        {"csv", optionalText(options.csvFile)},
        {"json", optionalText(options.jsonFile)},
        {"frame_log", optionalText(options.frameLogFile)},
        {"junit", optionalText(options.junitFile)},
        {"metrics", optionalText(options.metricsFile)},
        {"metrics_interval_s", double(options.metricsInterval.count()) / 1000},
        {"labels", labelsJson(options.labels)},
        {"push", optionalText(options.pushUrl)},
        {"log_dir", options.logDirectory},
        {"quiet", options.quiet},
    };
}

json contextJson(const RunContext &c)
{
    return {{"start_utc", c.startUtc},
            {"host", c.hostName},
            {"device_library", c.deviceLibrary},
            {"hudaq_sim", c.hudaqSim ? json(*c.hudaqSim) : json(nullptr)},
            {"load_average_start", loadJson(c.loadAtStart)},
            {"load_average_end", loadJson(c.loadAtEnd)}};
}

// verdictWord is written as it stands in the summary; the JSON and the log line want it in small
// letters.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<std::string> failureReasons(const CheckOutcome &outcome)
{
    const Verdict &v = outcome.verdict;
    // Without a card no part was measured, so the lines collected while starting are the reasons.
    if (v.ending.end == RunEnd::NoCard)
        return outcome.noCardLines;
    std::vector<std::string> reasons;
    // A run that ended early names its ending first, before the parts that failed. A completed run
    // without a failed part gives an empty list.
    if (v.ending.end != RunEnd::Completed)
        reasons.push_back(endingText(v, outcome.snapshot));
    for (const PartVerdict &p : v.parts)
        if (p.outcome == Outcome::Fail)
            reasons.push_back(partLine(p));
    return reasons;
}

std::string summaryText(const CheckOutcome &outcome)
{
    const Verdict &v = outcome.verdict;
    if (v.ending.end == RunEnd::NoCard) {
        std::string text;
        for (const std::string &line : outcome.noCardLines)
            text += "quorvel-check: NO CARD: " + line + "\n";
        // At least one line is printed, even when no reason was collected.
        return text.empty() ? "quorvel-check: NO CARD.\n" : text;
    }
    const StatisticsSnapshot &s = outcome.snapshot;
    std::string text = std::string("quorvel-check: ") + verdictWord(v) + ", ran " + seconds(s.elapsedNs) + " s";
    if (v.ending.end != RunEnd::Completed)
        text += ", " + endingText(v, s);
    text += ".\n";
    text += channelSummaryLine(s, 0) + "\n";
    text += channelSummaryLine(s, 1) + "\n";
    text += framesSummaryLine(s) + "\n";
    text += timingSummaryLine(s) + "\n";
    for (const PartVerdict &p : v.parts)
        text += partLine(p) + ".\n";
    const std::vector<FailureKind> kinds = failuresByTime(s);
    if (!kinds.empty())
        text += std::string("First failure: ") + failureName(kinds.front()) + " at " +
                seconds(s.failure(kinds.front()).firstAtNs) + " s.\n";
    // The earliest kind appears again in this list, which gives the count for each kind that
    // happened, in order of first appearance.
    for (const FailureKind kind : kinds) {
        const FailureRecord &record = s.failure(kind);
        text += std::string("  ") + failureName(kind) + ": " + std::to_string(record.count) + ", first at " +
                seconds(record.firstAtNs) + " s.\n";
    }
    for (const std::string &reason : failureReasons(outcome))
        text += "Fail: " + reason + ".\n";
    // Push failures are mentioned for information and are not among the failure reasons, so they
    // leave the verdict and exit code as they are.
    if (outcome.push && outcome.push->failures != 0)
        text += "Pushgateway: " + std::to_string(outcome.push->failures) + " of " +
                std::to_string(outcome.push->pushes) + " pushes failed, the last: " + outcome.push->lastProblem +
                " (the verdict stands).\n";
    return text;
}

void logVerdict(const CheckOutcome &outcome)
{
    const Verdict &v = outcome.verdict;
    if (v.ending.end == RunEnd::NoCard) {
        LogMessage(Error, "Verdict: no card.").send();
        return;
    }
    for (const PartVerdict &p : v.parts)
        LogMessage(p.outcome == Outcome::Fail ? Error : Info, "Verdict part %s.", partLine(p).c_str()).send();
    std::string reasons;
    // Reasons share one log line, separated by "; ", with nothing before the first.
    for (const std::string &reason : failureReasons(outcome))
        reasons += (reasons.empty() ? "" : "; ") + reason;
    if (v.passed())
        LogMessage(Info, "Verdict: pass.").send();
    else
        LogMessage(Error, "Verdict: %s: %s.", lowered(verdictWord(v)).c_str(), reasons.c_str()).send();
}

std::string jsonText(const CheckOutcome &outcome, const CheckOptions &options)
{
    const Verdict &v = outcome.verdict;
    const StatisticsSnapshot &s = outcome.snapshot;
    json document = {
        {"schema_version", JsonSchemaVersion},
        {"program", "quorvel-check"},
        {"version", QUORVEL_VERSION},
        {"verdict", lowered(verdictWord(v))},
        {"exit_code", exitCode(v)},
        {"run_end", {{"kind", runEndKey(v.ending.end)}, {"text", endingText(v, s)}}},
        {"reasons", failureReasons(outcome)},
        {"stopped_by_signal", v.ending.end == RunEnd::Interrupted},
        {"context", contextJson(outcome.context)},
        {"options", optionsJson(options)},
        {"push", pushJson(outcome.push)},
    };
    // These keys are absent, not null, when there was no card, because the snapshot holds no run.
    // The keys above are written in both cases.
    if (v.ending.end != RunEnd::NoCard) {
        document["parts"] = partsJson(v);
        document["elapsed_s"] = double(s.elapsedNs) / NsPerSecond;
        document["first_failure"] = firstFailureJson(s);
        // json::array states the type outright, since nlohmann can read a braced list as either an
        // array or an object.
        document["channels"] = json::array({channelJson(s, options, 0), channelJson(s, options, 1)});
        document["frames"] = framesJson(s);
        document["timing"] = timingJson(s);
        document["failures"] = failuresJson(s);
    }
    // Has to come before dump, which throws by default on a string that is not valid UTF-8. Host
    // names, paths and arguments from outside need not be.
    encodeInvalidStrings(document);
    return document.dump(2) + "\n";
}

}  // namespace check
