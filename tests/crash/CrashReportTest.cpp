// SPDX-License-Identifier: GPL-3.0-or-later
// Each test runs crash_child, which really crashes, and then reads how it
// ended, its standard error and its log file.

#include "CrashTestLines.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <tuple>

#include <chrono>
#include <cinttypes>
#include <ctime>
#include <iterator>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char *ChildProgram = CRASH_CHILD_PROGRAM;
constexpr const char *ChildSource = CRASH_CHILD_SOURCE;
constexpr const char *LogFileName = "Pelvar_GUI00.log";
constexpr const char *ErrorsFileName = "stderr.txt";
constexpr std::size_t LogPrefixLength = 27;
constexpr const char *CallStackPrefix = "CALL STACK ";
constexpr const char *FaultPrefix = "Access violation at ";
constexpr const char *FaultSuffix = ", please report a bug.";
constexpr const char *NullWrite = "(anonymous namespace)::writeThroughNull(int*)";
constexpr const char *LineBeforeCrash = "The last line before the crash.";
constexpr const char *InProcessWalkLine =
    "The crash walker could not be started or could not attach; the call stack is walked "
    "inside the crashed process.";
constexpr const char *WatchdogLine = "The crash report did not finish in time; it is cut off.";
constexpr char ElfMagic[] = "\x7f" "ELF";

bool endsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size()
           && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isModuleLine(const std::string &line)
{
    return line.find(", SymType: '") != std::string::npos;
}

// "<file> (<line>): <function>" or "<address> (<module>): <file>: <function>".
bool isFrameLine(const std::string &line)
{
    std::size_t open = line.find(" (");
    if (open == std::string::npos)
        return false;
    if (open == 16 && line.find_first_not_of("0123456789ABCDEF") == 16)
        return true;
    std::size_t close = line.find("): ", open);
    return close != std::string::npos && close > open + 2
           && line.find_first_not_of("0123456789", open + 2) == close;
}

struct Child {
    int signal = 0;   // the signal that ended it; 0 when it exited
    int exitCode = 0;
    std::vector<std::string> errors;     // standard error, line by line
    bool hasLog = false;
    bool hasLineBeforeCrash = false;
    bool logEndsWithLineBreak = false;
    std::vector<std::string> report;     // texts of the log's report lines
    long long faultToEndMs = -1;         // from the fault line's time to the end seen
};

// Where the child's standard error goes.
enum class ErrorsTo {
    File,               // a file the test reads
    FullPipe,           // a pipe that is full and that nobody reads
    PipeWithoutReader,  // a pipe whose reading end is closed
};

struct ChildSetup {
    std::vector<std::string> environment;  // "NAME=value" entries added
    ErrorsTo errors = ErrorsTo::File;
    std::string program = ChildProgram;
    std::string logDirectory;  // empty: the child's own directory
    std::string logName = LogFileName;
};

constexpr const char *DroppedLinesTail = " lines of the crash report could not be written to standard error.";
constexpr const char *IncompleteWalkLead = "walk incomplete: ";
// Far beyond the report's own bound: a child still running then hangs.
constexpr auto EndBound = std::chrono::seconds(90);

// The write end of a pipe that takes no more bytes; its reading end stays
// open, unread, in readEnd.
int fullPipe(int &readEnd)
{
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    char fill[4096] = {};
    while (write(ends[1], fill, sizeof fill) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);
    readEnd = ends[0];
    return ends[1];
}

// The log line's time in milliseconds of the day ("F YYYY/MM/DD hh:mm:ss.mmm").
long long lineTimeMs(const std::string &line)
{
    int hours = 0, minutes = 0, seconds = 0, millis = 0;
    if (std::sscanf(line.c_str() + 13, "%d:%d:%d.%d", &hours, &minutes, &seconds, &millis) != 4)
        return -1;
    return ((hours * 60LL + minutes) * 60 + seconds) * 1000 + millis;
}

long long nowMsOfDay()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + millis;
}

