// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quorvel-conformance's command line.

#include "CheckOptions.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace conformance {

inline constexpr uint32_t MaxRepeat = 1000;

struct ConformanceOptions {
    bool list = false;
    bool verbose = false;
    std::vector<std::string> tests;  // --test patterns; empty: all
    std::vector<std::string> skips;  // --skip patterns
    uint32_t repeat = 1;
    bool noDisruptive = false;
    std::string jsonFile;
    std::string junitFile;
    std::string logDirectory = check::DefaultLogDirectory;
};

// The options, or the exit code to end with at once (0 after --help or
// --version, ExitUsage after an error, whose message has gone to err).
struct ParsedCommandLine {
    std::optional<ConformanceOptions> options;
    int exitCode = 0;
};

ParsedCommandLine parseCommandLine(int argc, const char *const *argv, std::ostream &out, std::ostream &err);

// Whether a --test or --skip pattern names the test: the whole name or its
// group ("dma"), with * and ? as in file names.
bool patternMatches(const std::string &pattern, const std::string &name);

}  // namespace conformance
