// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the log file's tests: a directory of each test's own, a
// target that keeps every line the log dispatches, and file contents with
// their times masked.

#include "LogFile.h"
#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace fs = std::filesystem;

// Records every line dispatched to it and lets a test wait for lines.
class CapturedLines : public RecordingTarget {
public:
    CapturedLines();
    ~CapturedLines() override;

    void outputMessage(int level, const char *line) override;

    // Waits (a few seconds at most) until `count` lines contain `text`, their
    // times masked as maskTimes does; returns how many do.
    std::size_t waitFor(const std::string &text, std::size_t count = 1);
    std::size_t count(const std::string &text);

private:
    std::mutex lock;
    std::condition_variable added;
};

// A directory of the test's own, the capture attached to the log, and the
// flags start-up leaves (only FlattenLines).
class LogFileTest : public LogStateTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A log file attached to the log, as start-up attaches mainLogFile.
    std::unique_ptr<LogFile> makeLogFile(uint32_t maxFileSize, uint32_t filesKept);
    // Name of file `number` of the test's series in `in`.
    static std::string seriesName(const fs::path &in, uint32_t number, int numberWidth = 2);
    std::vector<std::string> filesIn(const fs::path &in) const;
    // A log of one-digit numbers, files of 1200 bytes and two kept, that has
    // written its first file full and "a line for the second file" into
    // number 1: going on to it deleted number 9.
    std::unique_ptr<LogFile> rotateToTheSecondFileOfTwo();

    fs::path directory;
    CapturedLines captured;
};

// Sets the system's temporary directory for one test and puts it back.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const fs::path &path);
    ~TemporaryDirectory();

private:
    std::optional<std::string> previous;
};

// The sizes of mainLogFile's series.
constexpr uint32_t MainFileSize = 10000000;
constexpr uint32_t MainFilesKept = 99;

constexpr char TestPrefix[] = "Pelvar_GUI";
constexpr char TestExtension[] = "log";

// Waits until the writer has written everything queued.
void waitUntilWritten(LogFile &file);

std::string readFile(const fs::path &path);
// Every "yyyy/mm/dd hh:mm:ss.mmm" replaced by "YYYY/MM/DD hh:mm:ss.mmm",
// except the program file's modification time, which a test can know.
std::string maskTimes(const std::string &text);
// What maskTimes puts in place of a time.
constexpr char MaskedTime[] = "YYYY/MM/DD hh:mm:ss.mmm";
// A log line as the file holds it, its time masked, from the level letter,
// a blank and the text ("I text").
std::string masked(const std::string &levelAndText);
// The lines of a text, each with its line feed.
std::vector<std::string> splitLines(const std::string &text);
// A file's last-write time in UTC, as the header shows it.
std::string modificationText(const char *path);
// A copy of a program file whose version data cannot be read: on Linux
// with the other byte order in its identification, on Windows cut short
// before its resources.
fs::path damagedCopy(const fs::path &program, const fs::path &copy);
// The environment variable that names the system's temporary directory.
extern const char TemporaryDirectoryVariable[];
// Where the log falls back to when the system's temporary directory is
// `temporary`: this user's folder in it (on Windows the directory itself),
// made as the log makes it when it is missing.
fs::path ownTemporaryFolder(const fs::path &temporary);
// Sets a file's last-write time to `seconds` since the epoch.
void setModificationTime(const fs::path &path, std::time_t seconds);
// The path of this test program.
std::string programPath();
// The end of the report of a log file that is a directory: the code and the
// text the system gives for opening or deleting a directory as a file.
std::string directoryAsFileError();
// How the log reports a system error code: its number and the system's text.
std::string systemErrorReport(uint32_t code);
