// SPDX-License-Identifier: GPL-3.0-or-later
// The verdict a script acts on, from quorvel-check as a process on the
// simulated card: runs that used to pass, hang or contradict themselves
// fail, end or say why; a stopped run is never a pass; a clean run on a
// busy machine passes; the per-frame record matches the JSON and marks
// every frame the card fails with how it failed; a result file
// that cannot be committed fails the run in every output alike.

#include "CheckProcess.h"
#include "LabServers.h"
#include "RunCounters.h"
#include "SmallFileSystem.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr auto RunTimeout = 120s;
constexpr auto LogTimeout = 60s;
// Frames far enough apart that a loaded machine does not run two into one
// interrupt.
constexpr char CalmCard[] = "rate1=10,rate2=5";

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

json readJson(const std::filesystem::path &path) { return json::parse(readTextFile(path)); }

struct IssueCase {
    const char *name;
    const char *sim;
    std::vector<std::string> arguments;
    int exitCode;
    const char *said;  // on standard output, or for exit 2 on standard error
};

void PrintTo(const IssueCase &c, std::ostream *out) { *out << c.name; }

class CheckIssue : public ::testing::TestWithParam<IssueCase> {};

TEST_P(CheckIssue, EndsWithItsCodeAndSaysWhyWithoutContradiction)
{
    const IssueCase &c = GetParam();
    ScratchDirectory dir;
    std::filesystem::create_symlink("/dev/null", dir / "null-link");
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--quiet");
    const CheckEnd end = runCheckProcess(dir, arguments, c.sim);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, c.exitCode) << end.out << end.err;
    EXPECT_TRUE(contains(c.exitCode == 2 ? end.err : end.out, c.said)) << end.out << end.err;
    if (c.exitCode != 0) {
        EXPECT_FALSE(contains(end.out, "quorvel-check: PASS")) << "the verdict never contradicts its parts: " << end.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Issues, CheckIssue,
    ::testing::Values(
        // Transfers slower than the frames: frames never fetched fail delivery.
        IssueCase{"unfetched_frames_fail", "bandwidth=20", {"--duration", "3s"}, 1,
                  "delivery: FAIL, frames never fetched "},
        // Runs by frames end by their time bound.
        IssueCase{"dmahang_ends", "fault=dmahang", {"--frames", "10", "--timeout", "3s"}, 1,
                  "goal not reached: 0 of 10 frames in 3.000 s"},
        IssueCase{"dmainfo_ends", "fault=dmainfo", {"--frames", "10", "--timeout", "3s"}, 1,
                  "goal not reached: 0 of 10 frames"},
        IssueCase{"wrongid_ends", "fault=wrongid", {"--frames", "10", "--timeout", "3s"}, 1,
                  "goal not reached: 0 of 10 frames"},
        IssueCase{"no_frames_ends", "rate1=0", {"--frames", "10", "--timeout", "3s"}, 1,
                  "goal not reached: 0 of 10 frames"},
        // Each frame a stuck identifier held back is a failed frame.
        IssueCase{"stuck_frames_counted", "fault=stuckid", {"--duration", "3s", "--max-failures", "1", "--max-late", "5"},
                  1, "card: FAIL, failed frames "},
        // A special file is refused before the card is opened (no card would be exit 3).
        IssueCase{"link_to_a_device_refused", "fault=nocard", {"--csv", "null-link"}, 2,
                  "--csv: \"null-link\" is a link to a character device, not a regular file"},
        IssueCase{"device_refused", "fault=nocard", {"--frame-log", "/dev/null"}, 2, "is a character device"},
        // The missing resources are named in the verdict.
        IssueCase{"noresources_named", "fault=noresources", {"--duration", "2s"}, 1, "(no resources "}),
    [](const ::testing::TestParamInfo<IssueCase> &info) { return std::string(info.param.name); });

TEST(CheckEnds, ARunByFramesOnAHungTransferEndsByItsDefaultBound)
{
    ScratchDirectory dir;
    const CheckEnd end = runCheckProcess(dir, {"--frames", "10", "--json", "run.json", "--quiet"}, "fault=dmahang");
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 1) << end.out;
    EXPECT_TRUE(contains(end.out, "quorvel-check: FAIL, ")) << end.out;
    EXPECT_TRUE(contains(end.out, "goal not reached: 0 of 10 frames in ")) << end.out;
    const json result = readJson(dir / "run.json");
    EXPECT_EQ(result["run_end"]["kind"], "goal_not_reached");
    EXPECT_EQ(result["exit_code"], 1);
}

