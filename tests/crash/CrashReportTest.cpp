// SPDX-License-Identifier: GPL-3.0-or-later
// Each test runs crash_child, which really crashes, and then reads how it
// ended, its standard error and its log file.

#include "CrashTestLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <tuple>

#include <cinttypes>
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
    std::vector<std::string> report;     // texts of the log's report lines
};

// Runs the child in a directory of its own, which also takes its log;
// environment entries ("NAME=value") are added to its environment.
Child runChild(const std::string &kind, const std::string &thread,
               const std::vector<std::string> &environment = {})
{
    char pattern[] = "/tmp/crash_test.XXXXXX";
    const char *directory = mkdtemp(pattern);
    EXPECT_NE(directory, nullptr);
    Child child;
    if (!directory)
        return child;
    const fs::path dir(directory);
    pid_t pid = fork();
    if (pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        int errors = open((dir / ErrorsFileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errors, STDERR_FILENO);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        for (const std::string &entry : environment)
            putenv(const_cast<char *>(entry.c_str()));
        if (chdir(directory) == 0)
            execl(ChildProgram, ChildProgram, kind.c_str(), thread.c_str(), directory, nullptr);
        _exit(127);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status))
        child.signal = WTERMSIG(status);
    else
        child.exitCode = WEXITSTATUS(status);
    child.errors = readLines(dir / ErrorsFileName);
    child.hasLog = fs::exists(dir / LogFileName);
    for (const std::string &line : readLines(dir / LogFileName)) {
        if (line.size() < LogPrefixLength)
            continue;
        std::string text = line.substr(LogPrefixLength);
        child.hasLineBeforeCrash = child.hasLineBeforeCrash || text == LineBeforeCrash;
        if (!startsWith(line, "F "))
            continue;
        if (startsWith(text, CallStackPrefix) || startsWith(text, FaultPrefix)
            || text == InProcessWalkLine)
            child.report.push_back(text);
    }
    fs::remove_all(dir);
    return child;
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

}  // namespace