// Waits for the child's end up to EndBound; a child still running then is
// killed and the test fails.
int waitForEnd(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + EndBound;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return status;
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "the child did not end within " << EndBound.count() << " s";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return status;
        }
        usleep(10000);
    }
}

// Runs the child in a directory of its own, which also takes its log
// unless the setup says otherwise.
Child runChild(const std::string &kind, const std::string &thread, const ChildSetup &setup)
{
    char pattern[] = "/tmp/crash_test.XXXXXX";
    const char *directory = mkdtemp(pattern);
    EXPECT_NE(directory, nullptr);
    Child child;
    if (!directory)
        return child;
    const fs::path dir(directory);
    const fs::path logDir = setup.logDirectory.empty() ? dir : fs::path(setup.logDirectory);
    int readEnd = -1;
    int errors = -1;
    if (setup.errors == ErrorsTo::File) {
        errors = open((dir / ErrorsFileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    } else {
        errors = fullPipe(readEnd);
        if (setup.errors == ErrorsTo::PipeWithoutReader) {
            close(readEnd);
            readEnd = -1;
        }
    }
    pid_t pid = fork();
    if (pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        dup2(errors, STDERR_FILENO);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        for (const std::string &entry : setup.environment)
            putenv(const_cast<char *>(entry.c_str()));
        if (chdir(directory) == 0)
            execl(setup.program.c_str(), setup.program.c_str(), kind.c_str(), thread.c_str(),
                  logDir.c_str(), nullptr);
        _exit(127);
    }
    close(errors);
    const int status = waitForEnd(pid);
    const long long endMs = nowMsOfDay();
    if (readEnd >= 0)
        close(readEnd);
    if (WIFSIGNALED(status))
        child.signal = WTERMSIG(status);
    else
        child.exitCode = WEXITSTATUS(status);
    child.errors = readLines(dir / ErrorsFileName);
    const fs::path logPath = logDir / setup.logName;
    child.hasLog = fs::exists(logPath);
    {
        std::ifstream in(logPath, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        child.logEndsWithLineBreak = !content.empty() && content.back() == '\n';
    }
    for (const std::string &line : readLines(logPath)) {
        if (line.size() < LogPrefixLength)
            continue;
        std::string text = line.substr(LogPrefixLength);
        child.hasLineBeforeCrash = child.hasLineBeforeCrash || text == LineBeforeCrash;
        if (!startsWith(line, "F "))
            continue;
        if (startsWith(text, FaultPrefix))
            child.faultToEndMs = endMs - lineTimeMs(line);
        if (startsWith(text, CallStackPrefix) || startsWith(text, FaultPrefix)
            || text == InProcessWalkLine || startsWith(text, IncompleteWalkLead)
            || endsWith(text, DroppedLinesTail))
            child.report.push_back(text);
    }
    fs::remove_all(dir);
    return child;
}

Child runChild(const std::string &kind, const std::string &thread,
               const std::vector<std::string> &environment = {})
{
    ChildSetup setup;
    setup.environment = environment;
    return runChild(kind, thread, setup);
}

// The number of the line of the child's source that carries the marker.
int markedLine(const std::string &marker)
{
    std::vector<std::string> lines = readLines(ChildSource);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (endsWith(lines[i], "// crash line: " + marker))
            return static_cast<int>(i + 1);
    }
    ADD_FAILURE() << "no crash line marked " << marker;
    return 0;
}

// The kit's lines on standard error, without anything else the child wrote.
// Lines one below the other, for a failure's message.
std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + '\n';
    return text;
}

std::vector<std::string> kitLines(const Child &child)
{
    std::vector<std::string> lines;
    for (const std::string &line : child.errors) {
        if (startsWith(line, "SymInit: ") || startsWith(line, "OS-Version: ")
            || isModuleLine(line) || startsWith(line, "ERROR: ") || isFrameLine(line))
            lines.push_back(line);
    }
    return lines;
}

// The log holds the fault line and then every line of the walk, each as
// "CALL STACK <line> ." (the line break flattened to a blank): the report
// was written out completely before the process ended.
void expectCompleteReport(const Child &child)
{
    ASSERT_FALSE(child.report.empty());
    const std::string &fault = child.report[0];
    EXPECT_TRUE(startsWith(fault, FaultPrefix) && endsWith(fault, FaultSuffix)) << fault;
    EXPECT_EQ(fault.size(), std::string(FaultPrefix).size() + 16 + std::string(FaultSuffix).size())
        << fault;
    std::vector<std::string> walk = kitLines(child);
    ASSERT_EQ(child.report.size(), walk.size() + 1);
    for (std::size_t i = 0; i < walk.size(); ++i)
        EXPECT_EQ(child.report[i + 1], CallStackPrefix + walk[i] + " .");
}

// Set-up, system, modules (the program's and the C library's among them),
// then frames and errors only.
void expectLineOrder(const std::vector<std::string> &walk)
{
    ASSERT_GT(walk.size(), 4u);
    EXPECT_TRUE(startsWith(walk[0], "SymInit: Symbol-SearchPath: '.;")) << walk[0];
    EXPECT_TRUE(startsWith(walk[1], "OS-Version: ")) << walk[1];
    std::size_t frames = 2;
    bool sawProgram = false, sawLibc = false;
    while (frames < walk.size() && isModuleLine(walk[frames])) {
        sawProgram = sawProgram || walk[frames].find(":crash_child (") != std::string::npos;
        sawLibc = sawLibc || walk[frames].find(":libc.so.6 (") != std::string::npos;
        ++frames;
    }
    EXPECT_TRUE(sawProgram);
    EXPECT_TRUE(sawLibc);
    ASSERT_LT(frames, walk.size());
    for (std::size_t i = frames; i < walk.size(); ++i) {
        EXPECT_FALSE(isModuleLine(walk[i])) << walk[i];
        EXPECT_FALSE(startsWith(walk[i], "SymInit: ") || startsWith(walk[i], "OS-Version: "))
            << walk[i];
    }
}

// The child's source file as a frame line names it: the full path, or a
// path relative to the build folder where the compiler was told to write
// relative paths (a compiler cache that shares objects between folders).
bool isChildSource(const std::string &file)
{
    const std::string tail = "/tests/crash/CrashChild.cpp";
    return file == ChildSource || (startsWith(file, ".") && endsWith(file, tail));
}

// A frame line names the function with the child's source file; with a
// marker, at the marked line.
bool hasFrame(const std::vector<std::string> &walk, const std::string &function,
              const std::string &marker)
{
    std::string suffix = "): " + function;
    for (const std::string &line : walk) {
        std::size_t open = line.find(" (");
        if (open == std::string::npos || !isChildSource(line.substr(0, open))
            || !endsWith(line, suffix))
            continue;
        std::string number = line.substr(open + 2, line.size() - suffix.size() - open - 2);
        if (marker.empty() || number == std::to_string(markedLine(marker)))
            return true;
    }
    return false;
}

// Every module line names a file of loaded code (an ELF file, or the
// kernel's virtual library): no mapped data file such as a font.
void expectModulesAreCode(const std::vector<std::string> &walk)
{
    for (const std::string &line : walk) {
        if (!isModuleLine(line) || startsWith(line, "[vdso"))
            continue;
        std::string path = line.substr(0, line.find(':'));
        char magic[4] = {};
        std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
        EXPECT_EQ(std::string(magic, sizeof magic), std::string(ElfMagic, 4)) << line;
    }
}

// A server that accepts connections (the kernel completes them) and never
// answers: a debug-information query to it would wait for good.
class SilentServer {
public:
    SilentServer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr *>(&address), length), 0);
        EXPECT_EQ(listen(fd_, 64), 0);
        EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length), 0);
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~SilentServer() { close(fd_); }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    const std::string &url() const { return url_; }