struct SignalCase {
    const char *name;
    int number;
};

void PrintTo(const SignalCase &c, std::ostream *out) { *out << c.name; }

class CheckStopSignal : public ::testing::TestWithParam<SignalCase> {};

// Each stop signal ends a run as SIGTERM does: exit 4, the verdict so far
// in every output, nothing temporary left.
TEST_P(CheckStopSignal, BeforeTheGoalIsExitFourWithTheVerdictSoFarInEveryOutput)
{
    ScratchDirectory dir;
    CheckProcess process(dir,
                         {"--frames", "100000", "--json", "run.json", "--junit", "run.xml", "--metrics", "run.prom",
                          "--csv", "run.csv", "--frame-log", "frames.csv", "--quiet"},
                         CalmCard);
    ASSERT_TRUE(process.waitForLog("Loading frame #", LogTimeout));
    process.signal(GetParam().number);
    const CheckEnd end = process.wait(RunTimeout);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 4) << end.out;
    EXPECT_TRUE(contains(end.out, "quorvel-check: INTERRUPTED, ")) << end.out;
    EXPECT_TRUE(contains(end.out, "card: PASS")) << "the parts so far: " << end.out;
    const json result = readJson(dir / "run.json");
    EXPECT_EQ(result["verdict"], "interrupted");
    EXPECT_EQ(result["exit_code"], 4);
    EXPECT_FALSE(result["parts"].empty());
    const std::string junit = readTextFile(dir / "run.xml");
    EXPECT_TRUE(contains(junit, "stopped by a signal")) << junit;
    const std::string metrics = readTextFile(dir / "run.prom");
    EXPECT_TRUE(contains(metrics, "\nquorvel_check_passed 0\n")) << metrics;
    EXPECT_TRUE(contains(metrics, "\nquorvel_check_running 0\n")) << metrics;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"frames.csv", "log", "run.csv", "run.json", "run.prom",
                                                        "run.xml", "stderr.txt", "stdout.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, CheckStopSignal,
                         ::testing::Values(SignalCase{"sigterm", SIGTERM}, SignalCase{"sigint", SIGINT},
                                           SignalCase{"sighup", SIGHUP}, SignalCase{"sigquit", SIGQUIT},
                                           SignalCase{"sigpipe", SIGPIPE}),
                         [](const ::testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

struct UsageCase {
    const char *name;
    std::vector<std::string> arguments;
    const char *said;  // on standard error
};

void PrintTo(const UsageCase &c, std::ostream *out) { *out << c.name; }

class CheckUsageError : public ::testing::TestWithParam<UsageCase> {};

// A run refused writes nothing at all: no log, no store folder, no
// metrics, no temporary file, whichever rule refused it.
TEST_P(CheckUsageError, WritesNothingAtAll)
{
    const UsageCase &c = GetParam();
    ScratchDirectory dir;
    std::filesystem::create_directory(dir / "taken");
    std::vector<std::string> arguments = {"--log-dir", "logs", "--store", "frames", "--metrics", "run.prom",
                                          "--json", "run.json", "--quiet"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CheckEnd end = runCheckProcess(dir, arguments, CalmCard);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 2) << end.out << end.err;
    EXPECT_TRUE(contains(end.err, c.said)) << end.err;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"stderr.txt", "stdout.txt", "taken"}));
}

INSTANTIATE_TEST_SUITE_P(
    Usage, CheckUsageError,
    ::testing::Values(UsageCase{"bad_value", {"--frames", "0"}, "--frames"},
                      UsageCase{"result_is_a_directory", {"--csv", "taken"}, "\"taken\" is a directory"},
                      UsageCase{"two_outputs_one_file", {"--junit", "run.json"}, "name the same file"},
                      UsageCase{"report_is_a_directory", {"--report", "taken"},
                                "--report: \"taken\" is a directory"},
                      UsageCase{"result_is_the_log", {"--csv", "logs/Quorvel_check00.log"},
                                "--csv and the log name the same file"},
                      UsageCase{"result_in_a_missing_folder", {"--junit", "none/run.xml"},
                                "--junit: cannot write \"none/run.xml\""}),
    [](const ::testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });

