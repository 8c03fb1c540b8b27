// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-conformance as a user runs it: the list, the selection, the
// statuses never shown as passes, the outputs that agree with each other,
// no card, bad usage, and a library that never returns from a wait.

#include "ConformanceProcess.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

std::vector<std::string> namesIn(const nlohmann::json &json)
{
    std::vector<std::string> names;
    for (const auto &test : json["tests"])
        names.push_back(test["name"]);
    return names;
}

// The JUnit report read back by an XML parser: "name|outcome|message" per case.
constexpr char ReadJunit[] = R"(
import sys, xml.etree.ElementTree as ET
suite = ET.parse(sys.argv[1]).getroot().find("testsuite")
print(suite.get("tests"), suite.get("failures"), suite.get("skipped"))
for case in suite.findall("testcase"):
    for kind in ("failure", "skipped"):
        element = case.find(kind)
        if element is not None:
            print(case.get("name"), kind, element.get("message"), sep="|")
)";

// The default card has no PRBS payload and its DMA buffer crosses no 4 GiB
// boundary: two tests NOT SUPPORTED, which JUnit shows skipped with the
// reason, and the totals in the text, the JSON and the JUnit agree.
TEST(ConformanceProgram, NotSupportedIsSkippedWithItsReasonAndTheTotalsAgree)
{
    const ScratchDirectory dir;
    const ConformanceEnd end = runConformance(dir, {"--junit", (dir / "run.xml").string()}, "");
    EXPECT_EQ(end.exitCode, 0) << end.output;
    EXPECT_EQ(statusOf(end.json, "dma.carry"), "not_supported");
    EXPECT_EQ(statusOf(end.json, "payload.prbs"), "not_supported");
    const auto &totals = end.json["totals"];
    EXPECT_EQ(totals["not_supported"], 2);
    EXPECT_EQ(totals["failed"], 0);
    EXPECT_EQ(totals["ok"].get<size_t>() + 2, end.json["tests"].size());
    const std::string line = "Totals: " + std::to_string(end.json["tests"].size()) + " tests, " +
                             std::to_string(totals["ok"].get<int>()) + " OK, 0 failed, 2 not supported, 0 not run";
    EXPECT_TRUE(contains(end.output, line)) << end.output;

    const CommandEnd xml = runCommand({PYTHON3_PROGRAM, "-c", ReadJunit, (dir / "run.xml").string()});
    EXPECT_EQ(xml.exitCode, 0) << xml.output;
    EXPECT_TRUE(contains(xml.output, std::to_string(end.json["tests"].size()) + " 0 2\n")) << xml.output;
    EXPECT_TRUE(contains(xml.output, "dma.carry|skipped|NOT SUPPORTED: the DMA buffer at bus address 0x280000000"))
        << xml.output;
    EXPECT_TRUE(contains(xml.output, "payload.prbs|skipped|NOT SUPPORTED: ")) << xml.output;
}

// A failure: the rule and what was seen, in the text and in JUnit; a test
// that depends on it is NOT RUN, named, and JUnit skips it.
TEST(ConformanceProgram, AFailureNamesItsRuleAndTheFiguresAndItsDependentsAreNotRun)
{
    const ScratchDirectory dir;
    const ConformanceEnd end =
        runConformance(dir, {"--test", "dma.fill", "--junit", (dir / "run.xml").string()}, "fault=dmahang");
    EXPECT_EQ(end.exitCode, 1) << end.output;
    EXPECT_TRUE(contains(end.output, "test dma.transfer: FAIL\n\trule: A transfer of a good descriptor completes "
                                     "within the program's budget of 1000 ms\n\tseen: the transfer of frame "))
        << end.output;
    EXPECT_TRUE(contains(end.output, "test dma.fill: NOT RUN (depends on dma.transfer, which failed)")) << end.output;
    const CommandEnd xml = runCommand({PYTHON3_PROGRAM, "-c", ReadJunit, (dir / "run.xml").string()});
    EXPECT_TRUE(contains(xml.output, "6 1 1\n")) << xml.output;
    EXPECT_TRUE(contains(xml.output, "dma.transfer|failure|A transfer of a good descriptor")) << xml.output;
    EXPECT_TRUE(contains(xml.output, "dma.fill|skipped|NOT RUN: depends on dma.transfer, which failed")) << xml.output;
}

// --test takes a test with what it depends on, in table order; --skip and
// --no-disruptive show what they left out as NOT RUN with the reason.
TEST(ConformanceProgram, SelectionRunsDependenciesAndSaysWhatItLeftOut)
{
    const ScratchDirectory dir;
    ConformanceEnd end = runConformance(dir, {"--test", "dma.fill"}, "");
    EXPECT_EQ(namesIn(end.json), (std::vector<std::string>{"library.open", "library.resources", "library.dmainfo",
                                                           "video.format", "dma.transfer", "dma.fill"}));
    EXPECT_EQ(end.exitCode, 0) << end.output;

    end = runConformance(dir, {"--test", "dma.*", "--skip", "dma.thousand", "--no-disruptive"}, "");
    EXPECT_EQ(end.exitCode, 0) << end.output;
    for (const char *name : {"dma.badtag", "dma.carry"}) {
        EXPECT_EQ(statusOf(end.json, name), "not_run");
        EXPECT_TRUE(contains(testIn(end.json, name)["text"], "--no-disruptive")) << name;
    }
    EXPECT_EQ(testIn(end.json, "dma.thousand")["text"], "skipped (--skip)");
    EXPECT_EQ(statusOf(end.json, "dma.guard"), "ok");
    EXPECT_EQ(end.json["totals"]["not_run"], 3);

    end = runConformance(dir, {"--test", "video", "--skip", "video.start"}, "");
    EXPECT_EQ(testIn(end.json, "video.stop")["text"], "depends on video.start, which was not run");
    EXPECT_EQ(statusOf(end.json, "video.format"), "ok");
}

