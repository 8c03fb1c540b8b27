// SPDX-License-Identifier: GPL-3.0-or-later
// The log file's Windows behaviour: others read the current file while it is
// written, and an old file that a reader holds open is reported, not lost
// track of.

#include "LogFileTestSupport.h"

#include "LogMessage.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <windows.h>

namespace {

// A handle that closes itself.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle()
    {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

std::string eventName(const char *role)
{
    return "quorvel-logfile-" + std::to_string(GetCurrentProcessId()) + "-" + role;
}

// A child process (HoldFileOpen) holding a file open for reading for as long
// as this object lives.
class ReaderProcess {
public:
    explicit ReaderProcess(const std::string &path)
        : ready_(CreateEventA(nullptr, TRUE, FALSE, eventName("ready").c_str())),
          release_(CreateEventA(nullptr, TRUE, FALSE, eventName("release").c_str()))
    {
        std::string command = std::string("\"") + HOLD_FILE_OPEN_PROGRAM + "\" \"" + path + "\" "
                              + eventName("ready") + " " + eventName("release");
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &info);
        if (!started_)
            return;
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        // Either the file is open or the child has ended without opening it.
        const HANDLE either[] = {ready_.get(), process_};
        opened_ = WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0;
    }
    ~ReaderProcess()
    {
        if (!started_)
            return;
        SetEvent(release_.get());
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
    }
    bool holdsFile() const { return started_ && opened_; }

private:
    Handle ready_;
    Handle release_;
    bool started_ = false;
    bool opened_ = false;
    HANDLE process_ = nullptr;
};

std::string readWhileShared(const std::string &path)
{
    const Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file.valid()) << "cannot open " << path << " for reading: " << GetLastError();
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (file.valid() && ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    return content;
}

using LogFileOnWindows = LogFileTest;

TEST_F(LogFileOnWindows, OthersReadTheCurrentFileWhileItIsWrittenButCannotWriteIt)
{
    auto file = makeLogFile(MainFileSize, MainFilesKept);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
    LogMessage(Info, "a line while the file is open").send();
    waitUntilWritten(*file);
    const std::string name = seriesName(directory, 0);

    // The writer keeps the file open between bursts: a reader sees what it
    // has written so far.
    EXPECT_NE(readWhileShared(name).find("a line while the file is open\n"), std::string::npos);
    const Handle writer(CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(writer.valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    // A reader that holds the file open does not stop the writer.
    const Handle reader(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader.valid());
    LogMessage(Info, "a line while a reader holds the file").send();
    waitUntilWritten(*file);
    EXPECT_NE(readWhileShared(name).find("a line while a reader holds the file\n"),
              std::string::npos);
}

TEST_F(LogFileOnWindows, AnOldFileHeldOpenByAReaderIsReportedAndTheSeriesGoesOn)
{
    // Number 1 follows 0 and deletes number 9 (two kept of ten), which
    // another process holds open for reading.
    const std::string oldest = seriesName(directory, 9, 1);
    fs::create_directories(directory);
    std::ofstream(oldest, std::ios::binary) << "an old log\n";
    // Older than number 0, which the series goes on with.
    setModificationTime(oldest, std::time(nullptr) - 3600);
    std::ofstream(seriesName(directory, 0, 1), std::ios::binary) << "the current log\n";
    const ReaderProcess reader(oldest);
    ASSERT_TRUE(reader.holdsFile());

    const auto file = rotateToTheSecondFileOfTwo();

    const std::string warning = masked("W LogFile: Cannot delete old log file \"" + oldest
                                       + "\". Error=" + systemErrorReport(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(captured.count(warning), 1u);
    EXPECT_EQ(maskTimes(readFile(seriesName(directory, 1, 1))),
              warning + masked("I a line for the second file"));
    EXPECT_EQ(readFile(oldest), "an old log\n");
}

}  // namespace
