// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConformanceProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// The whole suite takes under a minute; a run that does not end is killed
// after this and fails the test.
constexpr std::chrono::seconds RunBound{150};

}  // namespace

// The program is started through env, so both HUDAQ variables are set for the child alone and this
// process keeps its own environment. The json member stays null whenever no result file is read
// back.
ConformanceEnd runConformance(const ScratchDirectory &dir, const std::vector<std::string> &arguments,
                              const std::string &simConfig, const std::string &library)
{
    const std::filesystem::path json = dir / "results.json";
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "HUDAQ_LIBRARY=" + (library.empty() ? std::string(HUDAQ_SIM_LIBRARY) : library),
                                     "HUDAQ_SIM=" + simConfig, QUORVEL_CONFORMANCE_PROGRAM, "--log-dir",
                                     (dir / "log").string()};
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory mapped for a while (its quarantine),
    // which lifecycle.cycles would count as the library's growth.
    const char *sanitizer = std::getenv("ASAN_OPTIONS");
    // env takes assignments only before the program's name, hence position 1. The added option
    // stands last because a later sanitizer option overrides an earlier one, so it wins over an
    // inherited quarantine size.
    argv.insert(argv.begin() + 1, "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":quarantine_size_mb=0");
#endif
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A caller's own --json is left as given, and its file is not read back here.
    const bool wantJson = std::find(arguments.begin(), arguments.end(), "--json") == arguments.end() &&
                          std::find(arguments.begin(), arguments.end(), "--list") == arguments.end();
    if (wantJson) {
        argv.push_back("--json");
        argv.push_back(json.string());
    }
    const CommandEnd end = runCommand(argv, {}, RunBound);
    ConformanceEnd result{end.exitCode, end.output, {}};
    // A run may end before it writes results, as with no card; parsing a missing file would hide
    // its exit code and output.
    if (wantJson && std::filesystem::exists(json))
        result.json = nlohmann::json::parse(readTextFile(json));
    return result;
}

// The result refers into json, which must outlive it, so don't pass a temporary. A null json, or
// one without the name, gives an empty object.
const nlohmann::json &testIn(const nlohmann::json &json, const std::string &name)
{
    static const nlohmann::json none = nlohmann::json::object();
    if (json.contains("tests"))
        for (const nlohmann::json &test : json["tests"])
            if (test["name"] == name)
                return test;
    return none;
}

std::string statusOf(const nlohmann::json &json, const std::string &name)
{
    const nlohmann::json &test = testIn(json, name);
    // Indexing a const object needs the key to exist, so contains comes first.
    return test.contains("status") ? test["status"].get<std::string>() : "absent";
}
