// SPDX-License-Identifier: GPL-3.0-or-later
// How the check reads its command line (every option read back, the
// boundaries of durations and counts), maps a verdict to its exit code,
// fits its status line and writes the per-frame record's rows.

#include "CheckOptions.h"
#include "CheckReport.h"
#include "ExitCodes.h"
#include "FrameLog.h"
#include "StatusLine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// Tests the parts of the check that turn input into judgement and text, without a card or a
// window. Tables of cases feed the duration parser and the command line, the latter through parse,
// which builds an argument vector and captures the error text. The remaining tests fill plain
// structures by hand and compare the resulting thresholds, exit code, status line, JSON and record
// rows with exact values. Many inputs are chosen so that a swapped field, a lost digit or an
// overflow changes the result.
struct DurationCase {
    const char *text;
    // Empty when the text must be refused.
    std::optional<std::chrono::milliseconds> expected;
};

class Duration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(Duration, IsAWholePositiveNumberWithItsUnit)
{
    EXPECT_EQ(check::parseDuration(GetParam().text), GetParam().expected) << GetParam().text;
}

// The limits come in pairs: 168h is accepted and 169h refused, as are 10080m (168 * 60) and
// 10081m. 18446744073709551616 is 2^64, which would wrap to 0 in 64 bits. 99999999999999999 fits
// in 64 bits, but as hours it overflows once multiplied by 3600000 to give milliseconds, so the
// range has to be checked before the multiplication.
INSTANTIATE_TEST_SUITE_P(
    Texts, Duration,
    ::testing::Values(DurationCase{"60s", 60s}, DurationCase{"5m", 5min}, DurationCase{"2h", 2h},
                      DurationCase{"1s", 1s}, DurationCase{"0s", std::nullopt}, DurationCase{"0", std::nullopt},
                      DurationCase{"60", std::nullopt}, DurationCase{"s", std::nullopt},
                      DurationCase{"", std::nullopt}, DurationCase{"1.5m", std::nullopt},
                      DurationCase{"-5s", std::nullopt}, DurationCase{"5 s", std::nullopt},
                      DurationCase{"5ms", std::nullopt}, DurationCase{"5d", std::nullopt},
                      DurationCase{"99999999999999999h", std::nullopt}, DurationCase{"168h", 168h},
                      DurationCase{"169h", std::nullopt}, DurationCase{"10080m", 10080min},
                      DurationCase{"10081m", std::nullopt},
                      DurationCase{"18446744073709551616s", std::nullopt}));

// ---- every option read back after parsing ----

struct OptionCase {
    const char *name;
    // Without the program's name, which parse puts in front.
    std::vector<std::string> arguments;
    // A predicate instead of one expected value, so a case can also require that neighbouring
    // options kept their defaults.
    std::function<bool(const check::CheckOptions &)> holds;
};

// GoogleTest finds this overload by the argument's type and prints the name; it has no readable
// form of its own for the std::function member.
void PrintTo(const OptionCase &c, std::ostream *out) { *out << c.name; }

class Option : public ::testing::TestWithParam<OptionCase> {};

// Parses the arguments as the program would receive them. The regular output is dropped, and the
// error text is handed over only when the caller passes a string for it.
check::ParsedCommandLine parse(const std::vector<std::string> &arguments, std::string *errors = nullptr)
{
    // The vector holds pointers into the caller's strings, which stay valid for the length of this
    // call; the program's name takes index 0, where argv has it.
    std::vector<const char *> argv{"quorvel-check"};
    for (const std::string &a : arguments)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    check::ParsedCommandLine parsed = check::parseCommandLine(int(argv.size()), argv.data(), out, err);
    if (errors)
        *errors = err.str();
    return parsed;
}

TEST_P(Option, IsReadBackAsGiven)
{
    const check::ParsedCommandLine parsed = parse(GetParam().arguments);
    // Has to be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(parsed.options) << GetParam().name;
    EXPECT_TRUE(GetParam().holds(*parsed.options)) << GetParam().name;
}

using O = check::CheckOptions;

