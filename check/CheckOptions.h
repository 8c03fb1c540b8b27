// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quorvel-check's command line: what to run for, what to expect, where the
// results go.

#include "MetricsText.h"
#include "RunComparison.h"
#include "RunVerdict.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace check {

inline constexpr std::chrono::seconds DefaultDuration{10};
// The longest run a duration or time bound may ask for.
inline constexpr std::chrono::hours MaxDuration{24 * 7};
// The time bound of a run by frames, unless --timeout gives one: the frames
// at the expected (or first measured) rate, times TimeoutFactor, plus
// TimeoutMargin.
inline constexpr int TimeoutFactor = 2;
inline constexpr std::chrono::seconds TimeoutMargin{10};
// Above this a rate is no frame grabber's.
inline constexpr double MaxRate = 1000.0;
// Above this a host latency limit is no limit (a minute).
inline constexpr double MaxLatencyMs = 60000.0;
inline constexpr char DefaultLogDirectory[] = "log";
// How often --metrics is rewritten and --push pushed during a run.
inline constexpr std::chrono::seconds DefaultMetricsInterval{15};
// --record: the seconds kept before a failure (and written after it), and
// the memory the recorder may take for them.
inline constexpr std::chrono::seconds DefaultRecordSeconds{10};
inline constexpr std::chrono::seconds MaxRecordSeconds{3600};
inline constexpr uint64_t DefaultRecordMemoryMb = 512;
inline constexpr uint64_t MaxRecordMemoryMb = 1024 * 1024;
inline constexpr uint64_t BytesPerMb = 1024 * 1024;

struct CheckOptions {
    // Exactly one of them ends the run; without --frames, a duration.
    std::chrono::milliseconds duration = DefaultDuration;
    std::optional<uint64_t> frames;
    std::optional<std::chrono::milliseconds> timeout;  // the bound of a run by frames

    std::optional<double> rate1;  // expected frames per second of channel 1
    std::optional<double> rate2;
    uint64_t maxLate = 0;      // late card intervals and lost interrupts a channel may have
    uint64_t maxFailures = 0;  // failed frames a run may have and still pass
    uint64_t maxMissed = 0;    // frames never fetched a run may have and still pass
    std::optional<double> maxLatencyMs;  // host latency; none: reported only

    std::string storeDirectory;  // empty: frames are not stored
    std::string csvFile;         // empty: none
    std::string jsonFile;        // empty: none
    std::string frameLogFile;    // empty: none
    std::string junitFile;       // empty: none
    std::string metricsFile;     // empty: none
    std::string reportFile;      // empty: none
    std::string baselineFile;    // empty: no regression part
    Tolerances tolerances = defaultTolerances();
    std::string pushUrl;         // empty: no push
    std::chrono::milliseconds metricsInterval = DefaultMetricsInterval;
    MetricLabels labels;         // --label, on every metric
    std::string recordDirectory;  // empty: no flight recorder
    std::chrono::seconds recordSeconds = DefaultRecordSeconds;
    uint64_t recordMemoryMb = DefaultRecordMemoryMb;
    bool recordAlways = false;    // a run without a failure writes its last ring too
    std::string logDirectory = DefaultLogDirectory;
    bool dualPixel = false;
    bool quiet = false;
    // The command line as given: to run it again from the report, and for
    // the recording.
    std::vector<std::string> arguments;
};

// The thresholds the judge holds a run against.
Thresholds thresholdsOf(const CheckOptions &options);

// A duration as "60s", "5m" or "2h": a whole positive number and its unit,
// at most MaxDuration. Nothing for anything else, including 0.
std::optional<std::chrono::milliseconds> parseDuration(const std::string &text);

// The outcome of parsing: the options to run with, or the exit code to end
// with at once (0 after --help or --version, ExitUsage after an error, whose
// message has gone to err).
struct ParsedCommandLine {
    std::optional<CheckOptions> options;
    int exitCode = 0;
};

ParsedCommandLine parseCommandLine(int argc, const char *const *argv, std::ostream &out,
                                   std::ostream &err);

}  // namespace check