private:
    int fd_ = -1;
    std::string url_;
};

// The kinds of crash, each with how it ends and the frame it must show.
struct CrashKind {
    const char *name;
    int signal;
    const char *function;
    const char *marker;  // empty: the frame's line is not fixed
    // Its fault lies in the C library's allocator, which AddressSanitizer
    // replaces with its own (and then reports the fault itself).
    bool needsLibcHeap;
};

constexpr CrashKind Kinds[] = {
    {"null", SIGSEGV, NullWrite, "null write", false},
    {"abort", SIGABRT, "(anonymous namespace)::callAbort()", "abort", false},
    {"divide", SIGFPE, "(anonymous namespace)::divide(int, int)", "divide", false},
    {"exception", SIGABRT, "(anonymous namespace)::throwUncaught()", "throw", false},
    {"overflow", SIGSEGV, "(anonymous namespace)::recurse(int)", "", false},
    {"double-free", SIGABRT, "(anonymous namespace)::freeTwice()", "double free", true},
    {"heap-overrun", SIGABRT, "(anonymous namespace)::overrunAndFree()", "heap overrun", true},
    {"ring-locked", SIGSEGV, NullWrite, "null write", false},
    {"heap-locked", SIGSEGV, NullWrite, "null write", true},
    {"debuginfod", SIGSEGV, NullWrite, "null write", false},
};

