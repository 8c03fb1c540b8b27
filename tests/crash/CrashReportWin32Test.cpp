// SPDX-License-Identifier: GPL-3.0-or-later
// Each test runs crash_child, which really crashes, and then reads how it
// ended and the crash report in its log file.

#include "CrashTestLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

constexpr const char *ChildProgram = CRASH_CHILD_PROGRAM;
constexpr const char *ChildSource = CRASH_CHILD_SOURCE;
constexpr const char *LogFileName = "Pelvar_GUI00.log";
constexpr std::size_t LogPrefixLength = 27;
constexpr const char *CallStackPrefix = "CALL STACK ";
constexpr const char *FaultPrefix = "Access violation at ";
constexpr const char *FaultSuffix = ", please report a bug.";

// The number of the source line of crash_child marked "crash line: <what>".
int markedLine(const std::string &what)
{
    const std::vector<std::string> lines = readLines(ChildSource);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("// crash line: " + what) != std::string::npos)
            return static_cast<int>(i + 1);
    ADD_FAILURE() << "no line marked " << what;
    return 0;
}

struct Child {
    DWORD exitCode = 0;
    std::vector<std::string> report;  // texts of the log's report lines
};

Child runChild(const std::string &mode)
{
    const fs::path directory =
        fs::temp_directory_path()
        / ("crash_test-" + std::to_string(GetCurrentProcessId()) + "-" + mode);
    fs::remove_all(directory);
    fs::create_directories(directory);
    std::string command = std::string("\"") + ChildProgram + "\" " + mode + " \""
                          + directory.string() + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    Child child;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        ADD_FAILURE() << "cannot start " << command << ": " << GetLastError();
        return child;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    GetExitCodeProcess(info.hProcess, &child.exitCode);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    for (const std::string &line : readLines(directory / LogFileName)) {
        if (line.size() < LogPrefixLength || !startsWith(line, "F "))
            continue;
        const std::string text = line.substr(LogPrefixLength);
        if (startsWith(text, CallStackPrefix) || startsWith(text, FaultPrefix))
            child.report.push_back(text);
    }
    fs::remove_all(directory);
    return child;
}

struct CrashCase {
    const char *mode;
    DWORD exitCode;        // the exception's code, as the system ends the process with it
    const char *marker;    // the crash line's marker
    const char *function;  // the function of the faulting frame
};

class CrashReportOnWindows : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReportOnWindows, FaultLineSetUpModulesAndTheFaultingFrameWithItsSourceLine)
{
    const CrashCase &c = GetParam();
    const Child child = runChild(c.mode);
    EXPECT_EQ(child.exitCode, c.exitCode) << std::hex << child.exitCode;
    ASSERT_FALSE(child.report.empty());

    // The fault line first: 16 hexadecimal digits of the exception address.
    const std::string &fault = child.report.front();
    ASSERT_TRUE(startsWith(fault, FaultPrefix)) << fault;
    EXPECT_EQ(fault.size(), std::string(FaultPrefix).size() + 16 + std::string(FaultSuffix).size())
        << fault;
    EXPECT_EQ(fault.substr(fault.size() - std::string(FaultSuffix).size()), FaultSuffix);

    bool setUp = false, system = false, program = false;
    for (const std::string &line : child.report) {
        setUp = setUp || startsWith(line, "CALL STACK SymInit: Symbol-SearchPath: '");
        system = system || startsWith(line, "CALL STACK OS-Version: ");
        // The program's own module line with the version of its resource.
        program = program
                  || (line.find("crash_child.exe:crash_child.exe (") != std::string::npos
                      && line.find(", fileVersion: 1.2.3.4 .") != std::string::npos);
    }
    EXPECT_TRUE(setUp);
    EXPECT_TRUE(system);
    EXPECT_TRUE(program);

    // The frame of the crash line: "<file> (<line>): <function>".
    const std::string frame = std::string("CrashChildWin32.cpp (")
                              + std::to_string(markedLine(c.marker)) + "): ";
    bool found = false;
    for (const std::string &line : child.report)
        if (line.find(frame) != std::string::npos && line.find(c.function) != std::string::npos)
            found = true;
    EXPECT_TRUE(found) << "no frame \"" << frame << c.function << "\" in the report:\n"
                       << ::testing::PrintToString(child.report);
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashReportOnWindows,
    ::testing::Values(
        CrashCase{"null-write", EXCEPTION_ACCESS_VIOLATION, "null write", "writeThroughNull"},
        CrashCase{"null-worker", EXCEPTION_ACCESS_VIOLATION, "null write", "writeThroughNull"},
        CrashCase{"divide", EXCEPTION_INT_DIVIDE_BY_ZERO, "divide", "divide"},
        CrashCase{"exception", 0xE0517545, "throw", "throwUncaught"}),
    [](const auto &info) {
        std::string name = info.param.mode;
        for (char &c : name)
            if (c == '-')
                c = '_';
        return name;
    });

}  // namespace
