// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-check as a script runs it: a process on the simulated card (real
// clock, a few seconds a run), judged by its exit code, summary, JSON, CSV,
// stored files and log.

#include "CheckProcess.h"
#include "ImagingTestSupport.h"
#include "RunReport.h"
#include "RunCounters.h"
#include "StatisticsCsv.h"
#include "hudaq_sim_control.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <sstream>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Upper limit for tests that call wait() themselves, not an expected length. A process still
// running after it is killed and the test fails, so it must stay far above the few seconds a run
// takes.
constexpr auto RunTimeout = 120s;
constexpr auto LogTimeout = 60s;  // a sanitizer build starts slowly
// Frames far enough apart that a loaded machine does not run two into one
// interrupt, which the check would rightly count as lost.
constexpr char CalmCard[] = "rate1=10,rate2=5";

// Text that is not one complete JSON value, an empty text included, makes parse throw. GoogleTest
// reports that as a failure of the running test, so callers need no check of their own.
json readJson(const std::filesystem::path &path)
{
    return json::parse(readTextFile(path));
}

// A newline at the end of the text adds no empty line: "a\nb\n" gives two entries and an empty
// text gives none. Sizes can therefore be compared with row counts directly, but front() and
// back() need a text that is not empty.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// An empty part is found in every text, so a caller whose part comes from the program's output has
// to check first that it is not empty.
bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// A line of the log at level 2 (E) whose text holds part.
bool hasErrorLine(const std::string &log, const std::string &part)
{
    for (const std::string &line : lines(log)) {
        // rfind with position 0 can match only at the start of the line, so an "E " further inside
        // a message does not count as the level.
        if (line.rfind("E ", 0) == 0 && contains(line, part))
            return true;
    }
    return false;
}

// Every counter the JSON promises, by section.
const std::vector<std::string> ChannelCounters = {"interrupts", "fps", "intervals", "late", "lost_by_timing", "lost"};
// The first four keys are listed by hand and the rest come from CounterTable. A row added to that
// table is thus demanded of the JSON without a change here.
std::vector<std::string> frameCounters()
{
    std::vector<std::string> keys = {"frames_missed", "failed_frames", "transfer_failures", "transfer"};
    for (const CounterRow &row : CounterTable)
        keys.push_back(row.key);
    return keys;
}

TEST(CheckRun, CleanRunPassesWithExactCountsAndWritesEveryCounterAndARowASecond)
{
    ScratchDirectory dir;
    // A loaded machine may deliver an interrupt late; timing faults are the
    // lostirq case's, this one is about the counts.
    const CheckEnd end = runCheckProcess(
        dir, {"--duration", "3s", "--max-late", "1000", "--json", "run.json", "--csv", "run.csv"}, CalmCard);
    // Exit code, report and log are only worth judging after a normal exit, so a run ended by a
    // signal stops the test here and shows its standard error.
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 0) << end.out << end.err;
    EXPECT_TRUE(contains(end.out, "quorvel-check: PASS")) << end.out;
    EXPECT_TRUE(contains(end.out, "card: PASS, failed frames 0, at most 0.")) << end.out;
    EXPECT_TRUE(contains(end.out, "timing channel 1: PASS, ")) << end.out;

    const json result = readJson(dir / "run.json");
    EXPECT_EQ(result["verdict"], "pass");
    EXPECT_EQ(result["exit_code"], 0);
    EXPECT_EQ(result["schema_version"], 4);
    EXPECT_EQ(result["run_end"]["kind"], "completed");
    EXPECT_EQ(result["first_failure"], nullptr);
    // Asked with contains() because result is const: operator[] on a const json must not be used
    // for a key that may be absent, and here a missing key is to be reported by name.
    for (const char *key : {"start_utc", "host", "device_library", "hudaq_sim", "load_average_start",
                            "load_average_end"})
        EXPECT_TRUE(result["context"].contains(key)) << key;
    EXPECT_EQ(result["context"]["hudaq_sim"], CalmCard);
    EXPECT_EQ(result["options"]["max_late"], 1000);
    // Only "fail" is ruled out, so a part may have an outcome other than "pass" without failing
    // the test.
    for (const json &part : result["parts"])
        EXPECT_NE(part["outcome"], "fail") << part.dump();
    for (const json &channel : result["channels"])
        for (const std::string &counter : ChannelCounters)
            EXPECT_TRUE(channel.contains(counter)) << counter;
    // The array counts from 0 and the channels from 1, so index 0 is channel 1. This counter is
    // asked of that channel alone and is therefore not in ChannelCounters.
    EXPECT_EQ(result["channels"][0]["lost_by_identifiers"], 0);
    const json &frames = result["frames"];
    for (const std::string &counter : frameCounters())
        EXPECT_TRUE(frames.contains(counter)) << counter;
    // The cast needs the failure kinds to be numbered from 0 to FailureKindCount - 1 without a
    // gap. Every kind has to be in the report, with a count of 0.
    for (int kind = 0; kind < FailureKindCount; ++kind)
        EXPECT_EQ(result["failures"][failureKey(FailureKind(kind))]["count"], 0) << failureKey(FailureKind(kind));

    // Every channel 1 interrupt is a frame fetched and verified, or one the
    // machine could not fetch in time (whose next poll may then find the
    // same frame again: a repeat); nothing else happened.
    const uint64_t fetched = frames["fetched"];
    // Without this check a run that fetched nothing would satisfy the comparison with verified as
    // 0 == 0.
    EXPECT_GT(fetched, 0u);
    EXPECT_EQ(frames["verified"], fetched);
    // For example, 30 interrupts of which the machine missed 2 must leave exactly 28 fetched
    // frames. The sum stays exact however loaded the machine is, which a fixed frame count would
    // not.
    EXPECT_EQ(fetched + uint64_t(frames["frames_missed"]), uint64_t(result["channels"][0]["interrupts"]));
    for (const char *zero : {"not_stamped", "torn", "wrong_channel", "identifier_mismatches", "wrong_frames",
                             "size_changes", "stuck_frames", "transfer_failures"})
        EXPECT_EQ(frames[zero], 0) << zero;

    const std::vector<std::string> rows = lines(readTextFile(dir / "run.csv"));
    // Three seconds give three rows, and the header makes four. The test stops here on another
    // number because the lines below index the rows.
    ASSERT_EQ(rows.size(), 4u) << "the header and one row a second";
    EXPECT_EQ(rows[0] + "\n", statisticsCsvHeader());
    // A row each second while running, the last one at the end of the run.
    for (std::size_t i = 1; i + 1 < rows.size(); ++i)
        EXPECT_NEAR(std::stod(rows[i]), double(i), 0.5) << rows[i];
    // Only a lower bound: the run may end a little after its three seconds, but not before them.
    EXPECT_GE(std::stod(rows.back()), 3.0) << rows.back();

    const std::string log = readTextFile(dir / "log/Quorvel_check00.log");
    EXPECT_TRUE(contains(log, "Frames: fetched ")) << log;
    EXPECT_TRUE(contains(log, "Verdict: pass.")) << log;
    EXPECT_FALSE(hasErrorLine(log, "could not be started")) << log;
}