constexpr const char *Threads[] = {"gui", "interrupt", "writer", "worker"};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// Runs one crash and checks its report: the fault line, the call stack
// complete in the log and on standard error, in order, with the faulting
// function at its line and modules of code only; the process ended with
// the crash's signal before the watchdog; the log's line from before the
// crash kept.
void expectReportOf(const CrashKind &kind, const std::string &thread)
{
    SilentServer server;
    std::vector<std::string> environment;
    if (std::string(kind.name) == "debuginfod")
        environment.push_back("DEBUGINFOD_URLS=" + server.url());
    Child child = runChild(kind.name, thread, environment);
    EXPECT_EQ(child.signal, kind.signal) << "exit code " << child.exitCode;
    EXPECT_TRUE(child.hasLineBeforeCrash);
    for (const std::string &line : child.errors)
        EXPECT_NE(line, WatchdogLine);
    std::vector<std::string> walk = kitLines(child);
    expectCompleteReport(child);
    expectLineOrder(walk);
    expectModulesAreCode(walk);
    EXPECT_TRUE(hasFrame(walk, kind.function, kind.marker)) << kind.function;
}

// GTEST_SKIP ends only the function it is written in: each test skips with
// its own.
#define SKIP_WITHOUT_LIBC_HEAP(kind)                                                               \
    if ((kind).needsLibcHeap && UnderAddressSanitizer)                                             \
    GTEST_SKIP() << (kind).name << ": AddressSanitizer replaces the C library's allocator"

std::string caseName(std::string name)
{
    for (char &c : name)
        if (c == '-')
            c = '_';
    return name;
}

class Crash : public ::testing::TestWithParam<std::tuple<CrashKind, const char *>> {};

TEST_P(Crash, LeavesACompleteReportAndEndsWithItsSignal)
{
    const auto &[kind, thread] = GetParam();
    SKIP_WITHOUT_LIBC_HEAP(kind);
    expectReportOf(kind, thread);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfCrash, Crash, ::testing::Combine(::testing::ValuesIn(Kinds), ::testing::ValuesIn(Threads)),
    [](const ::testing::TestParamInfo<std::tuple<CrashKind, const char *>> &info) {
        return caseName(std::get<0>(info.param).name) + "_on_" + std::get<1>(info.param);
    });

// Two processes that keep both cores busy while the test runs.
class BusyMachine : public ::testing::TestWithParam<CrashKind> {
protected:
    static constexpr int BusyProcesses = 2;
    static constexpr int Repeats = 2;

    void SetUp() override
    {
        for (pid_t &pid : busy_) {
            pid = fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            ASSERT_GT(pid, 0);
        }
    }

