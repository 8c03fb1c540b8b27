// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashLog.h"

#include "LogFile.h"
#include "LogLine.h"
#include "LogMessage.h"
#include "LogTargets.h"
#include "kits/files/RegularFile.h"
#include "WholeWrite.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Large enough for every line of a usual report in one write.
constexpr std::size_t CrashLineSize = 16 * 1024;
constexpr int NoFile = -1;
constexpr int Unopened = -2;
// keptFd once the report has taken it: the writer then leaves it open.
constexpr int TakenByReport = -3;

std::atomic<long> utcOffsetSeconds{0};
char lineBuffer[CrashLineSize];
std::size_t lineLength = 0;
int logFd = Unopened;
// Where the line being written began in the file, to cut a partial line.
off_t lineStart = -1;

// The writer's side: the current file's descriptor and its name.
std::atomic<int> keptFd{NoFile};
char keptPath[LogFileSeries::MaxNameLength + 1] = {};

bool mainLogFileAttached() noexcept
{
    if (mainLogFile.level.load(std::memory_order_relaxed) < Fatal)
        return false;
    for (const LogTargetSlot &slot : logTargets) {
        if (slot.target.load() == &mainLogFile)
            return true;
    }
    return false;
}

// The descriptor the writer kept; else, before the writer has opened a
// file, the current file opened now, a regular file only. The file stays
// open for the rest of the report.
int logFile() noexcept
{
    if (logFd != Unopened)
        return logFd;
    logFd = NoFile;
    if (!mainLogFileAttached())
        return logFd;
    const int kept = keptFd.exchange(TakenByReport);
    if (kept >= 0) {
        logFd = kept;
        return logFd;
    }
    char path[LogFileSeries::MaxNameLength + 1];
    if (mainLogFile.crashLogPath().read(path, sizeof path)) {
        NameTakenBy taken;
        do {
            logFd = openRegularFile(path, O_WRONLY | O_CREAT | O_APPEND, 0644, taken);
        } while (logFd < 0 && errno == EINTR && taken == NameTakenBy::Nothing);
        if (logFd < 0)
            logFd = NoFile;
    }
    return logFd;
}

void writeOut() noexcept
{
    const int fd = logFile();
    if (fd >= 0 && !writeWhole(fd, lineBuffer, lineLength)) {
        // A full disk: whole lines only, as the writer keeps them.
        if (lineStart >= 0) {
            [[maybe_unused]] const int cut = ftruncate(fd, lineStart);
        }
        logFd = NoFile;
    }
    lineLength = 0;
}

void append(const char *text, bool flatten) noexcept
{
    for (const char *c = text; *c != '\0'; ++c) {
        if (lineLength == CrashLineSize)
            writeOut();
        lineBuffer[lineLength++] = flatten && (*c == '\n' || *c == '\r') ? ' ' : *c;
    }
}

// The local time from the clock and the offset noted at start-up: localtime_r
// takes the C library's time-zone lock.
void appendPrefix() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    using namespace std::chrono;
    const seconds local{now.tv_sec + utcOffsetSeconds.load(std::memory_order_relaxed)};
    const sys_days day = floor<days>(sys_seconds(local));
    const year_month_day date(day);
    const hh_mm_ss time(local - day.time_since_epoch());
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = static_cast<int>(time.hours().count());
    fields.tm_min = static_cast<int>(time.minutes().count());
    fields.tm_sec = static_cast<int>(time.seconds().count());
    char prefix[LogPrefixLength + 1];
    formatLogPrefixAt(prefix, levelLetter(Fatal), fields,
                      static_cast<int>(now.tv_nsec / 1000000));
    append(prefix, false);
}

}  // namespace

void prepareCrashLog() noexcept
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        utcOffsetSeconds = local.tm_gmtoff;
}

void keepCrashLogFile(const char *path) noexcept
{
    if (std::strncmp(path, keptPath, sizeof keptPath) == 0 && keptFd.load() >= 0)
        return;
    NameTakenBy taken;
    const int fd = openRegularFile(path, O_WRONLY | O_APPEND, 0, taken);
    if (fd < 0)
        return;
    int previous = keptFd.load();
    if (previous == TakenByReport || !keptFd.compare_exchange_strong(previous, fd)) {
        ::close(fd);
        return;
    }
    if (previous >= 0)
        ::close(previous);
    std::strncpy(keptPath, path, sizeof keptPath - 1);
}

void writeCrashLogLine(const char *lead, const char *text, const char *tail) noexcept
{
    if (logFile() < 0)
        return;
    const bool flatten = logFlags.load(std::memory_order_relaxed) & FlattenLines;
    lineStart = lseek(logFd, 0, SEEK_END);
    lineLength = 0;
    appendPrefix();
    append(lead, flatten);
    append(text, flatten);
    append(tail, flatten);
    append("\n", false);
    writeOut();
}