// sim is the text handed to the simulated card through HUDAQ_SIM, and name becomes the last part
// of the test's name.
struct FaultCase {
    const char *name;
    const char *sim;
    FailureKind failure;  // its own; on a loaded machine a late interrupt may come first
};

// GoogleTest finds this function by the type of its argument and uses it to print the parameter.
// Without it a failure would show the bytes of the struct.
void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.name;
}

class CheckFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CheckFault, FailsWithItsOwnReasonInSummaryJsonAndLog)
{
    const FaultCase &c = GetParam();
    ScratchDirectory dir;
    const CheckEnd end = runCheckProcess(dir, {"--duration", "3s", "--json", "run.json", "--quiet"}, c.sim);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 1) << end.out << end.err;
    const std::string name = failureName(c.failure);
    EXPECT_TRUE(contains(end.out, "quorvel-check: FAIL")) << end.out;
    EXPECT_FALSE(contains(end.out, "quorvel-check: PASS")) << end.out;
    // Which part fails depends on the fault, so either of the two is accepted here. The next check
    // then asks for the fault's own name.
    EXPECT_TRUE(contains(end.out, "Fail: card: FAIL") || contains(end.out, "Fail: delivery: FAIL")) << end.out;
    EXPECT_TRUE(contains(end.out, "  " + name + ": ")) << end.out;

    const json result = readJson(dir / "run.json");
    EXPECT_EQ(result["verdict"], "fail");
    EXPECT_EQ(result["exit_code"], 1);
    // Only its presence is checked, as a late interrupt may be the run's first failure. The
    // fault's own entry below has to show a count and a time whatever came first.
    EXPECT_NE(result["first_failure"], nullptr);
    const json &own = result["failures"][failureKey(c.failure)];
    EXPECT_GT(own["count"], 0) << result.dump(2);
    EXPECT_NE(own["first_at_s"], nullptr);

    const std::string log = readTextFile(dir / "log/Quorvel_check00.log");
    // The prefix is followed by the name of this kind, so the log needs a line for the first
    // failure of each tested kind, even when another kind failed earlier in the run.
    EXPECT_TRUE(contains(log, std::string(FirstFailurePrefix) + name)) << log;
    EXPECT_TRUE(contains(log, "Verdict: fail: ")) << log;
}

