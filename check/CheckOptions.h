// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quorvel-check's command line: what to run for, what to expect, where the
// results go.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace check {

inline constexpr std::chrono::seconds DefaultDuration{10};
// A channel whose measured rate is further than this from the expected one
// fails the run.
inline constexpr double RateTolerance = 0.02;
inline constexpr char DefaultLogDirectory[] = "log";

struct CheckOptions {
    // Exactly one of them ends the run; without --frames, a duration.
    std::chrono::milliseconds duration = DefaultDuration;
    std::optional<uint64_t> frames;

    std::optional<double> rate1;  // expected frames per second of channel 1
    std::optional<double> rate2;
    uint64_t maxLate = 0;      // late intervals a run may have and still pass
    uint64_t maxFailures = 0;  // frame failures a run may have and still pass

    std::string storeDirectory;  // empty: frames are not stored
    std::string csvFile;         // empty: none
    std::string jsonFile;        // empty: none
    std::string logDirectory = DefaultLogDirectory;
    bool dualPixel = false;
    bool quiet = false;
};

// A duration as "60s", "5m" or "2h": a whole positive number and its unit.
// Nothing for anything else, including 0 and a count that overflows.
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
