// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-check reporting to a lab, as processes on the simulated card
// against the real servers: the metrics file while it is rewritten and as
// promtool reads it, node_exporter serving it, a Pushgateway receiving the
// push and Prometheus answering for the verdict from it, a Pushgateway down
// or silent, and the JUnit report read by an XML parser.

#include "CheckProcess.h"
#include "LabServers.h"
#include "Pushgateway.h"
#include "RunContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Frames far enough apart that a loaded machine does not run two into one
// interrupt; late intervals are the timing tests' business, not these.
constexpr char CalmCard[] = "rate1=10,rate2=5";
const std::vector<std::string> CalmRun = {"--max-late", "1000", "--max-missed", "1000"};
constexpr auto RunBound = 120s;
constexpr auto PollInterval = 100ms;
// Between reads of a file being rewritten: hundreds of reads a run.
constexpr auto ReadPause = 5ms;

std::vector<std::string> calmRun(std::vector<std::string> arguments)
{
    arguments.insert(arguments.end(), CalmRun.begin(), CalmRun.end());
    return arguments;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Polls until answer gives a non-empty text, at most ServerStartBound.
std::string pollFor(const std::function<std::string()> &answer)
{
    const auto deadline = std::chrono::steady_clock::now() + ServerStartBound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::string text = answer(); !text.empty())
            return text;
        std::this_thread::sleep_for(PollInterval);
    }
    return {};
}

TEST(CheckLab, MetricsFileIsAlwaysWholeWhileRewrittenAndPassesPromtoolAtTheEnd)
{
    const ScratchDirectory dir;
    CheckProcess check(dir, calmRun({"--duration", "4s", "--metrics", "bench.prom", "--metrics-interval", "1s",
                                     "--label", "bench=b12"}),
                       CalmCard);
    // Every text seen ends with the last family of a running or an ended
    // run; a part of one would not.
    int seen = 0;
    int running = 0;
    std::string broken;
    for (bool more = true; more;) {
        // The last look comes after the end.
        more = check.running();
        const std::string text = readTextFile(dir / "bench.prom");
        if (!text.empty()) {
            ++seen;
            const bool whole = text.starts_with("# HELP quorvel_check_info") && text.ends_with("\n") &&
                               contains(text, "quorvel_check_frames_per_second{channel=\"2\",bench=\"b12\"}");
            if (!whole && broken.empty())
                broken = text;
            // Renewed during the run: running, with interrupts counted.
            running += contains(text, "quorvel_check_running{bench=\"b12\"} 1\n") &&
                       !contains(text, "quorvel_check_interrupts_total{channel=\"1\",bench=\"b12\"} 0\n");
        }
        std::this_thread::sleep_for(ReadPause);
    }
    const CheckEnd end = check.wait(RunBound);
    EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
    EXPECT_GT(seen, 0);
    EXPECT_GT(running, 0) << "the file is written during the run";
    EXPECT_EQ(broken, "") << "a text read was not whole";

    const std::string final = readTextFile(dir / "bench.prom");
    EXPECT_TRUE(contains(final, "quorvel_check_running{bench=\"b12\"} 0\n")) << final;
    EXPECT_TRUE(contains(final, "quorvel_check_passed{bench=\"b12\"} 1\n")) << final;
    EXPECT_TRUE(contains(final, "quorvel_check_verdict{part=\"card\",bench=\"b12\"} 1\n")) << final;
    const CommandEnd promtool = runCommand({PROMTOOL_PROGRAM, "check", "metrics"}, dir / "bench.prom");
    EXPECT_EQ(promtool.exitCode, 0) << promtool.output << final;
    EXPECT_EQ(promtool.output, "") << final;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"bench.prom", "log", "stderr.txt", "stdout.txt"}));
}

TEST(CheckLab, NodeExporterServesTheRunsTextfile)
{
    const ScratchDirectory dir;
    const NodeExporterServer nodeExporter(dir);
    const auto textfile = NodeExporterServer::textfileDirectory(dir) / "bench.prom";
    const CheckEnd end = CheckProcess(dir, calmRun({"--duration", "2s", "--metrics", textfile.string()}), CalmCard)
                             .wait(RunBound);
    EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
    const check::HttpResponse metrics = httpGet(nodeExporter.url() + "/metrics");
    ASSERT_TRUE(metrics.ok()) << metrics.problem();
    EXPECT_TRUE(contains(metrics.body, "\nquorvel_check_passed 1\n")) << metrics.body;
    EXPECT_TRUE(contains(metrics.body, "\nnode_textfile_scrape_error 0\n")) << metrics.body;
}