// The lambda at the end turns each case's name into the end of the test's name. Names must be
// unique within the suite and hold only letters, digits and underscores. Two cases may share a
// failure kind, as dmahang and dmalate do with TimeOut.
INSTANTIATE_TEST_SUITE_P(
    Faults, CheckFault,
    ::testing::Values(FaultCase{"lostirq", "fault=lostirq", FailureKind::LostByIdentifiers},
                      FaultCase{"dmahang", "fault=dmahang", FailureKind::TimeOut},
                      FaultCase{"dmalate", "fault=dmalate", FailureKind::TimeOut},
                      FaultCase{"dmainfo", "fault=dmainfo", FailureKind::NoDmaInfo},
                      FaultCase{"wrongid", "fault=wrongid", FailureKind::WrongFrame},
                      FaultCase{"stuckid", "fault=stuckid", FailureKind::StuckIdentifier},
                      FaultCase{"resize", "fault=resize,resizeevery=5", FailureKind::SizeChange},
                      FaultCase{"oversize", "fault=oversize", FailureKind::Refused},
                      FaultCase{"noresources", "fault=noresources", FailureKind::NoResources}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

// Both sim and library are converted to std::string for CheckProcess, so a case without one gives
// an empty text and not a null pointer.
struct NoCardCase {
    const char *name;
    const char *sim;
    const char *library;  // empty: the simulated card
};

void PrintTo(const NoCardCase &c, std::ostream *out)
{
    *out << c.name;
}

class CheckNoCard : public ::testing::TestWithParam<NoCardCase> {};

TEST_P(CheckNoCard, EndsWithThreeAndTheLogsReasonOnStandardError)
{
    const NoCardCase &c = GetParam();
    ScratchDirectory dir;
    // Built directly because runCheckProcess has no parameter for the library. wait() then has to
    // be called here to collect the end.
    CheckProcess process(dir, {"--json", "run.json"}, c.sim, c.library);
    const CheckEnd end = process.wait(RunTimeout);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 3) << end.out << end.err;
    // The report is demanded even though no card was opened, so a script can read the reason from
    // the same place as after a full run.
    const json result = readJson(dir / "run.json");
    EXPECT_EQ(result["verdict"], "no card");
    EXPECT_EQ(result["exit_code"], 3);
    ASSERT_GE(result["reasons"].size(), 1u);
    // The last reason is the one that standard error, the summary and the log must all repeat. The
    // size check above keeps back() from being called on an empty array.
    const std::string reason = result["reasons"].back();
    // Needed for the checks below, since contains() would find an empty reason in any text.
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(contains(end.err, reason)) << end.err;
    EXPECT_TRUE(contains(end.out, "NO CARD: " + reason)) << end.out;
    EXPECT_TRUE(contains(readTextFile(dir / "log/Quorvel_check00.log"), reason));
}

INSTANTIATE_TEST_SUITE_P(
    NoCard, CheckNoCard,
    ::testing::Values(NoCardCase{"nocard", "fault=nocard", ""},
                      NoCardCase{"no_library", "", "/nonexistent/libhudaq.so"}),
    [](const ::testing::TestParamInfo<NoCardCase> &info) { return std::string(info.param.name); });

// A library path that names no regular file is refused before the loader
// opens it: a FIFO would block the loader for good.
struct SpecialFileCase {
    const char *name;
    std::string (*make)(const ScratchDirectory &dir);
};

// Lambdas without captures convert to the plain function pointer in make. They run inside the
// test, once the scratch directory exists, so each test makes a file of its own.
const SpecialFileCase SpecialFiles[] = {
    {"fifo",
     [](const ScratchDirectory &dir) {
         // Nothing ever writes to this FIFO, so a plain open for reading would wait without end.
         // The time-out of wait() turns such a hang into a failed test.
         const std::string path = (dir / "libhudaq.so").string();
         // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in
         // a function that returns a string.
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
     }},
    {"directory", [](const ScratchDirectory &dir) { return dir.path().string(); }},
    {"device", [](const ScratchDirectory &) { return std::string("/dev/zero"); }},
};

void PrintTo(const SpecialFileCase &c, std::ostream *out)
{
    *out << c.name;
}

class CheckSpecialLibrary : public ::testing::TestWithParam<SpecialFileCase> {};

TEST_P(CheckSpecialLibrary, IsRefusedWithAnErrorLineAndExitThree)
{
    ScratchDirectory dir;
    // make(dir) is evaluated before the constructor is entered, so the special file is in place
    // when the program starts.
    CheckProcess process(dir, {"--duration", "1s"}, "", GetParam().make(dir));
    const CheckEnd end = process.wait(RunTimeout);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 3) << end.out << end.err;
    EXPECT_TRUE(contains(end.err, "cannot be used")) << end.err;
    const std::string log = readTextFile(dir / "log/Quorvel_check00.log");
    // The refusal has to show twice: in plain words on standard error, and as a line of level E
    // with the cause in the log.
    EXPECT_TRUE(hasErrorLine(log, "not a regular file")) << log;
}

INSTANTIATE_TEST_SUITE_P(
    NotARegularFile, CheckSpecialLibrary, ::testing::ValuesIn(SpecialFiles),
    [](const ::testing::TestParamInfo<SpecialFileCase> &info) { return std::string(info.param.name); });

// Where the log goes when its directory cannot be made (a plain file named
// "log" is in the way): this user's folder below TMPDIR, else
// XDG_RUNTIME_DIR, else nowhere, and then the run does not start.
enum class LogPlace { OwnFolder, RuntimeDirectory, Nowhere };

// One row of the table: what stands in the way, which fallback is offered and where the log must
// end up. The test derives the expected folder, exit code and message from place.
struct FallbackCase {
    const char *name;
    // Prepares the scratch directory's "tmp"; an empty answer goes on,
    // anything else is why the case is skipped.
    std::string (*prepare)(const std::filesystem::path &temporary);
    bool runtimeDirectory;  // XDG_RUNTIME_DIR names a private folder of ours
    LogPlace place;
    // Root may write anywhere: the program runs as nobody where TMPDIR is
    // to be unwritable.
    bool asNobodyWhenRoot = false;
};

void PrintTo(const FallbackCase &c, std::ostream *out)
{
    *out << c.name;
}

// Used as both user and group number when a test started by root gives up its rights or gives a
// file away.
constexpr uid_t Nobody = 65534;

// The folder the program is expected to make for its user: for user 1000 it is "quorvel-1000"
// below temporary. The number is that of the test program, not of the user a child may switch to.
std::filesystem::path ownFolder(const std::filesystem::path &temporary)
{
    return temporary / ("quorvel-" + std::to_string(geteuid()));
}