// The threshold cases also look at their neighbours: max_late sets 4 and requires maxFailures to
// remain 0, so an option wired to the wrong field fails. The frames case uses 2^64 - 1, the
// largest count that must still be accepted. Comparing doubles with == is exact here, because 30,
// 25 and 2.5 have exact binary forms.
INSTANTIATE_TEST_SUITE_P(
    Options, Option,
    ::testing::Values(
        OptionCase{"defaults", {}, [](const O &o) {
                       // The limits for late, failed and missed frames default to 0, while the
                       // rates and the latency limit default to unset, which is a different state
                       // from zero.
                       return o.duration == check::DefaultDuration && !o.frames && !o.timeout && !o.rate1 &&
                              !o.rate2 && o.maxLate == 0 && o.maxFailures == 0 && o.maxMissed == 0 &&
                              !o.maxLatencyMs && o.csvFile.empty() && o.jsonFile.empty() && o.frameLogFile.empty() &&
                              o.storeDirectory.empty() && !o.dualPixel && !o.quiet &&
                              o.logDirectory == check::DefaultLogDirectory;
                   }},
        OptionCase{"duration", {"--duration", "5m"}, [](const O &o) { return o.duration == 5min; }},
        OptionCase{"frames", {"--frames", "18446744073709551615"},
                   [](const O &o) { return o.frames == UINT64_MAX; }},
        OptionCase{"timeout", {"--frames", "10", "--timeout", "30s"},
                   [](const O &o) { return o.frames == 10u && o.timeout == 30s; }},
        OptionCase{"rate1", {"--rate1", "30"}, [](const O &o) { return o.rate1 == 30.0 && !o.rate2; }},
        OptionCase{"rate2", {"--rate1", "30", "--rate2", "25"},
                   [](const O &o) { return o.rate1 == 30.0 && o.rate2 == 25.0; }},
        OptionCase{"max_late", {"--max-late", "4"}, [](const O &o) { return o.maxLate == 4u && o.maxFailures == 0; }},
        OptionCase{"max_failures", {"--max-failures", "5"},
                   [](const O &o) { return o.maxFailures == 5u && o.maxLate == 0 && o.maxMissed == 0; }},
        OptionCase{"max_missed", {"--max-missed", "6"},
                   [](const O &o) { return o.maxMissed == 6u && o.maxFailures == 0; }},
        OptionCase{"max_latency", {"--max-latency", "2.5"}, [](const O &o) { return o.maxLatencyMs == 2.5; }},
        OptionCase{"store", {"--store", "frames"}, [](const O &o) { return o.storeDirectory == "frames"; }},
        OptionCase{"dual_pixel", {"--dual-pixel"}, [](const O &o) { return o.dualPixel; }},
        OptionCase{"csv", {"--csv", "a.csv"}, [](const O &o) { return o.csvFile == "a.csv" && o.jsonFile.empty(); }},
        OptionCase{"json", {"--json", "a.json"}, [](const O &o) { return o.jsonFile == "a.json" && o.csvFile.empty(); }},
        OptionCase{"frame_log", {"--frame-log", "f.csv"},
                   [](const O &o) { return o.frameLogFile == "f.csv" && o.csvFile.empty(); }},
        OptionCase{"quiet", {"--quiet"}, [](const O &o) { return o.quiet; }},
        OptionCase{"log_dir", {"--log-dir", "logs"}, [](const O &o) { return o.logDirectory == "logs"; }}),
    [](const ::testing::TestParamInfo<OptionCase> &info) { return std::string(info.param.name); });

struct RefusedCase {
    const char *name;
    std::vector<std::string> arguments;
    // A part of the error text that must appear, usually the option's name, so that the user
    // learns which argument was refused.
    const char *message;
};

void PrintTo(const RefusedCase &c, std::ostream *out) { *out << c.name; }

class RefusedOption : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOption, EndsWithUsageAndSaysWhich)
{
    std::string errors;
    const check::ParsedCommandLine parsed = parse(GetParam().arguments, &errors);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, check::ExitUsage);
    EXPECT_NE(errors.find(GetParam().message), std::string::npos) << errors;
}

