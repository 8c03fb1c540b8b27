// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunReport.h"

#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <optional>

namespace {

// Builds the English lines that report a run, from a statistics snapshot or from the values of a
// single event. The line builders share one printf-style helper and the two time formatters, so
// that numbers look alike throughout. isRunReportLine goes the other way and recognises such lines
// by their fixed wording, so a changed text here has to be changed there too.
constexpr double NsPerMs = 1e6;
constexpr double NsPerS = 1e9;

// Indexed by FailureKind, so the order must follow the enum. A kind added without a name would
// leave a null pointer at the end, which the compiler accepts.
constexpr std::array<const char *, FailureKindCount> kindNames{{
    "late card interval on channel 1",
    "interrupts lost by identifiers",
    "wrong frame",
    "stuck identifier",
    "frame size change",
    "missing DMA information",
    "transfer time-out",
    "refused frame size",
    "missing device resources",
    "torn frame",
    "frame of the wrong channel",
    "stamp identifier mismatch",
    "frame not stored",
}};
// The one kind without a counter of the table.
constexpr char LostByIdentifiersKey[] = "lost_by_identifiers";

// The attribute makes the compiler check the arguments against the format string, as it does for
// printf.
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char *fmt, ...)
{
    // Longer texts are cut to 511 characters; vsnprintf still terminates them.
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

}  // namespace

const char *failureName(FailureKind kind) { return kindNames[size_t(kind)]; }

const char *failureKey(FailureKind kind)
{
    // Every other kind has a row in CounterTable. A new kind without one would also be reported
    // under the identifiers' key.
    const std::optional<RunCounter> counter = counterOf(kind);
    return counter ? counterRow(*counter).key : LostByIdentifiersKey;
}

// 1234567 ns gives "1.23".
std::string milliseconds(uint64_t ns) { return format("%.2f", double(ns) / NsPerMs); }

std::string seconds(int64_t ns) { return format("%.3f", double(ns) / NsPerS); }

std::string channelSummaryLine(const StatisticsSnapshot &s, int channel)
{
    const ChannelSnapshot &c = s.channels[size_t(channel)];
    // The rate is the host's own, even where the card's clock gives another. The strings behind
    // c_str() are temporaries that live until format has returned.
    return format("Channel %d: interrupts %" PRIu64 ", %.2f fps, interval median %s ms, p99 %s ms, late %" PRIu64
                  ", lost %" PRIu64 ".",
                  channel + 1, c.interrupts, c.hostFps, milliseconds(c.intervals.median).c_str(),
                  milliseconds(c.intervals.p99).c_str(), c.late, c.lost());
}

std::string framesSummaryLine(const StatisticsSnapshot &s)
{
    // "wrong" adds up three counters: wrong frames, frames of the wrong channel and stamp
    // identifier mismatches.
    return format("Frames: fetched %" PRIu64 ", verified %" PRIu64 ", not stamped %" PRIu64 ", torn %" PRIu64
                  ", identifier gaps %" PRIu64 ", repeats %" PRIu64 ", wrong %" PRIu64
                  ", transfer failures %" PRIu64 " (no DMA information %" PRIu64 ", time-out %" PRIu64
                  ", refused %" PRIu64 "), median transfer %s ms, p99 %s ms.",
                  s.count(RunCounter::Fetched), s.count(RunCounter::Verified), s.count(RunCounter::NotStamped),
                  s.count(RunCounter::Torn), s.count(RunCounter::IdentifierGaps), s.count(RunCounter::Repeats),
                  s.count(RunCounter::WrongFrames) + s.count(RunCounter::WrongChannel) +
                      s.count(RunCounter::IdentifierMismatches),
                  s.transferFailures(), s.count(RunCounter::NoDmaInformation), s.count(RunCounter::TimeOuts),
                  s.count(RunCounter::Refused), milliseconds(s.transfer.median).c_str(),
                  milliseconds(s.transfer.p99).c_str());
}

std::string timingSummaryLine(const StatisticsSnapshot &s)
{
    // Built first because both forms of the line end with it: the host's latency is printed even
    // when no frame carried a stamp.
    const std::string host = format("host latency median %s ms, p99 %s ms, max %s ms, frames delayed %" PRIu64 ".",
                                    milliseconds(s.hostLatency.median).c_str(), milliseconds(s.hostLatency.p99).c_str(),
                                    milliseconds(s.hostLatency.max).c_str(), s.count(RunCounter::HostDelayed));
    if (s.stamped() == 0)
        return "Timing: frames not stamped, no card time, lost interrupts judged by the identifiers; " + host;
    return format("Timing: card period %s ms, card interval median %s ms, p99 %s ms, max %s ms, late %" PRIu64 "; ",
                  milliseconds(s.cardPeriodNs).c_str(), milliseconds(s.cardIntervals.median).c_str(),
                  milliseconds(s.cardIntervals.p99).c_str(), milliseconds(s.cardIntervals.max).c_str(),
                  s.count(RunCounter::LateCardIntervals)) +
           host;
}

std::string firstLateHostLine(int channel, int64_t atNs, uint64_t intervalNs, uint64_t medianNs)
{
    return format("Late host wake-up on channel %d, at %s s: an interval of %s ms against a median of %s ms "
                  "(host latency, not a failure).",
                  channel + 1, seconds(atNs).c_str(), milliseconds(intervalNs).c_str(),
                  milliseconds(medianNs).c_str());
}

bool isRunReportLine(std::string_view text)
{
    // These beginnings repeat the format strings of the builders above and must stay equal to
    // them.
    if (text.starts_with("Frames: fetched ") || text.starts_with("Timing: ") ||
        text.starts_with("Late host wake-up on channel "))
        return true;
    // "Channel " alone could open some other log text, so the words after the number are checked
    // as well.
    if (text.starts_with("Channel ") && text.find(": interrupts ") != std::string_view::npos)
        return true;
    // The prefix is just as common a word, so the fixed middle part of firstFailureLine must
    // follow somewhere.
    return text.starts_with(FirstFailurePrefix) && text.find(" of this run, at ") != std::string_view::npos;
}

std::string firstFailureLine(FailureKind kind, int64_t atNs, const char *detail)
{
    // The detail goes in as an argument, not as part of the format, so a percent sign in it is
    // printed as it stands.
    return format("%s%s of this run, at %s s: %s.", FirstFailurePrefix, failureName(kind), seconds(atNs).c_str(),
                  detail);
}