class CheckLogFallback : public ::testing::TestWithParam<FallbackCase> {
protected:
    // Runs after a failed or skipped test too, so the next test in this process finds the
    // environment as it was. A variable that was not set before is removed again and not left
    // empty.
    ~CheckLogFallback() override
    {
        for (const auto &[name, value] : saved_)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    // For the program started next, which inherits this environment.
    void setVariable(const char *name, const std::optional<std::string> &value)
    {
        // The old value is copied into saved_ before setenv runs, as the pointer from getenv may
        // no longer be valid after the change.
        const char *old = getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

private:
    // Set each variable only once in a test: the destructor puts the entries back in the order
    // they were saved, so of two entries for one name the later one would stay. The names are kept
    // as pointers and must outlive the fixture, as string literals do.
    std::vector<std::pair<const char *, std::optional<std::string>>> saved_;
};

TEST_P(CheckLogFallback, LogGoesToAFolderOfThisUserOrTheRunDoesNotStart)
{
    const FallbackCase &c = GetParam();
    ScratchDirectory dir;
    const std::filesystem::path temporary = dir / "tmp";
    const std::filesystem::path runtime = dir / "runtime";
    std::filesystem::create_directory(temporary);
    std::filesystem::create_directory(runtime);
    // create_directory follows the umask and may let others in. This replaces the mode with 0700,
    // which makes the folder private to its owner.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    writeTextFile(dir / "log", "");
    const std::string skipped = c.prepare(temporary);
    // GTEST_SKIP works by returning from the function it stands in, so it has to be here in the
    // test body. That is why prepare hands its reason back as text.
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
    setVariable("TMPDIR", temporary.string());
    // Without a value the variable is removed and not merely left alone. Otherwise the one from
    // the tester's own session would be inherited and offer a fallback that the case does not
    // expect.
    setVariable("XDG_RUNTIME_DIR", c.runtimeDirectory ? std::optional(runtime.string()) : std::nullopt);
    // Only root needs the switch, since mode 0555 does not hold root back. For any other user the
    // mode alone makes TMPDIR unwritable.
    const bool asNobody = c.asNobodyWhenRoot && geteuid() == 0;
    const std::string path = dir.path().string();
    ChildSetup child;
    child.inChild = [&path, asNobody] {
        // The order matters: the directory is opened to all while the child is still root, and the
        // group changes before the user, because after setuid the right to change the group is
        // gone. _exit leaves without running the exit handlers copied from the test program, and
        // 126 differs from the 0 and 2 expected below.
        if (asNobody && (chmod(path.c_str(), 0777) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(126);
    };
    CheckProcess process(dir, {"--duration", "1s"}, CalmCard, {}, child);
    const CheckEnd end = process.wait(RunTimeout);
    ASSERT_TRUE(end.exited) << "signal " << end.signal << ": " << end.err;

    // Both places are read in every case, though at most one should hold a log. The comparisons
    // below need readTextFile to return a text without the start line for a file that does not
    // exist.
    const std::string inOwn = readTextFile(ownFolder(temporary) / "Quorvel_check00.log");
    const std::string inRuntime = readTextFile(runtime / "Quorvel_check00.log");
    // Comparing two truth values checks both directions: the start line must be in the expected
    // place and must be missing from the other. In the Nowhere case it must be missing from both.
    EXPECT_EQ(contains(inOwn, "quorvel-check started"), c.place == LogPlace::OwnFolder) << inOwn;
    EXPECT_EQ(contains(inRuntime, "quorvel-check started"), c.place == LogPlace::RuntimeDirectory) << inRuntime;
    if (c.place == LogPlace::Nowhere) {
        EXPECT_EQ(end.exitCode, 2) << end.err;
        EXPECT_TRUE(contains(end.err, "quorvel-check: LogFile: the log cannot be written anywhere: directory \""))
            << end.err;
    } else {
        EXPECT_EQ(end.exitCode, 0) << end.err;
        // Nowhere was dealt with in the branch above, so whatever is not OwnFolder here is the
        // runtime directory.
        const std::filesystem::path place = c.place == LogPlace::OwnFolder ? ownFolder(temporary) : runtime;
        EXPECT_TRUE(contains(end.err, "the log files go to \"" + place.string() + "/\".")) << end.err;
    }
    // This matters for the link cases, where "elsewhere" is the target of the link: a log in it
    // would mean the link had been followed. In the other cases the directory does not exist and
    // the check holds by itself.
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere" / "Quorvel_check00.log"));
}

std::string nothingInTheWay(const std::filesystem::path &)
{
    return {};
}

// Puts a file of another user directly in TMPDIR under the log's name. The log is expected in the
// user's own folder one level below, so this file must make no difference.
std::string othersFileUnderTheLogsName(const std::filesystem::path &temporary)
{
    const std::filesystem::path name = temporary / "Quorvel_check00.log";
    writeTextFile(name, "not ours\n");
    if (geteuid() != 0)
        return "giving a file to another user needs root";
    return chown(name.c_str(), Nobody, Nobody) == 0 ? "" : "cannot give a file to another user";
}

// Mode 0555 leaves reading and searching but no creating, so the user's folder cannot be made. The
// empty directory can still be removed at the end, as that needs write access to its parent only.
std::string unwritable(const std::filesystem::path &temporary)
{
    return chmod(temporary.c_str(), 0555) == 0 ? "" : "cannot take write access away";
}

// Links the folder's name to "elsewhere", which lies beside "tmp". The target belongs to this user
// and is private, so the link itself is the only thing that can be objected to.
std::string linkAtTheFoldersName(const std::filesystem::path &temporary)
{
    const std::filesystem::path elsewhere = temporary.parent_path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(elsewhere, ownFolder(temporary));
    return {};
}

// The link case runs twice: without XDG_RUNTIME_DIR the run must not start, with it the log must
// go there. Only the unwritable case sets the last field, as it alone depends on not being root.
INSTANTIATE_TEST_SUITE_P(
    Places, CheckLogFallback,
    ::testing::Values(FallbackCase{"NothingInTheWay", nothingInTheWay, false, LogPlace::OwnFolder},
                      FallbackCase{"OthersFileUnderTheLogsName", othersFileUnderTheLogsName, false, LogPlace::OwnFolder},
                      FallbackCase{"TemporaryUnwritable", unwritable, false, LogPlace::Nowhere, true},
                      FallbackCase{"LinkAtTheFoldersName", linkAtTheFoldersName, false, LogPlace::Nowhere},
                      FallbackCase{"LinkAtTheFoldersNameWithRuntimeDirectory", linkAtTheFoldersName, true,
                                   LogPlace::RuntimeDirectory}),
    [](const ::testing::TestParamInfo<FallbackCase> &info) { return std::string(info.param.name); });

// No thread can be made (a normal user at the limit of its processes): the
// program says so and ends with its code for a run that cannot start.
TEST(CheckRun, WithoutThreadsSaysSoAndEndsWithTwo)
{
    ScratchDirectory dir;
    const std::string path = dir.path().string();
    ChildSetup asNobody;
    asNobody.inChild = [&path] {
        // Root is not held by the limit on processes, so a test started by root becomes an
        // ordinary user before the limit is set. The directory is opened first, while there is
        // still the right to do so.
        if (geteuid() == 0 && (chmod(path.c_str(), 0777) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(126);
        // Soft and hard limit are both 1. On Linux the limit counts the user's threads as well as
        // processes, and the program itself already uses up the one, so its first further thread
        // is refused.
        const rlimit one{1, 1};
        if (setrlimit(RLIMIT_NPROC, &one) != 0)
            _exit(126);
    };
    // LeakSanitizer's check at the exit needs a thread of its own, which
    // the limit refuses, and would turn the exit code into its own.
    const char *sanitizer = std::getenv("ASAN_OPTIONS");
    // Options already set are kept and the new one is put behind a colon: "halt_on_error=1"
    // becomes "halt_on_error=1:detect_leaks=0". It goes into the child's environment only, so the
    // test program keeps its own.
    asNobody.environment = {{"ASAN_OPTIONS", sanitizer ? std::string(sanitizer) + ":detect_leaks=0" : "detect_leaks=0"}};
    CheckProcess process(dir, {"--duration", "1s"}, CalmCard, {}, asNobody);
    const CheckEnd end = process.wait(RunTimeout);
    ASSERT_TRUE(end.exited) << "signal " << end.signal << ": " << end.err;
    EXPECT_EQ(end.exitCode, 2) << end.err;
    EXPECT_TRUE(contains(end.err, "quorvel-check: LogFile: Cannot create logger thread.")) << end.err;
}

// The device library's wait does not return: the run still ends, failed,
// naming the call, with the thread left behind named in the log.
struct StuckLibraryCase {
    const char *name;
    const char *stuckAfter;  // HUDAQ_LYING_STUCK_AFTER; null: the wait ignores its time-out
    const char *thread;      // the first thread left behind
};

void PrintTo(const StuckLibraryCase &c, std::ostream *out)
{
    *out << c.name;
}

class CheckStuckLibrary : public ::testing::TestWithParam<StuckLibraryCase> {};

TEST_P(CheckStuckLibrary, RunEndsFailedNamingTheCallThatDidNotReturn)
{
    const StuckLibraryCase &c = GetParam();
    ScratchDirectory dir;
    ChildSetup stuck;
    // A null pointer cannot become a std::string, so the variable is added only for a case that
    // has a value.
    if (c.stuckAfter)
        stuck.environment = {{"HUDAQ_LYING_STUCK_AFTER", c.stuckAfter}};
    CheckProcess process(dir, {"--duration", "2s", "--json", "run.json", "--quiet"}, CalmCard, HUDAQ_LYING_LIBRARY,
                         stuck);
    const CheckEnd end = process.wait(RunTimeout);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 1) << end.out << end.err;
    const std::string reason = "device library did not return from HudaqWaitForIrq";
    EXPECT_TRUE(contains(end.out, reason)) << end.out;
    const json result = readJson(dir / "run.json");
    EXPECT_EQ(result["verdict"], "fail");
    // Exactly one reason, also in the second case, where two threads wait for good: the report
    // names the call once and not once for each thread.
    ASSERT_EQ(result["reasons"].size(), 1u) << result.dump(2);
    EXPECT_EQ(result["reasons"][0], reason);
    const std::string log = readTextFile(dir / "log/Quorvel_check00.log");
    // The log has to say which thread was left behind, and the two cases differ here: "interrupt"
    // in the first, "fetch" in the second.
    EXPECT_TRUE(hasErrorLine(log, std::string("The device library did not return from HudaqWaitForIrq on the ") +
                                      c.thread + " thread"))
        << log;
    EXPECT_TRUE(contains(log, "Verdict: fail: " + reason)) << log;
}

INSTANTIATE_TEST_SUITE_P(
    DeviceLibrary, CheckStuckLibrary,
    ::testing::Values(StuckLibraryCase{"wait_ignores_its_time_out", nullptr, "interrupt"},
                      // Both the interrupt thread and a fetch in its transfer
                      // wait for good: the fetch thread is stopped first.
                      StuckLibraryCase{"wait_never_returns", "20", "fetch"}),
    [](const ::testing::TestParamInfo<StuckLibraryCase> &info) { return std::string(info.param.name); });

TEST(CheckRun, RateOutsideItsToleranceFails)
{
    ScratchDirectory dir;
    // The card delivers 25 frames per second where 30 are expected, a sixth too few. No rate is
    // given for channel 2, so that channel has nothing to be judged against.
    const CheckEnd end =
        runCheckProcess(dir, {"--duration", "2s", "--rate1", "30", "--json", "run.json", "--quiet"}, "rate1=25");
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 1) << end.out;
    EXPECT_TRUE(contains(end.out, "Fail: rates channel 1: FAIL, ")) << end.out;
    EXPECT_FALSE(contains(end.out, "Fail: rates channel 2")) << end.out;
    const json result = readJson(dir / "run.json");
    EXPECT_EQ(result["channels"][0]["rate_ok"], false);
    // rate_ok has three values: true, false, and null for a channel without an expected rate. Null
    // must not be mistaken for a failure, as the summary check above also makes sure.
    EXPECT_EQ(result["channels"][1]["rate_ok"], nullptr) << "no rate expected";
}

TEST(CheckRun, CardIntervalsAreLateAgainstTheExpectedRateAndTheRateIsTheCards)
{
    // A card at 15 frames per second where 30 are expected: every interval
    // of 67 ms is beyond the 51 ms that 30 frames per second allow.
    ScratchDirectory dir;
    const CheckEnd end = runCheckProcess(
        dir, {"--duration", "2s", "--rate1", "30", "--rate2", "10", "--json", "run.json", "--quiet"}, "rate1=15");
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, 1) << end.out;
    EXPECT_TRUE(contains(end.out, "Fail: timing channel 1: FAIL, late card intervals ")) << end.out;
    const json result = readJson(dir / "run.json");
    // Two seconds at 15 frames per second give about 30 frames and so 29 intervals, all of them
    // late. Asking for 25 leaves room for a few frames lost at the start or end.
    EXPECT_GE(result["frames"]["late_card_intervals"], 25) << result.dump();
    EXPECT_EQ(result["channels"][0]["fps_from_card_time"], true);
    // The card's own clock makes the rate exact enough for a narrow range of 14.7 to 15.3,
    // whatever the load. The rate by the host's clock below depends on the machine, so it need
    // only be above 0.
    EXPECT_NEAR(result["channels"][0]["fps"].get<double>(), 15, 0.3);
    EXPECT_GT(result["channels"][0]["host_fps"].get<double>(), 0);
    EXPECT_EQ(result["channels"][1]["fps_from_card_time"], false);
}

TEST(CheckRun, FramesStopsAfterExactlyThatManyFetchedFrames)
{
    ScratchDirectory dir;
    const CheckEnd end = runCheckProcess(dir, {"--frames", "50", "--json", "run.json"}, "rate1=50");
    ASSERT_TRUE(end.exited) << end.err;
    const json result = readJson(dir / "run.json");
    // Neither 0 nor 1 is demanded, because a late interrupt on a loaded machine may fail the run.
    // What counts is that the process and its report agree, and that the frame counts below are
    // exact.
    EXPECT_EQ(end.exitCode, result["exit_code"]) << end.out;
    EXPECT_EQ(result["frames"]["fetched"], 50);
    EXPECT_EQ(result["frames"]["verified"], 50);
}

// The stamp's fields survive in the low 16 bits of its words, which the
// 24-bit file keeps.
uint32_t stampField(const Bytes &file, uint32_t width, uint32_t height, int field)
{
    // A BMP has 54 bytes of headers and then its rows from the bottom up, so the top row, which
    // holds the stamp, comes last. At 64 by 48 a row takes 192 bytes and the top one starts at 54
    // + 192 * 47 = 9078.
    const std::size_t row0 = 54 + std::size_t(bmpStride(width)) * (height - 1);
    const auto low16 = [&](int word) {
        // Each word of the frame became one pixel of three bytes, lowest byte first. The first two
        // bytes are the low 16 bits; the third is not needed.
        const std::size_t at = row0 + 3 * std::size_t(word);
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8;
    };
    // A field is spread over two words, low half first: field 5 is in words 10 and 11, and halves
    // 0x5678 and 0x1234 give 0x12345678. The image must therefore be at least 2 * field + 2 pixels
    // wide.
    return low16(2 * field) | low16(2 * field + 1) << 16;
}

TEST(CheckRun, StoredFilesAreValidBmpsOfTheCardsFrames)
{
    constexpr uint32_t Width = 64, Height = 48;
    constexpr int Frames = 5;
    ScratchDirectory dir;
    const CheckEnd end = runCheckProcess(dir, {"--frames", std::to_string(Frames), "--store", "frames"},
                                         "width=64,height=48,pattern=ramp");
    ASSERT_TRUE(end.exited) << end.err;
    // A run that failed over a late interrupt is accepted, since only the stored files are judged
    // here. Without a card there would be no files to look at.
    ASSERT_NE(end.exitCode, 3) << end.out;
    for (int number = 0; number < Frames; ++number) {
        const Bytes file = readFileBytes((dir / "frames" / ("Frame" + std::to_string(number) + ".bmp")).string());
        const Bytes header = bmpHeader(Width, Height);
        // For this size 54 + 192 * 48 = 9270 bytes. The check must come before the next lines,
        // which read from the file without looking at its end.
        ASSERT_EQ(file.size(), 54 + std::size_t(bmpStride(Width)) * Height) << number;
        ASSERT_TRUE(std::equal(header.begin(), header.end(), file.begin())) << number;

        HudaqSimFrameInfo info{};
        // Identifier, channel and time are taken from the file's own stamp, and the simulator then
        // draws that frame again. The comparison below therefore covers the whole picture without
        // knowing beforehand when the frame was made.
        info.frameId = stampField(file, Width, Height, 1);
        info.sequence = info.frameId;  // without faults the identifiers count frames
        info.channel = stampField(file, Width, Height, 2);
        info.width = Width;
        info.height = Height;
        info.pattern = HUDAQ_SIM_PATTERN_RAMP;
        // The stamp holds milliseconds and the simulator takes nanoseconds. Widening comes before
        // the multiplication, as 5000 ms is already 5,000,000,000 ns and does not fit in 32 bits.
        info.timeNs = int64_t(stampField(file, Width, Height, 5)) * 1000000;
        std::vector<uint32_t> expected(Width * Height);
        // The size is passed in bytes, four for each pixel: 64 * 48 * 4 = 12288. Any answer but 0
        // ends the test, as expected would then hold nothing to compare with.
        ASSERT_EQ(hudaqSimRenderFrame(&info, expected.data(), expected.size() * 4), 0);
        for (uint32_t y = 0; y < Height; ++y)
            for (uint32_t x = 0; x < Width; ++x) {
                // Turns the picture's rows, counted from the top, into the file's, counted from
                // the bottom: y = 0 starts at byte 9078 and y = 47 at byte 54.
                const std::size_t at = 54 + std::size_t(bmpStride(Width)) * (Height - 1 - y) + 3 * x;
                const uint32_t pixel = uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16;
                // The mask drops the top 8 bits, which a 24-bit file does not hold. ASSERT stops
                // at the first wrong pixel, where EXPECT could print 3072 messages for one file.
                ASSERT_EQ(pixel, expected[y * Width + x] & 0xFFFFFF) << "file " << number << " at " << x << "," << y;
            }
    }
}

TEST(CheckSignal, FirstSigintStopsCleanlyWithCompleteOutputsAndTheVerdictSoFar)
{
    ScratchDirectory dir;
    CheckProcess process(dir, {"--duration", "1h", "--json", "run.json", "--csv", "run.csv"}, CalmCard);
    // A signal sent before the program handles it would simply kill it, and fetched would still be
    // 0. A frame line in the log shows that the run is under way.
    ASSERT_TRUE(process.waitForLog("Loading frame #", LogTimeout));
    process.signal(SIGINT);
    const CheckEnd end = process.wait(RunTimeout);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_TRUE(contains(end.out, "quorvel-check: INTERRUPTED, ")) << end.out;
    EXPECT_TRUE(contains(end.out, "stopped by a signal")) << end.out;
    const json result = readJson(dir / "run.json");
    EXPECT_EQ(end.exitCode, 4) << "a stopped run is never a pass";
    EXPECT_EQ(result["exit_code"], 4);
    EXPECT_EQ(result["verdict"], "interrupted");
    EXPECT_EQ(result["stopped_by_signal"], true);
    EXPECT_GT(result["frames"]["fetched"], 0);
    const std::vector<std::string> rows = lines(readTextFile(dir / "run.csv"));
    // How many rows there are depends on when the signal arrived, so only the header and one row
    // are certain.
    ASSERT_GE(rows.size(), 2u) << "the header and the row at the end";
    // The last CSV row and the JSON must give the same number of fetched frames, which shows that
    // both were written from the final counts. They are compared as text, so the cell must be a
    // plain whole number.
    EXPECT_EQ(std::to_string(uint64_t(result["frames"]["fetched"])),
              [&] {
                  // fetched is the eighth column
                  std::istringstream row(rows.back());
                  std::string cell;
                  // Each getline overwrites cell, so after eight rounds it holds the eighth
                  // column.
                  for (int i = 0; i < 8; ++i)
                      std::getline(row, cell, ',');
                  return cell;
              }());
    const std::string log = readTextFile(dir / "log/Quorvel_check00.log");
    EXPECT_TRUE(contains(log, "Frames: fetched ")) << log;
    EXPECT_TRUE(contains(log, "Verdict: ")) << log;
}

TEST(CheckSignal, SecondSigintEndsAtOnceLeavingNoHalfWrittenFile)
{
    ScratchDirectory dir;
    CheckProcess process(dir, {"--duration", "1h", "--json", "run.json", "--csv", "run.csv", "--quiet"},
                         CalmCard);
    ASSERT_TRUE(process.waitForLog("Loading frame #", LogTimeout));
    process.signal(SIGINT);
    // Sent without a pause, so the two may merge: a signal that is still pending is not queued a
    // second time. The program may then see only one and stop cleanly, which is why both ends are
    // accepted below.
    process.signal(SIGINT);
    const CheckEnd end = process.wait(RunTimeout);
    // Either the second signal came first, or the run had ended already.
    if (end.exited) {
        EXPECT_TRUE(std::filesystem::exists(dir / "run.json"));
    } else {
        // It must be SIGINT itself that ended the process, not a crash on the way out. The report
        // must then be missing altogether and not be there in part.
        EXPECT_EQ(end.signal, SIGINT);
        EXPECT_FALSE(std::filesystem::exists(dir / "run.json"));
    }
    for (const std::string &name : dir.entries())
        EXPECT_NE(name[0], '.') << "a temporary file left behind: " << name;
    // Holds for both ends: even a process killed by the signal must have left a CSV file with its
    // complete header.
    EXPECT_EQ(lines(readTextFile(dir / "run.csv")).front() + "\n", statisticsCsvHeader());
}

struct UsageCase {
    const char *name;
    std::vector<std::string> arguments;
    int exitCode;
    const char *message;  // on standard error
};

void PrintTo(const UsageCase &c, std::ostream *out)
{
    *out << c.name;
}

class CheckUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CheckUsage, EndsWithItsCodeAndMessageLeavingNoOutputBehind)
{
    const UsageCase &c = GetParam();
    ScratchDirectory dir;
    std::vector<std::string> arguments = c.arguments;
    // Each case also names a CSV file. This shows that a refused command line leaves none behind,
    // and gives the cases where two options name one file their second name.
    arguments.insert(arguments.end(), {"--csv", "run.csv"});
    const CheckEnd end = runCheckProcess(dir, arguments);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, c.exitCode);
    EXPECT_TRUE(contains(end.err, c.message)) << end.err;
    EXPECT_EQ(end.out, "");
    // The first two names are the files that hold the process's own output; a log may exist as
    // well. Anything else, run.csv included, was left behind by a run that never started.
    for (const std::string &name : dir.entries())
        EXPECT_TRUE(name == "stdout.txt" || name == "stderr.txt" || name == "log") << name << " left behind";
}

// Some values sit just past a limit: 18446744073709551616 is 2^64, one more than 64 bits hold, and
// 2562048 hours in nanoseconds just exceed a signed 64-bit number. "./run.csv" and "run.csv"
// differ as text, so the program must compare files and not spellings. "stdout.txt" serves as an
// existing plain file.
INSTANTIATE_TEST_SUITE_P(
    BadUsage, CheckUsage,
    ::testing::Values(
        UsageCase{"unknown_option", {"--speed", "3"}, 2, "--speed"},
        UsageCase{"duration_and_frames", {"--duration", "5s", "--frames", "10"}, 2, "excludes"},
        UsageCase{"duration_zero", {"--duration", "0"}, 2, "--duration: takes"},
        UsageCase{"duration_zero_seconds", {"--duration", "0s"}, 2, "--duration: takes"},
        UsageCase{"duration_word", {"--duration", "abc"}, 2, "--duration: takes"},
        UsageCase{"duration_without_unit", {"--duration", "60"}, 2, "--duration: takes"},
        UsageCase{"frames_zero", {"--frames", "0"}, 2, "--frames: takes a whole number above 0"},
        UsageCase{"frames_negative", {"--frames", "-3"}, 2, "--frames: takes a whole number above 0"},
        UsageCase{"max_late_negative", {"--max-late", "-1"}, 2, "--max-late: takes a whole number"},
        UsageCase{"rate_negative", {"--rate1", "-5"}, 2, "--rate1"},
        UsageCase{"empty_json", {"--json", ""}, 2, "--json"},
        UsageCase{"unwritable_json", {"--json", "/nonexistent/run.json"}, 2, "--json: cannot write"},
        UsageCase{"json_on_a_directory", {"--json", "."}, 2, "--json: \".\" is a directory"},
        UsageCase{"json_on_a_device", {"--json", "/dev/null"}, 2, "is a character device"},
        UsageCase{"two_outputs_one_file", {"--json", "./run.csv"}, 2, "--csv and --json name the same file"},
        UsageCase{"frame_log_on_the_csv", {"--frame-log", "run.csv"}, 2, "--csv and --frame-log name the same file"},
        UsageCase{"duration_beyond_a_week", {"--duration", "2562048h"}, 2, "--duration: takes"},
        UsageCase{"frames_overflowing", {"--frames", "99999999999999999999"}, 2, "--frames: takes"},
        UsageCase{"max_late_overflowing", {"--max-late", "18446744073709551616"}, 2, "--max-late: takes"},
        UsageCase{"rate1_zero", {"--rate1", "0"}, 2, "--rate1: takes"},
        UsageCase{"store_on_a_file", {"--store", "stdout.txt"}, 2, "cannot store frames"}),
    [](const ::testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });

struct UnwritableCase {
    const char *path;
    const char *reason;
};

class UnwritableCsv : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableCsv, IsSaidClearlyWithTheReason)
{
    const UnwritableCase &c = GetParam();
    ScratchDirectory dir;
    const CheckEnd end = runCheckProcess(dir, {"--csv", c.path, "--json", "run.json"});
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, 2);
    // reason is the system's own text for the error, so the user learns why the path failed and
    // not only that it did.
    EXPECT_TRUE(contains(end.err, "--csv: cannot write \"" + std::string(c.path) + "\": " + c.reason)) << end.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "run.json"));
}

