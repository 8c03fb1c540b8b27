// Each test runs crash_child, which really crashes, and then reads how it
// ended, its standard error and its log file.

#include <gtest/gtest.h>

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

std::vector<std::string> readLines(const fs::path &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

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
    std::vector<std::string> report;     // texts of the log's report lines
};

// Runs the child in a directory of its own, which also takes its log.
Child runChild(const std::string &mode)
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
        if (chdir(directory) == 0)
            execl(ChildProgram, ChildProgram, mode.c_str(), directory, nullptr);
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
        if (line.size() < LogPrefixLength || !startsWith(line, "F "))
            continue;
        std::string text = line.substr(LogPrefixLength);
        if (startsWith(text, CallStackPrefix) || startsWith(text, FaultPrefix))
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

// A frame line names the function with the child's source file; with a
// marker, at the marked line.
bool hasFrame(const std::vector<std::string> &walk, const std::string &function,
              const std::string &marker)
{
    std::string prefix = std::string(ChildSource) + " (";
    std::string suffix = "): " + function;
    for (const std::string &line : walk) {
        if (!startsWith(line, prefix) || !endsWith(line, suffix))
            continue;
        if (marker.empty() || line == prefix + std::to_string(markedLine(marker)) + suffix)
            return true;
    }
    return false;
}

struct CrashCase {
    const char *mode;
    int signal;
    const char *function;
    const char *marker;  // empty: the frame's line is not fixed
};

class Crash : public ::testing::TestWithParam<CrashCase> {};

TEST_P(Crash, LeavesACompleteReportAndEndsWithItsSignal)
{
    const CrashCase &c = GetParam();
    Child child = runChild(c.mode);
    EXPECT_EQ(child.signal, c.signal) << "exit code " << child.exitCode;
    std::vector<std::string> walk = kitLines(child);
    expectCompleteReport(child);
    expectLineOrder(walk);
    EXPECT_TRUE(hasFrame(walk, c.function, c.marker)) << c.function;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfCrash, Crash,
    ::testing::Values(CrashCase{"null-gui", SIGSEGV, NullWrite, "null write"},
                      CrashCase{"null-worker", SIGSEGV, NullWrite, "null write"},
                      CrashCase{"abort", SIGABRT, "(anonymous namespace)::callAbort()", "abort"},
                      CrashCase{"divide", SIGFPE, "(anonymous namespace)::divide(int, int)",
                                "divide"},
                      CrashCase{"exception", SIGABRT, "(anonymous namespace)::throwUncaught()",
                                "throw"},
                      CrashCase{"overflow", SIGSEGV, "(anonymous namespace)::recurse(int)", ""}),
    [](const ::testing::TestParamInfo<CrashCase> &info) {
        std::string name = info.param.mode;
        for (char &c : name)
            if (c == '-')
                c = '_';
        return name;
    });

TEST(CrashReport, FaultAddressIsTheFaultingInstruction)
{
    Child child = runChild("null-gui");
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
    Child child = runChild("null-worker");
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
    Child child = runChild("two-threads");
    EXPECT_EQ(child.signal, SIGSEGV);
    expectCompleteReport(child);
    int faults = 0;
    for (const std::string &text : child.report)
        faults += startsWith(text, FaultPrefix);
    EXPECT_EQ(faults, 1);
}

TEST(CrashReport, BeforeLoggingTheLinesStillReachStandardError)
{
    Child child = runChild("before-logging");
    EXPECT_EQ(child.signal, SIGSEGV);
    EXPECT_FALSE(child.hasLog);
    std::vector<std::string> walk = kitLines(child);
    expectLineOrder(walk);
    EXPECT_TRUE(hasFrame(walk, NullWrite, "null write"));
}

TEST(CrashReport, BlockedReportIsCutOffByTheWatchdog)
{
    Child child = runChild("blocked-report");
    EXPECT_EQ(child.signal, SIGSEGV);
    ASSERT_FALSE(child.errors.empty());
    EXPECT_EQ(child.errors.back(), "The crash report did not finish in time; it is cut off.");
}

TEST(CrashReport, FaultInsideTheReportEndsTheProcess)
{
    Child child = runChild("fault-in-report");
    EXPECT_EQ(child.signal, SIGSEGV);
    EXPECT_TRUE(kitLines(child).empty());
}

}  // namespace