TEST(ConformanceProgram, RepeatRunsEachTestThatOften)
{
    const ScratchDirectory dir;
    const ConformanceEnd end = runConformance(dir, {"--test", "library.badhandle", "--repeat", "3"}, "");
    EXPECT_EQ(testIn(end.json, "library.badhandle")["runs"], 3);
    EXPECT_EQ(testIn(end.json, "library.open")["runs"], 3);
    EXPECT_EQ(end.json["totals"]["tests"], 2);
}

// The list needs no card; the disruptive tests are marked.
TEST(ConformanceProgram, ListsEveryTestWithItsRule)
{
    const ScratchDirectory dir;
    const ConformanceEnd brief = runConformance(dir, {"--list"}, "", "/nonexistent/libhudaq.so");
    EXPECT_EQ(brief.exitCode, 0) << brief.output;
    EXPECT_TRUE(contains(brief.output, "library.waittimeout: HudaqWaitForIrq with no interrupt due returns 0")) << brief.output;
    EXPECT_TRUE(contains(brief.output, "dma.badtag [disruptive]: ")) << brief.output;
    EXPECT_TRUE(contains(brief.output, "dma.carry [disruptive]: ")) << brief.output;
    EXPECT_FALSE(contains(brief.output, "depends on")) << brief.output;
    const ConformanceEnd verbose = runConformance(dir, {"--list", "--verbose"}, "", "/nonexistent/libhudaq.so");
    EXPECT_TRUE(contains(verbose.output, "\tdepends on: dma.fill, dma.guard\n")) << verbose.output;
    EXPECT_EQ(std::count(verbose.output.begin(), verbose.output.end(), '\n'),
              3 * std::count(brief.output.begin(), brief.output.end(), '\n'));
}

struct NoCardCase {
    const char *name;
    const char *sim;
    const char *library;  // empty: the simulated card
    const char *reason;
};

class ConformanceNoCard : public testing::TestWithParam<NoCardCase> {};

TEST_P(ConformanceNoCard, EndsWithExitCodeThreeAndTheReason)
{
    const ScratchDirectory dir;
    const ConformanceEnd end = runConformance(dir, {}, GetParam().sim, GetParam().library);
    EXPECT_EQ(end.exitCode, 3) << end.output;
    EXPECT_TRUE(contains(end.output, "no card: HudaqOpenDevice gave 0")) << end.output;
    EXPECT_TRUE(contains(end.output, GetParam().reason)) << end.output;
    EXPECT_TRUE(end.json.is_null()) << "no result file without a run";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConformanceNoCard,
    testing::Values(NoCardCase{"nocard", "fault=nocard", "", "quorvel-conformance: no card"},
                    NoCardCase{"nolibrary", "", "/nonexistent/libhudaq.so", "Cannot load the HUDAQ library"}),
    [](const testing::TestParamInfo<NoCardCase> &info) { return std::string(info.param.name); });

struct UsageCase {
    const char *name;
    std::vector<std::string> arguments;
    const char *message;
};

class ConformanceUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(ConformanceUsage, EndsWithExitCodeTwo)
{
    const ScratchDirectory dir;
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string &a : arguments)
        a = std::regex_replace(a, std::regex("DIR"), dir.path().string());
    const ConformanceEnd end = runConformance(dir, arguments, "");
    EXPECT_EQ(end.exitCode, 2) << end.output;
    EXPECT_TRUE(contains(end.output, GetParam().message)) << end.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConformanceUsage,
    testing::Values(UsageCase{"unknown_test", {"--test", "dma.nosuch"}, "\"dma.nosuch\" names no test"},
                    UsageCase{"unknown_skip", {"--skip", "x*"}, "\"x*\" names no test"},
                    UsageCase{"repeat_zero", {"--repeat", "0"}, "--repeat"},
                    UsageCase{"repeat_above", {"--repeat", "1001"}, "--repeat"},
                    UsageCase{"json_directory", {"--json", "DIR"}, "is a directory"},
                    UsageCase{"same_file", {"--json", "DIR/a", "--junit", "DIR/a"}, "name the same file"}),
    [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });

// A library whose wait ignores its time-out: the test stuck in it fails by
// its bound, naming the call, and the tests after it are not run.
TEST(ConformanceProgram, AWaitThatNeverReturnsIsABoundedFailureNamingTheCall)
{
    const ScratchDirectory dir;
    const ConformanceEnd end = runConformance(dir, {"--test", "library.waittimeout", "--test", "library.nospurious"},
                                              "", HUDAQ_LYING_LIBRARY);
    EXPECT_EQ(end.exitCode, 1) << end.output;
    EXPECT_EQ(statusOf(end.json, "library.waittimeout"), "fail") << end.output;
    EXPECT_EQ(testIn(end.json, "library.waittimeout")["text"], "did not end within 10 s: stuck in HudaqWaitForIrq");
    EXPECT_EQ(testIn(end.json, "library.nospurious")["text"],
              "an earlier test did not end within 10 s: stuck in HudaqWaitForIrq");
    EXPECT_TRUE(contains(end.output, "Totals: 4 tests, 2 OK, 1 failed, 0 not supported, 1 not run")) << end.output;
}

}  // namespace