// Each value lies just outside its range or cannot be represented. 2562048h is the first whole
// number of hours beyond a signed 64-bit count of nanoseconds: 2562048 * 3.6e12 is about
// 9.2233728e18, above the limit of about 9.2233720e18. The frames value is 2^64, one more than the
// largest accepted count. A timeout is refused unless a number of frames is given with it.
INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedOption,
    ::testing::Values(RefusedCase{"rate1_zero", {"--rate1", "0"}, "--rate1"},
                      RefusedCase{"rate2_zero", {"--rate2", "0"}, "--rate2"},
                      RefusedCase{"rate_beyond", {"--rate1", "1000.5"}, "at most 1000"},
                      RefusedCase{"duration_beyond_a_week", {"--duration", "169h"}, "--duration"},
                      RefusedCase{"duration_overflowing", {"--duration", "2562048h"}, "--duration"},
                      RefusedCase{"frames_overflowing", {"--frames", "18446744073709551616"}, "--frames"},
                      RefusedCase{"max_late_overflowing", {"--max-late", "99999999999999999999"}, "--max-late"},
                      RefusedCase{"max_missed_overflowing", {"--max-missed", "18446744073709551616"},
                                  "--max-missed"},
                      RefusedCase{"max_latency_zero", {"--max-latency", "0"}, "--max-latency"},
                      RefusedCase{"timeout_without_frames", {"--timeout", "10s"}, "--timeout"},
                      RefusedCase{"empty_frame_log", {"--frame-log", ""}, "--frame-log"}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

TEST(Thresholds, TakeEachOptionToItsOwnThreshold)
{
    // Six different values, so any two fields exchanged on the way show up. The options are copied
    // out of the temporary parse result, which ends with this statement.
    const check::CheckOptions o = *parse({"--max-late", "1", "--max-failures", "2", "--max-missed", "3",
                                          "--max-latency", "4", "--rate1", "5", "--rate2", "6"})
                                       .options;
    const Thresholds t = check::thresholdsOf(o);
    EXPECT_EQ(t.maxLate, 1u);
    EXPECT_EQ(t.maxFailures, 2u);
    EXPECT_EQ(t.maxMissed, 3u);
    EXPECT_EQ(t.maxLatencyMs, 4.0);
    // The rates move from two separate options into an array, so rate1 belongs at index 0 and
    // rate2 at index 1.
    EXPECT_EQ(t.rates[0], 5.0);
    EXPECT_EQ(t.rates[1], 6.0);
}

// ---- the exit code, from the verdict alone ----

TEST(ExitCode, FollowsTheRunsEndThenItsParts)
{
    Verdict v;
    EXPECT_EQ(check::exitCode(v), check::ExitPass);
    // The part carries a failure reason on purpose: the outcome decides, not the reason.
    v.parts.push_back({VerdictPart::Card, 0, Outcome::NotJudged, Reason::FailedFrames, 0, 0, {}});
    EXPECT_EQ(check::exitCode(v), check::ExitPass) << "not judged is no failure";
    v.parts.push_back({VerdictPart::Delivery, 0, Outcome::Fail, Reason::FramesMissed, 1, 0, {}});
    EXPECT_EQ(check::exitCode(v), check::ExitFail);
    // Without the failed part the verdict would pass again, so each code in the loop below can
    // only come from the way the run ended.
    v.parts.pop_back();
    for (const auto &[end, code] : {std::pair{RunEnd::GoalNotReached, check::ExitFail},
                                    std::pair{RunEnd::DeviceLibraryStuck, check::ExitFail},
                                    std::pair{RunEnd::Interrupted, check::ExitInterrupted},
                                    std::pair{RunEnd::NoCard, check::ExitNoCard}}) {
        v.ending.end = end;
        EXPECT_EQ(check::exitCode(v), code) << int(end);
    }
}

// ---- the status line ----

TEST(StatusLine, FitsTheTerminalAndPutsTheFailuresFirst)
{
    // The two nine-digit counts make the line wider than 80 columns, so that cutting it has an
    // effect. The failures must begin before column 80 to remain readable after the cut.
    check::Progress p;
    p.elapsed = 12s;
    p.total = 60s;
    p.fetched = 123456789;
    p.verified = 123456789;
    p.failures = 7;
    p.fps1 = 59.94;
    p.fps2 = 25;
    const std::string line = check::formatStatusLine(p);
    EXPECT_GT(line.size(), 80u) << "the case needs a line wider than the terminal";
    EXPECT_LT(line.find("failures 7"), 80u) << line;
    for (const unsigned columns : {80u, 40u, 1u}) {
        const std::string fitted = check::fitToWidth(line, columns);
        // Strictly less: 80 columns allow at most 79 characters, and a single column leaves an
        // empty string. The comparison after it requires the fitted text to be an unchanged
        // beginning of the line.
        EXPECT_LT(fitted.size(), columns) << columns;
        EXPECT_EQ(line.compare(0, fitted.size(), fitted), 0);
    }
    EXPECT_EQ(check::fitToWidth(line, 0), line) << "an unknown width cuts nothing";
    EXPECT_EQ(check::fitToWidth("short", 80), "short");
}

// ---- the JSON: every counter under its key, every part, the exit code ----

TEST(Json, HoldsEveryCounterUnderItsKeyAndTheVerdictsParts)
{
    check::CheckOutcome outcome;
    constexpr uint64_t Base = 1000;
    // Each counter gets a value of its own, counter 3 for instance 1003, so a count written under
    // another counter's key cannot match.
    for (int c = 0; c < RunCounterCount; ++c)
        outcome.snapshot.counts[size_t(c)] = Base + uint64_t(c);
    outcome.verdict = judge(outcome.snapshot, {}, {});
    // parse throws on malformed text, so the test also fails when the output is not valid JSON.
    const nlohmann::json document = nlohmann::json::parse(check::jsonText(outcome, check::CheckOptions{}));
    EXPECT_EQ(document["schema_version"], check::JsonSchemaVersion);
    for (const CounterRow &row : CounterTable)
        EXPECT_EQ(document["frames"][row.key], Base + uint64_t(row.counter)) << row.key;
    ASSERT_EQ(document["parts"].size(), outcome.verdict.parts.size());
    EXPECT_EQ(document["verdict"], "fail");
    // Compared with the function's own result, so the document and the process cannot report
    // different codes.
    EXPECT_EQ(document["exit_code"], check::exitCode(outcome.verdict));
    EXPECT_EQ(document["reasons"].size(), check::failureReasons(outcome).size());
}

// ---- the per-frame record's rows ----

TEST(FrameLog, ARowHoldsEveryColumnOfTheHeader)
{
    FrameRecord row;
    row.index = 4;
    row.frameId = 0x1234;
    row.hostNs = 1500000;
    row.hostIntervalNs = 33000000;
    row.stamped = true;
    row.cardMs = 140;
    row.cardIntervalMs = 33;
    row.transferNs = 250000;
    row.outcome = FrameOutcome::Verified;
    // The identifier 0x1234 is written in decimal as 4660. Nanoseconds are written as milliseconds
    // with three decimals: 1500000 becomes 1.500, 33000000 becomes 33.000 and 250000 becomes
    // 0.250. The card's times are already in milliseconds and stay whole numbers.
    EXPECT_EQ(check::frameLogRow(row), "4,1,4660,1.500,33.000,140,33,0.250,verified\n");
    // cardMs and cardIntervalMs still hold 140 and 33, yet their columns must become empty,
    // because the flag decides whether they count. The -1 in the two host values means no value
    // and also gives an empty column instead of a negative number.
    row.stamped = false;
    row.hostIntervalNs = -1;
    row.transferNs = -1;
    row.outcome = FrameOutcome::Repeat;
    EXPECT_EQ(check::frameLogRow(row), "4,1,4660,1.500,,,,,repeat\n");
    const std::string header = check::frameLogHeader();
    // Eight commas separate nine columns, as in both rows above; the empty columns keep their
    // commas, so the fields stay aligned with the header.
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 8);
}

}  // namespace
