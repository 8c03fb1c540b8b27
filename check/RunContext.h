// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where and when a run happened, for its JSON: start time in UTC, host,
// device library, the simulated card's settings, the machine's load.
// The system calls are per platform: RunContextPosix.cpp, RunContextWin32.cpp.

#include <array>
#include <optional>
#include <string>

namespace check {

using LoadAverage = std::optional<std::array<double, 3>>;

struct RunContext {
    std::string startUtc;  // ISO 8601, "2026-12-16T18:57:03Z"
    std::string hostName;
    std::string deviceLibrary;
    std::optional<std::string> hudaqSim;  // the HUDAQ_SIM environment variable
    LoadAverage loadAtStart;
    LoadAverage loadAtEnd;
};

// The context at the start of a run; loadAtEnd is filled by the caller.
RunContext runContextAtStart();
// The 1, 5 and 15 minute load averages; none where the system has none.
LoadAverage loadAverage();

// The platform's side.
std::string hostName();

}  // namespace check