    void TearDown() override
    {
        for (pid_t pid : busy_) {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }

private:
    pid_t busy_[BusyProcesses] = {};
};

TEST_P(BusyMachine, EveryReportIsComplete)
{
    const CrashKind &kind = GetParam();
    SKIP_WITHOUT_LIBC_HEAP(kind);
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        for (const char *thread : Threads) {
            SCOPED_TRACE(std::string(thread) + " thread, run " + std::to_string(repeat + 1));
            expectReportOf(kind, thread);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfCrash, BusyMachine, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<CrashKind> &info) {
                             return caseName(info.param.name);
                         });

TEST(CrashReport, FaultAddressIsTheFaultingInstruction)
{
    Child child = runChild("null", "gui");
    ASSERT_FALSE(child.report.empty());
    uintptr_t fault = std::strtoull(child.report[0].c_str() + std::strlen(FaultPrefix), nullptr, 16);
    // The null write faults inside the program itself, whose module line
    // gives its range.
    for (const std::string &line : kitLines(child)) {
        std::size_t at = line.find(":crash_child (");
        if (at == std::string::npos || !isModuleLine(line))
            continue;
        uintptr_t base = 0;
        std::size_t size = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + at, ":crash_child (%16" SCNxPTR "), size: %zu", &base,
                              &size),
                  2)
            << line;
        EXPECT_GE(fault, base);
        EXPECT_LT(fault, base + size);
        return;
    }
    ADD_FAILURE() << "no module line for the program";
}

// The child carries version data; libdw's file (libdw-0.188.so) has none and
// no versioned name.
TEST(CrashReport, ModuleLinesHaveTheFileVersionWhereTheFileHasOne)
{
    Child child = runChild("null", "worker");
    bool sawProgram = false, sawLibdw = false;
    for (const std::string &line : kitLines(child)) {
        if (!isModuleLine(line))
            continue;
        if (line.find(":crash_child (") != std::string::npos) {
            sawProgram = true;
            EXPECT_TRUE(endsWith(line, "', fileVersion: 1.2.3.4")) << line;
        } else if (line.find(":libdw-") != std::string::npos) {
            sawLibdw = true;
            EXPECT_TRUE(endsWith(line, "'")) << line;
        }
    }
    EXPECT_TRUE(sawProgram);
    EXPECT_TRUE(sawLibdw);
}

TEST(CrashReport, TwoThreadsCrashingAtOnceGiveOneReport)
{
    Child child = runChild("two-threads", "main");
    EXPECT_EQ(child.signal, SIGSEGV);
    expectCompleteReport(child);
    int faults = 0;
    for (const std::string &text : child.report)
        faults += startsWith(text, FaultPrefix);
    EXPECT_EQ(faults, 1);
}

TEST(CrashReport, BeforeLoggingTheLinesStillReachStandardError)
{
    Child child = runChild("before-logging", "main");
    EXPECT_EQ(child.signal, SIGSEGV);
    EXPECT_FALSE(child.hasLog);
    std::vector<std::string> walk = kitLines(child);
    expectLineOrder(walk);
    EXPECT_TRUE(hasFrame(walk, NullWrite, "null write"));
}

// The walker cannot attach: the report says so right after the fault line
// and is walked inside the crashed process, complete all the same.
TEST(CrashReport, WithoutPtraceTheReportIsWalkedInsideTheProcess)
{
    Child child = runChild("no-ptrace", "main");
    EXPECT_EQ(child.signal, SIGSEGV);
    EXPECT_TRUE(child.hasLineBeforeCrash);
    ASSERT_GE(child.report.size(), 2u);
    EXPECT_EQ(child.report[1], InProcessWalkLine);
    EXPECT_NE(std::find(child.errors.begin(), child.errors.end(), InProcessWalkLine),
              child.errors.end());
    child.report.erase(child.report.begin() + 1);
    std::vector<std::string> walk = kitLines(child);
    expectCompleteReport(child);
    expectLineOrder(walk);
    expectModulesAreCode(walk);
    EXPECT_TRUE(hasFrame(walk, NullWrite, "null write"));
}

// Walked inside the process (no ptrace) while another thread holds the
// heap's lock: the walk blocks, and the watchdog ends the process.
TEST(CrashReport, BlockedReportIsCutOffByTheWatchdog)
{
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer replaces the C library's allocator";
    Child child = runChild("blocked-report", "main");
    EXPECT_EQ(child.signal, SIGSEGV);
    ASSERT_FALSE(child.errors.empty());
    EXPECT_EQ(child.errors.back(), WatchdogLine);
}