// Even root may not create files in /sys.
INSTANTIATE_TEST_SUITE_P(Paths, UnwritableCsv,
                         ::testing::Values(UnwritableCase{"/nonexistent/run.csv", "No such file or directory"},
                                           UnwritableCase{"/sys/run.csv", "Permission denied"}));

TEST(CheckUsage, HelpAndVersionEndWithZero)
{
    ScratchDirectory dir;
    const CheckEnd help = runCheckProcess(dir, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The last entry is not an option but a piece of the list of exit codes, which the help must
    // show as well.
    for (const char *option : {"--duration", "--frames", "--timeout", "--rate1", "--rate2", "--max-late",
                               "--max-failures", "--max-missed", "--max-latency", "--store", "--dual-pixel", "--csv",
                               "--json", "--frame-log", "--junit", "--metrics", "--metrics-interval", "--label",
                               "--push", "--quiet", "--log-dir", "--version", "4 interrupted"})
        EXPECT_TRUE(contains(help.out, option)) << option;
    const CheckEnd version = runCheckProcess(dir, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Compared as a whole, so nothing else may be printed. QUORVEL_VERSION has to be a string
    // literal, since it is joined with its neighbours at compile time.
    EXPECT_EQ(version.out, "quorvel-check " QUORVEL_VERSION "\n");
}

}  // namespace