// A result name that is a link keeps its link: the file it leads to takes
// the result.
TEST(CheckResultLinks, ALinkIsNeverReplacedByTheResult)
{
    ScratchDirectory dir;
    std::filesystem::create_directory(dir / "results");
    writeTextFile(dir / "results" / "old.json", "{}");
    std::filesystem::create_symlink("results/old.json", dir / "run.json");
    std::filesystem::create_symlink("results/new.xml", dir / "run.xml");
    const CheckEnd end = runCheckProcess(dir, {"--frames", "5", "--json", "run.json", "--junit", "run.xml", "--quiet"},
                                         CalmCard);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
    for (const char *link : {"run.json", "run.xml"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / link)) << link;
    }
    EXPECT_EQ(readJson(dir / "results" / "old.json")["verdict"], "pass");
    EXPECT_TRUE(contains(readTextFile(dir / "results" / "new.xml"), "<testsuites"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "results"), {}), 2) << "nothing temporary left";
}

TEST(CheckEnds, TheLoadersReasonIsOnStandardErrorWithoutACard)
{
    ScratchDirectory dir;
    std::ofstream(dir / "libempty.so").flush();
    CheckProcess process(dir, {"--quiet"}, "", (dir / "libempty.so").string());
    const CheckEnd end = process.wait(RunTimeout);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, 3);
    EXPECT_TRUE(contains(end.err, "file too short")) << end.err;
    EXPECT_TRUE(contains(end.err, "no HUDAQ device")) << end.err;
}

// Two processes that spin until killed, or for at most a few minutes
// should the test not get to kill them.
class BusyLoops {
public:
    BusyLoops()
    {
        for (pid_t &pid : pids_) {
            pid = fork();
            if (pid == 0) {
                alarm(300);
                volatile uint64_t spins = 0;
                for (;;)
                    spins = spins + 1;
            }
        }
    }
    ~BusyLoops()
    {
        for (const pid_t pid : pids_) {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    BusyLoops(const BusyLoops &) = delete;
    BusyLoops &operator=(const BusyLoops &) = delete;

private:
    pid_t pids_[2] = {-1, -1};
};

TEST(CheckBusyMachine, ACleanRunBesideTwoBusyLoopsPassesAndReportsHostLatency)
{
    ScratchDirectory dir;
    const BusyLoops busy;
    // Eleven seconds: long enough for one plain progress line on output
    // that is not a terminal.
    const CheckEnd end = runCheckProcess(dir, {"--duration", "11s", "--json", "run.json"}, CalmCard);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 0) << end.out;
    EXPECT_TRUE(contains(end.out, "latency: NOT JUDGED, host latency reported only (median ")) << end.out;
    EXPECT_TRUE(contains(end.out, "quorvel-check: running, 10s/11s  fetched ")) << end.out;
    const json result = readJson(dir / "run.json");
    EXPECT_GT(result["timing"]["host_latency"]["count"], 0);
    EXPECT_EQ(result["verdict"], "pass");
}

// The per-frame record's rows by their result column.
std::map<std::string, uint64_t> rowsByResult(const std::string &text, std::vector<uint64_t> *frameIds)
{
    std::map<std::string, uint64_t> counts;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "index,channel,frame_id,host_time_ms,host_interval_ms,card_time_ms,card_interval_ms,transfer_ms,"
                    "result");
    for (uint64_t index = 0; std::getline(in, line); ++index) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(cell);
        EXPECT_EQ(cells.size(), 9u) << line;
        if (cells.size() != 9)
            continue;
        EXPECT_EQ(cells[0], std::to_string(index)) << "one row per poll, in order";
        ++counts[cells[8]];
        if (cells[8] == "verified")
            frameIds->push_back(std::stoull(cells[2]));
    }
    return counts;
}

TEST(CheckFrameLog, OneRowPerPollWhoseCountsMatchTheJson)
{
    ScratchDirectory dir;
    const CheckEnd end =
        runCheckProcess(dir, {"--frames", "40", "--frame-log", "frames.csv", "--json", "run.json", "--quiet"}, CalmCard);
    ASSERT_TRUE(end.exited) << end.err;
    const json result = readJson(dir / "run.json");
    std::vector<uint64_t> ids;
    const std::map<std::string, uint64_t> rows = rowsByResult(readTextFile(dir / "frames.csv"), &ids);
    const json &frames = result["frames"];
    EXPECT_EQ(frames["verified"], 40);
    EXPECT_EQ(rows.count("verified") ? rows.at("verified") : 0, uint64_t(frames["verified"]));
    EXPECT_EQ(rows.count("repeat") ? rows.at("repeat") : 0, uint64_t(frames["repeats"]));
    // The identifiers of the frames fetched: each once, in order, their
    // steps the gaps the JSON counts.
    ASSERT_EQ(ids.size(), 40u);
    uint64_t gaps = 0;
    for (size_t i = 1; i < ids.size(); ++i) {
        ASSERT_GT(ids[i], ids[i - 1]);
        gaps += ids[i] - ids[i - 1] - 1;
    }
    EXPECT_EQ(gaps, uint64_t(frames["identifier_gaps"]));
}