// The crashed process's own data is broken where the report reads it.
TEST(CrashReport, FaultInsideTheReportEndsTheProcess)
{
    Child child = runChild("fault-in-report", "main");
    EXPECT_EQ(child.signal, SIGSEGV);
    EXPECT_TRUE(kitLines(child).empty());
}

// ---- Surroundings that misbehave: every report still ends with the crash's
// own signal, within its bound, saying what it could not do. ----

// A walker put in the real one's place beside a copy of the child, as a
// shell script; "$REAL" names the real walker, copied beside it.
class ReplacedWalker {
public:
    explicit ReplacedWalker(const std::string &script)
    {
        char pattern[] = "/tmp/crash_walker.XXXXXX";
        const char *made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        dir_ = made ? made : "";
        const fs::path child = fs::path(ChildProgram);
        fs::copy_file(child, dir_ / "crash_child");
        fs::copy_file(child.parent_path() / "quorvel-crashwalk", dir_ / "real-walker");
        const fs::path walker = dir_ / "quorvel-crashwalk";
        std::ofstream(walker) << "#!/bin/sh\nREAL=\"$(dirname \"$0\")/real-walker\"\n" << script << "\n";
        fs::permissions(walker, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                    | fs::perms::others_read | fs::perms::others_exec);
        // Leave the directory to anyone: the non-dumpable child runs as nobody.
        fs::permissions(dir_, fs::perms::all);
    }
    ~ReplacedWalker() { fs::remove_all(dir_); }
    ReplacedWalker(const ReplacedWalker &) = delete;
    ReplacedWalker &operator=(const ReplacedWalker &) = delete;

    std::string program() const { return (dir_ / "crash_child").string(); }

private:
    fs::path dir_;
};

struct SurroundingsCase {
    const char *name;
    const char *mode;           // the child's special mode
    ErrorsTo errors;
    const char *walkerScript;   // replaces the walker; null: the real one
    // "walk incomplete: <this>..." expected; null: none; empty: either, as long
    // as the frames are there.
    const char *incompleteWhy;
    bool inProcessWalk;         // the walker cannot attach
    bool droppedLines;          // standard error took not every line
    bool fullDisk;              // the log lies on a file system with no byte left
    const char *logName;        // where the report is read
};

void PrintTo(const SurroundingsCase &c, std::ostream *out)
{
    *out << c.name;
}

constexpr SurroundingsCase SurroundingsCases[] = {
    {"errors_to_a_full_pipe", "plain", ErrorsTo::FullPipe, nullptr, nullptr, false, true, false, LogFileName},
    {"errors_to_a_pipe_without_reader", "plain", ErrorsTo::PipeWithoutReader, nullptr, nullptr, false, true, false,
     LogFileName},
    {"no_descriptor_left_all_leaked", "no-descriptors", ErrorsTo::File, nullptr, nullptr, false, false, false,
     LogFileName},
    {"log_name_taken_by_a_fifo", "fifo-log", ErrorsTo::File, nullptr, nullptr, false, false, false,
     "Pelvar_GUI00.old"},
    {"walker_that_hangs", "plain", ErrorsTo::File, "sleep 1000", "the crash walker did not finish within ", false,
     false, false, LogFileName},
    {"walker_killed_mid_walk", "plain", ErrorsTo::File, "\"$REAL\" \"$@\" | head -n 3; kill -9 $$",
     "the crash walker ended with signal 9", false, false, false, LogFileName},
    {"walker_without_its_end_line", "plain", ErrorsTo::File, "\"$REAL\" \"$@\" | head -n 3",
     "the crash walker ended without its end line", false, false, false, LogFileName},
    // Its lines and its end line, but not one frame: walked again inside.
    {"walker_that_walks_no_frame", "plain", ErrorsTo::File, "echo end; exit 4", "the crash walker walked no frame",
     false, false, false, LogFileName},
    // Mostly the walker runs out of memory and aborts, but not always; when
    // it does not, it may still walk no frame.
    {"walker_in_60_mib", "plain", ErrorsTo::File, "ulimit -v 61440; exec \"$REAL\" \"$@\"", "", false, false,
     false, LogFileName},
    // The walker reads the crashed process through its mem file instead.
    {"seccomp_refuses_process_vm_readv", "no-process-vm-readv", ErrorsTo::File, nullptr, nullptr, false, false,
     false, LogFileName},
    {"non_dumpable_normal_user", "non-dumpable", ErrorsTo::File, nullptr, nullptr, true, false, false,
     LogFileName},
    {"full_disk", "full-disk", ErrorsTo::File, nullptr, nullptr, false, false, true, LogFileName},
};

