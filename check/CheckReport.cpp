// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckReport.h"

#include "ExitCodes.h"
#include "RunReport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace check {

namespace {

using nlohmann::json;

constexpr double NsPerMs = 1e6;
constexpr double NsPerSecond = 1e9;

const char *verdictWord(const CheckOutcome &outcome)
{
    if (!outcome.cardFound)
        return "no card";
    return outcome.verdict.exitCode == ExitPass ? "pass" : "fail";
}

// The kinds that happened, earliest first.
std::vector<FailureKind> failuresByTime(const StatisticsSnapshot &snapshot)
{
    std::vector<FailureKind> kinds;
    for (int kind = 0; kind < FailureKindCount; ++kind)
        if (snapshot.failures[size_t(kind)].count != 0)
            kinds.push_back(FailureKind(kind));
    std::stable_sort(kinds.begin(), kinds.end(), [&](FailureKind a, FailureKind b) {
        return snapshot.failure(a).firstAtNs < snapshot.failure(b).firstAtNs;
    });
    return kinds;
}

json durations(const DurationSummary &summary)
{
    return {{"count", summary.count},
            {"min_ms", double(summary.min) / NsPerMs},
            {"median_ms", double(summary.median) / NsPerMs},
            {"p99_ms", double(summary.p99) / NsPerMs},
            {"max_ms", double(summary.max) / NsPerMs}};
}

json optionalNumber(const std::optional<double> &value)
{
    return value ? json(*value) : json(nullptr);
}

json channelJson(const StatisticsSnapshot &snapshot, const CheckOptions &options, int channel)
{
    const ChannelSnapshot &c = snapshot.channels[size_t(channel)];
    const std::optional<double> expected = expectedRate(options, channel);
    json result = {
        {"channel", channel + 1},
        {"interrupts", c.interrupts},
        {"fps", c.fps},
        {"expected_fps", optionalNumber(expected)},
        {"rate_ok", expected ? json(rateWithinTolerance(c.fps, *expected)) : json(nullptr)},
        {"intervals", durations(c.intervals)},
        {"late", c.late},
        {"lost_by_timing", c.lostByTiming},
        {"lost", c.lost()},
    };
    if (channel == 0)
        result["lost_by_identifiers"] = c.lostByIdentifiers ? json(*c.lostByIdentifiers) : json("unknown");
    return result;
}

json framesJson(const StatisticsSnapshot &s)
{
    return {
        {"fetched", s.fetched},
        {"verified", s.verified},
        {"not_stamped", s.notStamped},
        {"torn", s.torn},
        {"wrong_channel", s.wrongChannel},
        {"identifier_mismatches", s.identifierMismatches},
        {"identifier_gaps", s.identifierGaps},
        {"not_fetched_in_time", notFetchedInTime(s)},
        {"repeats", s.repeats},
        {"wrong_frames", s.wrongFrames},
        {"size_changes", s.sizeChanges},
        {"stuck_identifiers", s.stuck},
        {"transfer_failures", s.transferFailures()},
        {"no_dma_information", s.noDmaInfo},
        {"time_outs", s.timeOuts},
        {"refused", s.refused},
        {"no_resources", s.noResources},
        {"stored", s.stored},
        {"store_failures", s.storeFailures},
        {"transfer", durations(s.transfer)},
    };
}

json failuresJson(const StatisticsSnapshot &s)
{
    json failures = json::object();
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
    const RunVerdict run = runVerdict(snapshot);
    if (run.verdict != Verdict::Failed)
        return nullptr;
    return {{"kind", failureKey(run.firstFailure)},
            {"name", failureName(run.firstFailure)},
            {"at_s", double(run.firstFailureAtNs) / NsPerSecond}};
}

json optionsJson(const CheckOptions &options)
{
    return {
        {"duration_s", options.frames ? json(nullptr) : json(double(options.duration.count()) / 1000)},
        {"frames", options.frames ? json(*options.frames) : json(nullptr)},
        {"rate1", optionalNumber(options.rate1)},
        {"rate2", optionalNumber(options.rate2)},
        {"max_late", options.maxLate},
        {"max_failures", options.maxFailures},
        {"dual_pixel", options.dualPixel},
        {"store", options.storeDirectory.empty() ? json(nullptr) : json(options.storeDirectory)},
    };
}

}  // namespace

std::string summaryText(const CheckOutcome &outcome)
{
    if (!outcome.cardFound)
        return "quorvel-check: NO CARD: " + outcome.noCardReason + "\n";
    const StatisticsSnapshot &s = outcome.snapshot;
    std::string text = outcome.verdict.exitCode == ExitPass ? "quorvel-check: PASS" : "quorvel-check: FAIL";
    text += ", ran " + seconds(s.elapsedNs) + " s";
    if (outcome.stoppedBySignal)
        text += ", stopped by a signal";
    text += ".\n";
    text += channelSummaryLine(s, 0) + "\n";
    text += channelSummaryLine(s, 1) + "\n";
    text += framesSummaryLine(s) + "\n";
    char line[160];
    std::snprintf(line, sizeof line,
                  "Not fetched in time %" PRIu64 ", stored %" PRIu64 ", store failures %" PRIu64 ".\n",
                  notFetchedInTime(s), s.stored, s.storeFailures);
    text += line;
    const RunVerdict run = runVerdict(s);
    text += "Frames verdict: " + verdictText(run) + ".\n";
    if (run.verdict == Verdict::Failed)
        text += std::string("First failure: ") + failureName(run.firstFailure) + " at " +
                seconds(run.firstFailureAtNs) + " s.\n";
    for (const FailureKind kind : failuresByTime(s)) {
        const FailureRecord &record = s.failure(kind);
        text += std::string("  ") + failureName(kind) + ": " + std::to_string(record.count) + ", first at " +
                seconds(record.firstAtNs) + " s.\n";
    }
    for (const std::string &reason : outcome.verdict.reasons)
        text += "Fail: " + reason + ".\n";
    return text;
}

std::string jsonText(const CheckOutcome &outcome, const CheckOptions &options)
{
    json document = {
        {"program", "quorvel-check"},
        {"version", QUORVEL_VERSION},
        {"verdict", verdictWord(outcome)},
        {"exit_code", outcome.cardFound ? outcome.verdict.exitCode : ExitNoCard},
        {"reasons", outcome.cardFound ? json(outcome.verdict.reasons) : json::array({outcome.noCardReason})},
        {"stopped_by_signal", outcome.stoppedBySignal},
        {"options", optionsJson(options)},
    };
    if (outcome.cardFound) {
        const StatisticsSnapshot &s = outcome.snapshot;
        document["elapsed_s"] = double(s.elapsedNs) / NsPerSecond;
        document["frames_verdict"] = verdictText(runVerdict(s));
        document["first_failure"] = firstFailureJson(s);
        document["late_intervals"] = lateIntervals(s);
        document["failure_count"] = frameFailures(s);
        document["channels"] = json::array({channelJson(s, options, 0), channelJson(s, options, 1)});
        document["frames"] = framesJson(s);
        document["failures"] = failuresJson(s);
    }
    return document.dump(2) + "\n";
}

}  // namespace check