TEST(CheckLab, PushgatewayReceivesTheRunAndPrometheusAnswersForTheVerdict)
{
    const ScratchDirectory dir;
    const PushgatewayServer pushgateway(dir);
    const PrometheusServer prometheus(dir, pushgateway.address());
    const CheckEnd end = CheckProcess(dir,
                                      calmRun({"--duration", "3s", "--push", pushgateway.url(), "--label",
                                               "bench=b12", "--metrics-interval", "1s", "--json", "run.json"}),
                                      CalmCard)
                             .wait(RunBound);
    EXPECT_EQ(end.exitCode, 0) << end.out << end.err;

    const check::HttpResponse metrics = httpGet(pushgateway.url() + "/metrics");
    ASSERT_TRUE(metrics.ok()) << metrics.problem();
    const std::string grouping = "bench=\"b12\",instance=\"" + check::hostName() + "\",job=\"quorvel_check\"";
    EXPECT_TRUE(contains(metrics.body, "quorvel_check_passed{" + grouping + "} 1\n")) << metrics.body;
    EXPECT_TRUE(contains(metrics.body, "quorvel_check_running{" + grouping + "} 0\n")) << metrics.body;

    const json result = json::parse(readTextFile(dir / "run.json"));
    EXPECT_EQ(result["push"]["failures"], 0) << result["push"];
    EXPECT_GE(result["push"]["pushes"], 1) << result["push"];

    // Prometheus has scraped the Pushgateway once it knows the series.
    const std::string answer = pollFor([&] {
        const check::HttpResponse r = httpGet(prometheus.url() + "/api/v1/query?query=quorvel_check_passed%7Bbench%3D%22b12%22%7D");
        if (!r.ok())
            return std::string();
        const json body = json::parse(r.body, nullptr, false);
        return body.is_object() && !body["data"]["result"].empty() ? r.body : std::string();
    });
    ASSERT_FALSE(answer.empty()) << "Prometheus never answered for the verdict\n" << prometheus.log();
    const json result0 = json::parse(answer)["data"]["result"][0];
    EXPECT_EQ(result0["metric"]["job"], "quorvel_check") << answer;
    EXPECT_EQ(result0["value"][1], "1") << answer;
}

TEST(CheckLab, APushgatewayDownOrSilentChangesNeitherVerdictNorExitCode)
{
    const SilentListener silent;
    const std::string down = "http://127.0.0.1:" + std::to_string(freePort());
    for (const std::string &url : {down, silent.url()}) {
        SCOPED_TRACE(url);
        const ScratchDirectory dir;
        CheckProcess check(dir, calmRun({"--duration", "2s", "--push", url, "--metrics-interval", "1s", "--json",
                                         "run.json"}),
                           CalmCard);
        // Not delayed beyond the push's time-out: the bound is the run,
        // one time-out and a margin for a loaded machine's start.
        const CheckEnd end = check.wait(std::chrono::duration_cast<std::chrono::seconds>(2s + check::PushTimeout + 30s));
        EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
        EXPECT_TRUE(contains(end.out, "quorvel-check: PASS")) << end.out;
        EXPECT_TRUE(contains(end.out, "Pushgateway:")) << end.out;
        const std::string log = readTextFile(dir / "log" / "Quorvel_check00.log");
        // A level 3 (W) line.
        const std::size_t line = log.find("  Cannot push the metrics to " + url + "/metrics/job/quorvel_check/");
        ASSERT_NE(line, std::string::npos) << log;
        EXPECT_EQ(log.substr(log.rfind('\n', line) + 1, 2), "W ") << log;
        const json result = json::parse(readTextFile(dir / "run.json"));
        EXPECT_EQ(result["verdict"], "pass");
        EXPECT_GE(result["push"]["failures"], 1) << result["push"];
    }
}

TEST(CheckLab, ARunThatDidNotReachItsGoalIsNoPassThoughEveryPartPassed)
{
    const ScratchDirectory dir;
    // Ten frames a second cannot make 1000 frames in 2 s.
    const CheckEnd end = CheckProcess(dir,
                                      calmRun({"--frames", "1000", "--timeout", "2s", "--metrics", "bench.prom",
                                               "--junit", "run.xml"}),
                                      CalmCard)
                             .wait(RunBound);
    EXPECT_EQ(end.exitCode, 1) << end.out << end.err;
    const std::string metrics = readTextFile(dir / "bench.prom");
    EXPECT_TRUE(contains(metrics, "\nquorvel_check_verdict{part=\"card\"} 1\n")) << metrics;
    EXPECT_TRUE(contains(metrics, "\nquorvel_check_passed 0\n")) << metrics;
    const std::string junit = readTextFile(dir / "run.xml");
    EXPECT_TRUE(contains(junit, "<testcase name=\"run\" classname=\"quorvel-check.run\"")) << junit;
    EXPECT_TRUE(contains(junit, "<failure message=\"goal not reached: ")) << junit;
}

TEST(CheckLab, LabFilesFollowTheResultFileRules)
{
    for (const char *option : {"--metrics", "--junit"}) {
        SCOPED_TRACE(option);
        const ScratchDirectory dir;
        std::filesystem::create_directory(dir / "taken");
        const CheckEnd end = CheckProcess(dir, {option, "taken"}, CalmCard).wait(RunBound);
        EXPECT_EQ(end.exitCode, 2) << end.out << end.err;
        EXPECT_TRUE(contains(end.err, std::string(option) + ": \"taken\" is a directory")) << end.err;
    }
}

