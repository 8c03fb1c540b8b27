// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quorvel-conformance run as a process on the simulated card, with its JSON
// read back.

#include "CheckProcess.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct ConformanceEnd {
    int exitCode = -1;
    std::string output;   // standard output and error
    nlohmann::json json;  // the --json file, when it was asked for and written
};

// The simulated card with its PRBS payload and a DMA buffer across a 4 GiB
// boundary: every test of the suite can run on it (tests/conformance's
// CMakeLists.txt sets it).
inline constexpr char FullCard[] = QUORVEL_FULL_CARD;

// Runs quorvel-conformance in dir with arguments (and --json, --log-dir in
// dir), HUDAQ_SIM=simConfig and HUDAQ_LIBRARY=library (the simulated card
// when empty).
ConformanceEnd runConformance(const ScratchDirectory &dir, const std::vector<std::string> &arguments,
                              const std::string &simConfig, const std::string &library = {});

// The status of the named test in the JSON ("ok", "fail", ...), or "absent".
std::string statusOf(const nlohmann::json &json, const std::string &name);
const nlohmann::json &testIn(const nlohmann::json &json, const std::string &name);