class Surroundings : public ::testing::TestWithParam<SurroundingsCase> {};

TEST_P(Surroundings, ReportEndsWithTheCrashsSignalSayingWhatItCouldNotDo)
{
    const SurroundingsCase &c = GetParam();
    std::unique_ptr<ReplacedWalker> walker;
    ChildSetup setup;
    setup.logName = c.logName;
    setup.errors = c.errors;
    if (c.walkerScript) {
        walker = std::make_unique<ReplacedWalker>(c.walkerScript);
        setup.program = walker->program();
    }
    std::unique_ptr<SmallFileSystem> disk;
    if (c.fullDisk) {
        disk = std::make_unique<SmallFileSystem>(64 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "no small file system to fill: " << disk->reason();
        setup.logDirectory = disk->path();
    }
    const Child child = runChild(c.mode, "main", setup);
    EXPECT_EQ(child.signal, SIGSEGV) << "exit code " << child.exitCode;
    std::cout << "[ timing   ] " << c.name << ": fault to end " << child.faultToEndMs << " ms\n";
    for (const std::string &line : child.errors)
        EXPECT_NE(line, WatchdogLine);
    if (c.errors == ErrorsTo::File) {
        // The fault line reaches standard error too.
        EXPECT_TRUE(std::any_of(child.errors.begin(), child.errors.end(),
                                [](const std::string &line) { return startsWith(line, FaultPrefix); }));
        std::vector<std::string> walk = kitLines(child);
        EXPECT_TRUE(hasFrame(walk, NullWrite, "null write")) << joined(child.errors);
    }
    if (c.fullDisk) {
        // Whole lines only, however much of the report fitted.
        EXPECT_TRUE(child.logEndsWithLineBreak);
        return;
    }
    ASSERT_FALSE(child.report.empty());
    EXPECT_TRUE(startsWith(child.report[0], FaultPrefix)) << child.report[0];
    std::vector<std::string> logged;
    for (const std::string &text : child.report) {
        if (startsWith(text, CallStackPrefix))
            logged.push_back(text.substr(std::strlen(CallStackPrefix), text.size() - std::strlen(CallStackPrefix) - 2));
    }
    EXPECT_TRUE(hasFrame(logged, NullWrite, "null write"));
    // The C library's frames are named too: the walk could open every
    // module's files, however many descriptors the process used up.
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string &line) {
        return endsWith(line, "): __libc_start_call_main");
    }));
    const auto has = [&child](const std::string &lead) {
        return std::any_of(child.report.begin(), child.report.end(),
                           [&lead](const std::string &text) { return startsWith(text, lead); });
    };
    if (!c.incompleteWhy) {
        EXPECT_FALSE(has(IncompleteWalkLead));
    } else if (*c.incompleteWhy) {
        EXPECT_TRUE(has(IncompleteWalkLead + std::string(c.incompleteWhy)));
    }
    EXPECT_EQ(has(InProcessWalkLine), c.inProcessWalk);
    EXPECT_EQ(std::any_of(child.report.begin(), child.report.end(),
                          [](const std::string &text) { return endsWith(text, DroppedLinesTail); }),
              c.droppedLines);
}

INSTANTIATE_TEST_SUITE_P(Misbehaving, Surroundings, ::testing::ValuesIn(SurroundingsCases),
                         [](const ::testing::TestParamInfo<SurroundingsCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
