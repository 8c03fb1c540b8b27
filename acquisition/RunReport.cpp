// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunReport.h"

#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr double NsPerMs = 1e6;
constexpr double NsPerS = 1e9;

struct KindText {
    const char *name;
    const char *key;
};

constexpr std::array<KindText, FailureKindCount> kindTexts{{
    {"late interrupt on channel 1", "late_ch1"},
    {"late interrupt on channel 2", "late_ch2"},
    {"interrupts lost by identifiers", "lost_by_identifiers"},
    {"wrong frame", "wrong_frame"},
    {"stuck identifier", "stuck_identifier"},
    {"frame size change", "size_change"},
    {"missing DMA information", "no_dma_information"},
    {"transfer time-out", "time_out"},
    {"refused frame size", "refused"},
    {"missing device resources", "no_resources"},
    {"torn frame", "torn"},
    {"frame of the wrong channel", "wrong_channel"},
    {"stamp identifier mismatch", "identifier_mismatch"},
    {"frame not stored", "store_failed"},
}};

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char *fmt, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

}  // namespace

const char *failureName(FailureKind kind) { return kindTexts[size_t(kind)].name; }

const char *failureKey(FailureKind kind) { return kindTexts[size_t(kind)].key; }

std::string milliseconds(uint64_t ns) { return format("%.2f", double(ns) / NsPerMs); }

std::string seconds(int64_t ns) { return format("%.3f", double(ns) / NsPerS); }

RunVerdict runVerdict(const StatisticsSnapshot &s)
{
    RunVerdict result;
    bool failed = false;
    for (int k = 0; k < FailureKindCount; ++k) {
        const FailureRecord &f = s.failures[size_t(k)];
        if (f.count == 0)
            continue;
        if (!failed || f.firstAtNs < result.firstFailureAtNs) {
            result.firstFailure = FailureKind(k);
            result.firstFailureAtNs = f.firstAtNs;
        }
        failed = true;
    }
    if (failed)
        result.verdict = Verdict::Failed;
    else if (s.notStamped != 0)
        result.verdict = Verdict::NotStamped;
    else if (s.verified != 0)
        result.verdict = Verdict::Verified;
    return result;
}

std::string verdictText(const RunVerdict &v)
{
    switch (v.verdict) {
    case Verdict::Verified:
        return "All frames verified";
    case Verdict::NotStamped:
        return "Not stamped";
    case Verdict::Failed:
        return format("Failed: %s at %s s", failureName(v.firstFailure), seconds(v.firstFailureAtNs).c_str());
    case Verdict::NothingFetched:
        break;
    }
    return "No frame fetched";
}

std::string channelSummaryLine(const StatisticsSnapshot &s, int channel)
{
    const ChannelSnapshot &c = s.channels[size_t(channel)];
    return format("Channel %d: interrupts %" PRIu64 ", %.2f fps, interval median %s ms, p99 %s ms, late %" PRIu64
                  ", lost %" PRIu64 ".",
                  channel + 1, c.interrupts, c.fps, milliseconds(c.intervals.median).c_str(),
                  milliseconds(c.intervals.p99).c_str(), c.late, c.lost());
}

std::string framesSummaryLine(const StatisticsSnapshot &s)
{
    return format("Frames: fetched %" PRIu64 ", verified %" PRIu64 ", not stamped %" PRIu64 ", torn %" PRIu64
                  ", identifier gaps %" PRIu64 ", repeats %" PRIu64 ", wrong %" PRIu64
                  ", transfer failures %" PRIu64 " (no DMA information %" PRIu64 ", time-out %" PRIu64
                  ", refused %" PRIu64 "), median transfer %s ms, p99 %s ms.",
                  s.fetched, s.verified, s.notStamped, s.torn, s.identifierGaps, s.repeats,
                  s.wrongFrames + s.wrongChannel + s.identifierMismatches, s.transferFailures(), s.noDmaInfo,
                  s.timeOuts, s.refused, milliseconds(s.transfer.median).c_str(), milliseconds(s.transfer.p99).c_str());
}

bool isRunReportLine(std::string_view text)
{
    if (text.starts_with("Frames: fetched "))
        return true;
    if (text.starts_with("Channel ") && text.find(": interrupts ") != std::string_view::npos)
        return true;
    return text.starts_with(FirstFailurePrefix) && text.find(" of this run, at ") != std::string_view::npos;
}

std::string firstFailureLine(FailureKind kind, int64_t atNs, const char *detail)
{
    return format("%s%s of this run, at %s s: %s.", FirstFailurePrefix, failureName(kind), seconds(atNs).c_str(),
                  detail);
}
