// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckOptions.h"

#include "ExitCodes.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <ostream>

namespace check {

namespace {

constexpr char ProgramName[] = "quorvel-check";
// Above this a rate is no frame grabber's.
constexpr double MaxRate = 1000.0;

struct DurationUnit {
    char suffix;
    std::chrono::milliseconds length;
};
constexpr DurationUnit DurationUnits[] = {
    {'s', std::chrono::seconds{1}},
    {'m', std::chrono::minutes{1}},
    {'h', std::chrono::hours{1}},
};

std::string describeDuration(const std::string &text)
{
    return parseDuration(text) ? std::string()
                               : "takes a whole positive number with s, m or h, "
                                 "such as 60s, 5m or 2h, not \"" + text + "\"";
}

// An empty name would quietly mean "none" for the result files.
const CLI::Validator NonEmpty([](const std::string &text) { return text.empty() ? "must not be empty" : ""; },
                              "");

bool isWholeNumber(const std::string &text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Digits only: the conversion to an unsigned count would take "-1" as its
// largest value.
const CLI::Validator Count(
    [](const std::string &text) {
        return isWholeNumber(text) && text.find_first_not_of('0') != std::string::npos
                   ? std::string()
                   : "takes a whole number above 0, not \"" + text + "\"";
    },
    "");
const CLI::Validator Threshold(
    [](const std::string &text) {
        return isWholeNumber(text) ? std::string() : "takes a whole number, not \"" + text + "\"";
    },
    "");

const CLI::Validator Rate(
    [](const std::string &text) {
        char *end = nullptr;
        const double rate = std::strtod(text.c_str(), &end);
        return !text.empty() && *end == '\0' && rate > 0 && rate <= MaxRate
                   ? std::string()
                   : "takes frames per second above 0, at most 1000, not \"" + text + "\"";
    },
    "");

}  // namespace

std::optional<std::chrono::milliseconds> parseDuration(const std::string &text)
{
    if (text.size() < 2)
        return std::nullopt;
    const char suffix = text.back();
    for (const DurationUnit &unit : DurationUnits) {
        if (unit.suffix != suffix)
            continue;
        uint64_t count = 0;
        const char *first = text.data();
        const char *last = first + text.size() - 1;
        const auto [end, error] = std::from_chars(first, last, count);
        const auto limit = static_cast<uint64_t>(std::numeric_limits<std::chrono::milliseconds::rep>::max() /
                                                 unit.length.count());
        if (error != std::errc() || end != last || count == 0 || count > limit)
            return std::nullopt;
        return unit.length * static_cast<std::chrono::milliseconds::rep>(count);
    }
    return std::nullopt;
}

ParsedCommandLine parseCommandLine(int argc, const char *const *argv, std::ostream &out,
                                   std::ostream &err)
{
    CheckOptions options;
    std::string duration;
    uint64_t frames = 0;
    double rate1 = 0;
    double rate2 = 0;

    CLI::App app{"Runs the Pelvar card unattended and gives a verdict: exit code 0 pass, "
                 "1 fail, 2 bad usage, 3 no card or no device library.",
                 ProgramName};
    app.set_version_flag("--version", std::string(ProgramName) + " " + QUORVEL_VERSION);
    auto *durationOption =
        app.add_option("--duration", duration, "How long to run: 60s, 5m, 2h (default 10s)")
            ->type_name("TIME")
            ->check(CLI::Validator(describeDuration, ""));
    auto *framesOption = app.add_option("--frames", frames, "Run until N frames were fetched")
                             ->type_name("N")
                             ->check(Count);
    durationOption->excludes(framesOption);
    auto *rate1Option = app.add_option("--rate1", rate1, "Expected frames per second of channel 1, within 2 %")
                            ->type_name("R")
                            ->check(Rate);
    auto *rate2Option = app.add_option("--rate2", rate2, "Expected frames per second of channel 2, within 2 %")
                            ->type_name("R")
                            ->check(Rate);
    app.add_option("--max-late", options.maxLate, "Late interrupt intervals that still pass (default 0)")
        ->type_name("N")
        ->check(Threshold);
    app.add_option("--max-failures", options.maxFailures, "Frame failures that still pass (default 0)")
        ->type_name("N")
        ->check(Threshold);
    app.add_option("--store", options.storeDirectory, "Store every fetched frame as a BMP file in DIR")
        ->type_name("DIR")
        ->check(NonEmpty);
    app.add_flag("--dual-pixel", options.dualPixel, "Run the card in dual-pixel mode");
    app.add_option("--csv", options.csvFile, "Write one row of counts a second to FILE")
        ->type_name("FILE")
        ->check(NonEmpty);
    app.add_option("--json", options.jsonFile, "Write the whole summary as JSON to FILE")
        ->type_name("FILE")
        ->check(NonEmpty);
    app.add_flag("--quiet", options.quiet, "No status line while running");
    app.add_option("--log-dir", options.logDirectory, "Directory of the log files (default log)")
        ->type_name("DIR")
        ->check(NonEmpty);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        const int code = app.exit(error, out, err);
        return {std::nullopt, code == 0 ? ExitPass : ExitUsage};
    }

    if (durationOption->count() != 0)
        options.duration = *parseDuration(duration);
    if (framesOption->count() != 0)
        options.frames = frames;
    if (rate1Option->count() != 0)
        options.rate1 = rate1;
    if (rate2Option->count() != 0)
        options.rate2 = rate2;
    return {options, ExitPass};
}

}  // namespace check
