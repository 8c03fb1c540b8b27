// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run of video comes to, from its statistics snapshot: the log's
// summary and first-failure lines (the verdict is RunVerdict's). English texts for the log,
// the check tool and its JSON; the window translates its own.

#include "StatisticsSnapshot.h"

#include <cstdint>
#include <string>
#include <string_view>

// A failure kind in a few words, as the log and the summaries name it:
// "transfer time-out", "torn frame", ...
const char *failureName(FailureKind kind);
// A short key for machine-read output (JSON, CSV): the key of the counter
// that counts the kind ("time_outs", "torn", ...), "lost_by_identifiers".
const char *failureKey(FailureKind kind);

// "Channel 1: interrupts N, R fps, interval median X ms, p99 Y ms, late N, lost N."
// (channel 0 or 1).
std::string channelSummaryLine(const StatisticsSnapshot &snapshot, int channel);
// "Frames: fetched N, verified N, not stamped N, torn N, identifier gaps N,
// repeats N, wrong N, transfer failures N (no DMA information N, time-out N,
// refused N), median transfer X ms, p99 Y ms."
std::string framesSummaryLine(const StatisticsSnapshot &snapshot);

// "Timing: card period X ms, card interval median X ms, p99 Y ms, max Z ms,
// late N; host latency median X ms, p99 Y ms, max Z ms, frames delayed N."
// or, without stamped frames, "Timing: frames not stamped, no card time;
// ...": the figures after the frames line, on a line of their own.
std::string timingSummaryLine(const StatisticsSnapshot &snapshot);
// "Late host wake-up on channel N, at T s: an interval of X ms against a
// median of Y ms (host latency, not a failure)."
std::string firstLateHostLine(int channel, int64_t atNs, uint64_t intervalNs, uint64_t medianNs);

// How the run's own lines begin.
inline constexpr char FirstFailurePrefix[] = "First ";
// Whether a log text (without its prefix) is one of the run's own lines: a
// summary line or a first-failure line.
bool isRunReportLine(std::string_view text);

// "First <name> of this run, at T s: <detail>."
std::string firstFailureLine(FailureKind kind, int64_t atNs, const char *detail);

// Nanoseconds as milliseconds with two decimals, seconds with three.
std::string milliseconds(uint64_t ns);
std::string seconds(int64_t ns);
