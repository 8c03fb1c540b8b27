// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The verdict of a run in named parts, from one snapshot, the thresholds and
// how the run ended: the one judge that the check tool and the statistics
// window both read (the window with zero thresholds and no rates). Each
// part passes, fails or is not judged, with its reason, its figure and its
// limit; the run passes only when no part fails and the run ended as it
// should. Texts here are English, for the log, the check tool and its
// JSON; the window translates its own from the same values.

#include "StatisticsSnapshot.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A channel whose measured rate is further than this from the expected one
// fails the run.
inline constexpr double RateTolerance = 0.02;

// How the run ended.
enum class RunEnd : uint8_t {
    Completed,           // its duration, its frame count, or (the window) still under way
    GoalNotReached,      // --frames not reached within the time bound
    Interrupted,         // a stop signal before the end
    DeviceLibraryStuck,  // a device library call never returned
    NoCard,              // no card, or no device library: nothing was run
};

struct RunEnding {
    RunEnd end = RunEnd::Completed;
    std::string stuckCall;     // DeviceLibraryStuck: the call that did not return
    uint64_t goalFrames = 0;   // GoalNotReached: the frames asked for
    int64_t boundNs = 0;       // GoalNotReached: the time bound
    std::string noCardReason;  // NoCard
};

struct Thresholds {
    uint64_t maxFailures = 0;  // failed frames of the card
    uint64_t maxMissed = 0;    // frames never fetched
    uint64_t maxLate = 0;      // late card intervals (stamped) or lost interrupts, per channel
    std::optional<double> maxLatencyMs;  // host latency; none: reported only
    std::array<std::optional<double>, 2> rates;  // expected frames per second
    // The polls sample the card (the window's timer): frames between two
    // polls were delivered by the card, only not polled, and fail nothing.
    bool samplingPolls = false;
};

enum class Outcome : uint8_t { Pass, Fail, NotJudged };

enum class Reason : uint8_t {
    FailedFrames,      // card: failed frames against --max-failures
    FramesMissed,      // delivery: frames never fetched against --max-missed
    SampledByPolls,    // delivery: polls that sample the card; interrupts lost by identifiers
    NothingFetched,    // delivery: no frame fetched at all
    StoreFailures,     // delivery: frames not stored against --max-failures
    CardTime,          // timing: late card intervals, from the stamps' card time
    IdentifiersOnly,   // timing: frames without a stamp: lost interrupts by identifiers
    NoCardTime,        // timing: neither a stamp nor identifiers (channel 2)
    HostLatency,       // latency: the host's worst wake-up against --max-latency
    NoLatencyFigure,   // latency: asked for, but no stamped frame to measure it
    NoLimit,           // latency: no limit given; reported only
    Rate,              // rates: measured against expected
    NoRateExpected,    // rates: none given
    ResultNotWritten,  // results: a result file that could not be committed
};

struct PartVerdict {
    VerdictPart part = VerdictPart::Card;
    int channel = 0;  // 1 or 2 for the parts per channel, else 0
    Outcome outcome = Outcome::Pass;
    Reason reason = Reason::FailedFrames;
    double figure = 0;
    double limit = 0;
    std::string detail;  // what makes up the figure, or the file and its error
};

struct Verdict {
    RunEnding ending;
    std::vector<PartVerdict> parts;

    bool anyPartFailed() const;
    // Passed: ended as it should, and no part failed.
    bool passed() const;
};

// Frames of channel 1 the card produced that were never fetched: by the
// identifiers where they count frames (for frames without a stamp, less the
// interrupts they show lost), else by the interrupts.
uint64_t framesMissed(const StatisticsSnapshot &snapshot);
// Frames the card got wrong: the Card part's counters.
uint64_t failedFrames(const StatisticsSnapshot &snapshot);
// Within RateTolerance of the expected rate.
bool rateWithinTolerance(double measured, double expected);

Verdict judge(const StatisticsSnapshot &snapshot, const Thresholds &thresholds, const RunEnding &ending);
// A result file that could not be committed fails the verdict.
void addResultFailure(Verdict &verdict, const std::string &what);

// "PASS", "FAIL", "INTERRUPTED", "NO CARD".
const char *verdictWord(const Verdict &verdict);
// "pass", "fail", "not judged".
const char *outcomeKey(Outcome outcome);
// "card", "delivery", "timing", "latency", "rates", "results".
const char *partKey(VerdictPart part);
const char *reasonKey(Reason reason);
// "timing channel 1: PASS, ...": the part's line in the summary and the log.
std::string partLine(const PartVerdict &part);
// The run's end in words: "completed", "goal not reached: M of N frames in
// T s", "stopped by a signal", "device library did not return from
// <call>", "no card: <reason>".
std::string endingText(const Verdict &verdict, const StatisticsSnapshot &snapshot);
