// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFileTestSupport.h"

#include "LogMessage.h"
#include "SystemError.h"
#include "VersionNote.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

// The header of every log this program writes shows this.
QUORVEL_VERSION_NOTE("1.2.3.4", "logfile_tests");

CapturedLines::CapturedLines() : RecordingTarget(Other) {}

CapturedLines::~CapturedLines()
{
    // Before the condition variable goes.
    retire();
}

void CapturedLines::outputMessage(int level, const char *line)
{
    // The line is recorded before the lock is taken and the waiters are woken. Passing through the
    // lock matters: a waiter that has just counted too few lines holds it until it sleeps, so the
    // notification cannot fall between its check and its sleep.
    RecordingTarget::outputMessage(level, line);
    std::lock_guard<std::mutex> guard(lock);
    added.notify_all();
}

std::size_t CapturedLines::waitFor(const std::string &text, std::size_t count)
{
    // Compares against the masked line, so a text that includes a time must be given with
    // MaskedTime in its place.
    auto matching = [&] {
        std::size_t found = 0;
        for (const RecordedLine &recorded : lines())
            found += maskTimes(recorded.line).find(text) != std::string::npos;
        return found;
    };
    std::unique_lock<std::mutex> guard(lock);
    // The condition is checked before the first sleep and again after each wake-up. On a timeout
    // nothing fails here; the caller sees the shortfall in the returned number.
    added.wait_for(guard, std::chrono::seconds(10), [&] { return matching() >= count; });
    return matching();
}

std::size_t CapturedLines::count(const std::string &text)
{
    // Zero lines are there at once, so this never sleeps. A caller has to make sure beforehand
    // that the lines it expects have been dispatched.
    return waitFor(text, 0);
}

void LogFileTest::SetUp()
{
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterised tests contain '/', which would turn the one directory into nested
    // ones.
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char &c : name)
        if (c == '/')
            c = '-';
    // The process id keeps test programs that run at the same time out of each other's
    // directories.
    directory = fs::temp_directory_path()
                / ("quorvel-logfile-" + std::to_string(::getpid()) + "-" + name);
    // Process ids come round again, so an aborted run may have left files under this very name.
    fs::remove_all(directory);
    fs::create_directories(directory);
    LogStateTest::SetUp();
    logFlags = FlattenLines;
    ASSERT_TRUE(attachMessageTarget(&captured));
}

void LogFileTest::TearDown()
{
    fs::remove_all(directory);
}

std::unique_ptr<LogFile> LogFileTest::makeLogFile(uint32_t maxFileSize, uint32_t filesKept)
{
    auto file = std::make_unique<LogFile>(maxFileSize, filesKept);
    // EXPECT rather than ASSERT, since ASSERT needs a function that returns void.
    EXPECT_TRUE(attachMessageTarget(file.get()));
    return file;
}

std::string LogFileTest::seriesName(const fs::path &in, uint32_t number, int numberWidth)
{
    char name[64];
    // Width 0 stands for a name without a number, "Pelvar_GUI.log"; width 2 makes number 0
    // "Pelvar_GUI00.log", and width 1 makes number 9 "Pelvar_GUI9.log".
    if (numberWidth == 0)
        std::snprintf(name, sizeof name, "%s.%s", TestPrefix, TestExtension);
    else
        std::snprintf(name, sizeof name, "%s%0*u.%s", TestPrefix, numberWidth, number,
                      TestExtension);
    // The log joins its directory and a name with '/' on every platform,
    // unless the directory (the system's temporary one) ends in a separator.
    std::string joined = in.string();
    if (joined.empty() || (joined.back() != '/' && joined.back() != '\\'))
        joined += '/';
    return joined + name;
}

std::unique_ptr<LogFile> LogFileTest::rotateToTheSecondFileOfTwo()
{
    auto file = makeLogFile(1200, 2);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 1);
    waitUntilWritten(*file);
    // The empty string padded to a width of 900 adds 900 blanks, which with the header and the
    // text take the file past 1200 bytes. Waiting after each step has this line on disk before the
    // next one is queued, so that one opens the second file.
    LogMessage(Info, "a line that brings the first file past its limit%*s", 900, "").send();
    waitUntilWritten(*file);
    LogMessage(Info, "a line for the second file").send();
    waitUntilWritten(*file);
    return file;
}

std::vector<std::string> LogFileTest::filesIn(const fs::path &in) const
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(in))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order; sorting lets tests compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

TemporaryDirectory::TemporaryDirectory(const fs::path &path)
{
    // An unset variable leaves previous without a value, which differs from one set to an empty
    // text: the destructor removes the first and restores the second.
    if (const char *old = std::getenv(TemporaryDirectoryVariable))
        previous = old;
    fs::create_directories(path);
    ::setenv(TemporaryDirectoryVariable, path.string().c_str(), 1);
}

TemporaryDirectory::~TemporaryDirectory()
{
    if (previous)
        ::setenv(TemporaryDirectoryVariable, previous->c_str(), 1);
    else
        ::unsetenv(TemporaryDirectoryVariable);
}

void waitUntilWritten(LogFile &file)
{
    file.flush(20000, 1);
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {
// "yyyy/mm/dd hh:mm:ss.mmm" with 'd' for each digit.
constexpr char TimeShape[] = "dddd/dd/dd dd:dd:dd.ddd";
// Without the terminator, 23 characters.
constexpr std::size_t TimeLength = sizeof TimeShape - 1;

bool isTimeAt(const std::string &text, std::size_t at)
{
    if (at + TimeLength > text.size())
        return false;
    for (std::size_t i = 0; i < TimeLength; ++i) {
        const char c = text[at + i];
        // isdigit is undefined for negative values, which a plain char beyond ASCII can have,
        // hence the cast.
        if (TimeShape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != TimeShape[i])
            return false;
    }
    return true;
}
}

std::string maskTimes(const std::string &text)
{
    static const std::string kept = "Modification: ";
    std::string result = text;
    for (std::size_t at = 0; at < result.size(); ++at) {
        if (!isTimeAt(result, at))
            continue;
        // The size check comes first because at - kept.size() would wrap around near the start of
        // the text. MaskedTime is as long as the time it replaces, so later positions do not
        // shift.
        if (at < kept.size() || result.compare(at - kept.size(), kept.size(), kept) != 0)
            result.replace(at, TimeLength, MaskedTime);
        // Goes to the time's last character and the loop's ++at steps past it, for a kept time as
        // well as a masked one.
        at += TimeLength - 1;
    }
    return result;
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The end lies after the line feed. A last line without one is kept as it is: "a\nb" gives
        // "a\n" and "b", and an empty text gives no lines.
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string masked(const std::string &levelAndText)
{
    return levelAndText.substr(0, 2) + MaskedTime + "  " + levelAndText.substr(2) + "\n";
}

std::string systemErrorReport(uint32_t code)
{
    char buffer[SystemErrorTextSize];
    std::string text = systemErrorText(code, buffer, sizeof buffer);
    // A line break in the system's text is flattened, as the log does.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    char number[16];
    // Eight digits with leading zeros: code 21 gives "0x00000015".
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(code));
    return std::string(number) + " (" + text + ")";
}