// A card fault, the mark the per-frame record gives each poll it fails,
// and the JSON's counter of those frames.
struct MarkCase {
    const char *name;
    const char *sim;
    const char *mark;
    const char *counter;
    // A poll that finds the identifier held may count several frames held
    // back: at least one row, at most the count. Else a row per frame.
    bool rowPerFrame;
};

void PrintTo(const MarkCase &c, std::ostream *out) { *out << c.name; }

class CheckFrameMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(CheckFrameMarks, EveryFrameTheCardFailsIsMarkedSoAndNoOther)
{
    const MarkCase &c = GetParam();
    ScratchDirectory dir;
    const CheckEnd end = runCheckProcess(
        dir, {"--duration", "3s", "--frame-log", "frames.csv", "--json", "run.json", "--quiet"}, c.sim);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 1) << end.out;
    const json frames = readJson(dir / "run.json")["frames"];
    std::vector<uint64_t> ids;
    std::map<std::string, uint64_t> rows = rowsByResult(readTextFile(dir / "frames.csv"), &ids);
    const uint64_t failed = frames[c.counter];
    ASSERT_GT(failed, 0u) << "the fault did not show";
    EXPECT_EQ(uint64_t(frames["failed_frames"]), failed);
    const uint64_t marked = rows[c.mark];
    if (c.rowPerFrame)
        EXPECT_EQ(marked, failed);
    else
        EXPECT_TRUE(marked >= 1 && marked <= failed) << marked << " rows for " << failed << " frames";
    // The rest are frames the card did not fail.
    for (const char *good : {"verified", "not_stamped", "repeat", c.mark})
        rows.erase(good);
    EXPECT_TRUE(rows.empty()) << rows.begin()->first;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CheckFrameMarks,
    ::testing::Values(
        MarkCase{"wrongid", "rate1=10,rate2=5,fault=wrongid", "wrong_frame", "wrong_frames", true},
        MarkCase{"stuckid", "rate1=10,rate2=5,fault=stuckid", "stuck_identifier", "stuck_frames", false},
        MarkCase{"resize", "rate1=10,rate2=5,fault=resize,resizeevery=2", "size_change", "size_changes", true},
        MarkCase{"noresources", "rate1=10,rate2=5,fault=noresources", "no_resources", "no_resources", true},
        MarkCase{"dmainfo", "rate1=10,rate2=5,fault=dmainfo", "no_dma_information", "no_dma_information", true},
        MarkCase{"dmahang", "rate1=10,rate2=5,fault=dmahang", "time_out", "time_outs", true},
        MarkCase{"oversize", "rate1=10,rate2=5,fault=oversize", "refused", "refused", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Every output a run can write, by its option, with the name it takes.
struct RunOutput {
    const char *option;
    const char *name;
};
constexpr RunOutput AllOutputs[] = {{"--csv", "run.csv"},        {"--frame-log", "frames.csv"}, {"--json", "run.json"},
                                    {"--junit", "run.xml"},      {"--metrics", "run.prom"},    {"--log-dir", "log"},
                                    {"--report", "run.html"}};

struct CommitCase {
    const char *name;
    const char *option;  // the output put on a small file system
    // Full from the start, or filled once the run is under way: the metrics
    // are written once before the run, which a full disk would refuse.
    bool fullAtStart;
};

void PrintTo(const CommitCase &c, std::ostream *out) { *out << c.name; }

class CheckCommit : public ::testing::TestWithParam<CommitCase> {};

bool isVerdictOutput(const std::string &option)
{
    return option == "--json" || option == "--junit" || option == "--metrics" || option == "--report";
}

// Each output, the log included, fails at its writes during the run or at
// its commit at the end. Every other output that exists then, the push and
// the exit code all say the same: fail, with the results part failed and
// (where a part has words) naming what was not written; nothing temporary
// is left.
TEST_P(CheckCommit, AFullDiskFailsTheResultsInTheExitCodeEveryOtherOutputAndThePush)
{
    const CommitCase &c = GetParam();
    SmallFileSystem disk(64 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    ScratchDirectory dir;
    const PushgatewayServer pushgateway(dir);
    std::vector<std::string> arguments = {"--duration", "3s", "--quiet", "--push", pushgateway.url()};
    std::filesystem::path failing;
    for (const RunOutput &output : AllOutputs) {
        const bool onDisk = std::string(output.option) == c.option;
        const std::filesystem::path path = (onDisk ? std::filesystem::path(disk.path()) : dir.path()) / output.name;
        if (onDisk)
            failing = path;
        arguments.insert(arguments.end(), {output.option, path.string()});
    }
    if (c.fullAtStart)
        disk.fill("filler");
    CheckProcess process(dir, arguments, CalmCard);
    const bool logOnDisk = std::string(c.option) == "--log-dir";
    if (!c.fullAtStart) {
        ASSERT_TRUE(process.waitForLog("Loading frame #", LogTimeout));
        disk.fill("filler");
    }
    const CheckEnd end = process.wait(RunTimeout);

    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 1) << end.out << end.err;
    EXPECT_TRUE(contains(end.out, "quorvel-check: FAIL, ")) << end.out;
    EXPECT_TRUE(contains(end.out, "results: FAIL, ")) << end.out;
    const std::string problem = logOnDisk ? std::string("the log: ") : failing.string();
    EXPECT_TRUE(contains(end.err, problem)) << end.err;
    if (!logOnDisk)
        EXPECT_FALSE(std::filesystem::exists(failing));
    for (const RunOutput &output : AllOutputs) {
        if (output.option == std::string(c.option) || !isVerdictOutput(output.option))
            continue;
        SCOPED_TRACE(output.option);
        const std::string text = readTextFile(dir / output.name);
        if (output.option != std::string("--metrics"))
            EXPECT_TRUE(contains(text, problem)) << "the results part names what was not written: " << text;
        if (output.option == std::string("--json")) {
            const json result = json::parse(text);
            EXPECT_EQ(result["verdict"], "fail");
            EXPECT_EQ(result["exit_code"], 1);
            bool resultsFailed = false;
            for (const json &part : result["parts"])
                resultsFailed = resultsFailed || (part["part"] == "results" && part["outcome"] == "fail");
            EXPECT_TRUE(resultsFailed) << result["parts"].dump(2);
        } else if (output.option == std::string("--junit")) {
            const CommandEnd valid = runCommand(
                {XMLLINT_PROGRAM, "--noout", "--schema", JUNIT_SCHEMA, (dir / output.name).string()});
            EXPECT_EQ(valid.exitCode, 0) << valid.output;
            const std::size_t results = text.find("<testcase name=\"results\"");
            ASSERT_NE(results, std::string::npos) << text;
            EXPECT_LT(text.find("<failure", results), text.find("</testcase>", results)) << text;
        } else if (output.option == std::string("--report")) {
            EXPECT_TRUE(contains(text, "class=\"verdict failure\"")) << text;
            EXPECT_TRUE(contains(text, "<tr class=\"failure\" data-part=\"results\">")) << text;
        } else {
            EXPECT_TRUE(contains(text, "\nquorvel_check_passed 0\n")) << text;
            EXPECT_TRUE(contains(text, "\nquorvel_check_verdict{part=\"results\"} 0\n")) << text;
            EXPECT_TRUE(contains(text, "\nquorvel_check_running 0\n")) << text;
        }
    }
    const check::HttpResponse pushed = httpGet(pushgateway.url() + "/metrics");
    ASSERT_TRUE(pushed.ok()) << pushed.problem();
    EXPECT_TRUE(std::regex_search(pushed.body, std::regex("\nquorvel_check_passed\\{[^}]*\\} 0\n"))) << pushed.body;
    EXPECT_FALSE(std::regex_search(pushed.body, std::regex("\nquorvel_check_running\\{[^}]*\\} 1\n"))) << pushed.body;
    for (const std::filesystem::path folder : {dir.path(), std::filesystem::path(disk.path())})
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file left: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Outputs, CheckCommit,
                         ::testing::Values(CommitCase{"csv", "--csv", true},
                                           CommitCase{"frame_log", "--frame-log", true},
                                           CommitCase{"json", "--json", true}, CommitCase{"junit", "--junit", true},
                                           CommitCase{"metrics", "--metrics", false},
                                           CommitCase{"report", "--report", true},
                                           CommitCase{"log", "--log-dir", true}),
                         [](const ::testing::TestParamInfo<CommitCase> &info) { return std::string(info.param.name); });

}  // namespace