// The parser's view: each case's name, and a failure's message and text.
constexpr char ReadCases[] = R"(
import sys, xml.etree.ElementTree as ET
suite = ET.parse(sys.argv[1]).getroot().find("testsuite")
print(suite.get("tests"), suite.get("failures"), suite.get("hostname") != "")
for case in suite.findall("testcase"):
    failure = case.find("failure")
    print(case.get("name"), "|", failure.get("message") if failure is not None else "-",
          "|", failure.text if failure is not None else "-")
)";

TEST(CheckLab, JunitReportNamesEveryPartAndAFailedPartsReason)
{
    const ScratchDirectory dir;
    // Channel 1 runs at 10 frames per second, not 20: its rate fails.
    const CheckEnd end =
        CheckProcess(dir, calmRun({"--duration", "2s", "--rate1", "20", "--junit", "run.xml"}), CalmCard)
            .wait(RunBound);
    EXPECT_EQ(end.exitCode, 1) << end.out << end.err;
    const CommandEnd parsed = runCommand({PYTHON3_PROGRAM, "-c", ReadCases, (dir / "run.xml").string()});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
    const std::string &cases = parsed.output;
    EXPECT_TRUE(cases.starts_with("8 1 True\n")) << cases;
    for (const char *name : {"run |", "card |", "delivery |", "timing channel 1 |", "timing channel 2 |",
                             "latency |", "rates channel 2 |"})
        EXPECT_TRUE(contains(cases, std::string("\n") + name + " - | -\n")) << name << "\n" << cases;
    // The reason as the message, the figures as the text.
    EXPECT_TRUE(contains(cases, "\nrates channel 1 | rates channel 1: FAIL, ")) << cases;
    EXPECT_TRUE(contains(cases, "expected 20.00 fps (within 2 %, from the card's clock, host ")) << cases;
    EXPECT_TRUE(contains(cases, " fps) | rates channel 1: FAIL, ")) << cases;
}

// %HH back to the byte.
std::string percentDecoded(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct BytesCase {
    const char *name;
    const char *where;  // the place in the JSON, as a JSON pointer
};

void PrintTo(const BytesCase &c, std::ostream *out) { *out << c.name; }

class CheckOutsideBytes : public ::testing::TestWithParam<BytesCase> {};

// A string from outside that is not UTF-8 (a file or folder name, the
// device library's path, HUDAQ_SIM) leaves every output valid for its
// format: the JSON parses and keeps the bytes (percent-encoded, listed),
// promtool takes the metrics, Jenkins' schema the JUnit report.
TEST_P(CheckOutsideBytes, LeaveEveryOutputValidAndTheJsonLossless)
{
    const BytesCase &c = GetParam();
    const ScratchDirectory dir;
    const std::string odd = "odd\xFF\xC3(%41";
    const std::string where = c.where;
    std::vector<std::string> arguments = {"--duration", "1s", "--json", "run.json", "--junit", "run.xml",
                                          "--metrics", "run.prom"};
    std::string sim = CalmCard;
    std::string library;
    std::string expected = odd;
    if (where == "/options/csv") {
        arguments.insert(arguments.end(), {"--csv", odd});
    } else if (where == "/options/store") {
        arguments.insert(arguments.end(), {"--store", odd});
    } else if (where == "/options/log_dir") {
        arguments.insert(arguments.end(), {"--log-dir", odd});
    } else if (where == "/context/device_library") {
        library = (dir / odd).string();
        std::filesystem::copy_file(HUDAQ_SIM_LIBRARY, library);
        expected = library;
    } else {
        sim += "," + odd;
        expected = sim;
    }
    CheckProcess process(dir, calmRun(arguments), sim, library);
    const CheckEnd end = process.wait(RunBound);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_NE(end.exitCode, 2) << end.err;
    const json result = json::parse(readTextFile(dir / "run.json"));
    ASSERT_TRUE(result.contains("percent_encoded")) << result.dump(2);
    EXPECT_NE(std::find(result["percent_encoded"].begin(), result["percent_encoded"].end(), where),
              result["percent_encoded"].end())
        << result["percent_encoded"];
    EXPECT_EQ(percentDecoded(result[json::json_pointer(where)].get<std::string>()), expected);
    EXPECT_EQ(result["exit_code"], end.exitCode);
    const CommandEnd promtool = runCommand({PROMTOOL_PROGRAM, "check", "metrics"}, dir / "run.prom");
    EXPECT_EQ(promtool.exitCode, 0) << promtool.output;
    const CommandEnd xmllint =
        runCommand({XMLLINT_PROGRAM, "--noout", "--schema", JUNIT_SCHEMA, (dir / "run.xml").string()});
    EXPECT_EQ(xmllint.exitCode, 0) << xmllint.output;
}

INSTANTIATE_TEST_SUITE_P(Strings, CheckOutsideBytes,
                         ::testing::Values(BytesCase{"csv", "/options/csv"}, BytesCase{"store", "/options/store"},
                                           BytesCase{"log_dir", "/options/log_dir"},
                                           BytesCase{"device_library", "/context/device_library"},
                                           BytesCase{"hudaq_sim", "/context/hudaq_sim"}),
                         [](const ::testing::TestParamInfo<BytesCase> &info) { return std::string(info.param.name); });

}  // namespace
