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

// The number of the source line of source marked "crash line: <what>".
int markedLineOf(const char *source, const std::string &what)
{
    const std::vector<std::string> lines = readLines(source);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("// crash line: " + what) != std::string::npos)
            return static_cast<int>(i + 1);
    ADD_FAILURE() << "no line marked " << what;
    return 0;
}

int markedLine(const std::string &what) { return markedLineOf(ChildSource, what); }

struct Child {
    DWORD exitCode = 0;
    std::vector<std::string> report;  // texts of the log's report lines
    std::string minidumpStart;        // the first bytes of the minidump the report names
};

constexpr const char *MinidumpPrefix = "CALL STACK Minidump: ";
constexpr std::size_t MinidumpSignatureSize = 4;

// The first bytes of the file the report's minidump line names, which is
// to have the log's name with ".dmp".
std::string minidumpStart(const std::vector<std::string> &report, const char *logFileName)
{
    for (const std::string &line : report) {
        if (!startsWith(line, MinidumpPrefix) || line.back() != '.')
            continue;
        // The walker's lines end in " .".
        std::string path = line.substr(std::string(MinidumpPrefix).size(),
                                       line.size() - std::string(MinidumpPrefix).size() - 1);
        path.erase(path.find_last_not_of(' ') + 1);
        const fs::path expected = fs::path(logFileName).replace_extension(".dmp");
        if (fs::path(path).filename() != expected)
            return "named " + path;
        std::ifstream in(path, std::ios::binary);
        std::string start(MinidumpSignatureSize, '\0');
        in.read(start.data(), std::streamsize(start.size()));
        return in ? start : std::string();
    }
    return {};
}

// A fresh folder for one run's log.
fs::path runDirectory(const std::string &name)
{
    const fs::path directory =
        fs::temp_directory_path() / ("crash_test-" + std::to_string(GetCurrentProcessId()) + "-" + name);
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

// Runs command to its end, then reads the report from the log file in
// directory and removes the directory.
Child runAndRead(std::string command, const fs::path &directory, const char *logFileName)
{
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
    for (const std::string &line : readLines(directory / logFileName)) {
        if (line.size() < LogPrefixLength || !startsWith(line, "F "))
            continue;
        const std::string text = line.substr(LogPrefixLength);
        if (startsWith(text, CallStackPrefix) || startsWith(text, FaultPrefix))
            child.report.push_back(text);
    }
    child.minidumpStart = minidumpStart(child.report, logFileName);
    fs::remove_all(directory);
    return child;
}

Child runChild(const std::string &mode)
{
    const fs::path directory = runDirectory(mode);
    return runAndRead(std::string("\"") + ChildProgram + "\" " + mode + " \"" + directory.string() + "\"",
                      directory, LogFileName);
}

// Whether the report has a frame "<file> (<line>): <function>", line 0
// standing for any.
bool hasFrame(const Child &child, const std::string &file, int line, const std::string &function)
{
    const std::string frame = file + " (" + (line != 0 ? std::to_string(line) + "): " : "");
    for (const std::string &text : child.report) {
        const std::size_t at = text.find(frame);
        if (at != std::string::npos && text.find(function, at + frame.size()) != std::string::npos)
            return true;
    }
    return false;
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

    // The frame of the crash line, from the stripped program's symbol file.
    EXPECT_TRUE(hasFrame(child, "CrashChildWin32.cpp", markedLine(c.marker), c.function))
        << "no frame of " << c.function << " in the report:\n" << ::testing::PrintToString(child.report);
    // The minidump beside the log, named in the report.
    EXPECT_EQ(child.minidumpStart, "MDMP") << ::testing::PrintToString(child.report);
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

// quorvel-check, stripped as shipped, on a device library that crashes in
// itself or makes the program crash in its own code: the report names the
// faulting function and line from the symbol files beside the two.
struct DeviceCrashCase {
    const char *mode;       // HUDAQ_CRASH
    const char *file;       // the faulting frame's source file
    const char *marker;     // its crash line's marker in CrashingDeviceWin32.cpp; null: any line
    const char *function;
};

class CheckCrashReport : public ::testing::TestWithParam<DeviceCrashCase> {};

TEST_P(CheckCrashReport, NamesTheFaultingFunctionAndLine)
{
    const DeviceCrashCase &c = GetParam();
    const fs::path directory = runDirectory(std::string("check-") + c.mode);
    SetEnvironmentVariableA("HUDAQ_LIBRARY", CRASHING_DEVICE_LIBRARY);
    SetEnvironmentVariableA("HUDAQ_CRASH", c.mode);
    const Child child = runAndRead(std::string("\"") + CHECK_PROGRAM + "\" --frames 1 --log-dir \""
                                       + directory.string() + "\"",
                                   directory, "Quorvel_check00.log");
    EXPECT_EQ(child.exitCode, EXCEPTION_ACCESS_VIOLATION) << std::hex << child.exitCode;
    const int line = c.marker != nullptr ? markedLineOf(CRASHING_DEVICE_SOURCE, c.marker) : 0;
    EXPECT_TRUE(hasFrame(child, c.file, line, c.function))
        << "no frame of " << c.function << " in the report:\n" << ::testing::PrintToString(child.report);
    EXPECT_EQ(child.minidumpStart, "MDMP") << ::testing::PrintToString(child.report);
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, CheckCrashReport,
    ::testing::Values(DeviceCrashCase{"device", "CrashingDeviceWin32.cpp", "device", "writeThroughNull"},
                      DeviceCrashCase{"program", "HudaqLibrary.cpp", nullptr, "HudaqLibrary::"}),
    [](const auto &info) { return std::string(info.param.mode); });

}  // namespace
