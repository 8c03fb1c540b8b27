// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashLog.h"

#include "LogFile.h"
#include "LogLine.h"
#include "LogMessage.h"
#include "LogTargets.h"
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

std::atomic<long> utcOffsetSeconds{0};
char lineBuffer[CrashLineSize];
std::size_t lineLength = 0;
int logFd = Unopened;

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

// The file stays open for the rest of the report.
int logFile() noexcept
{
    if (logFd != Unopened)
        return logFd;
    logFd = NoFile;
    char path[LogFileSeries::MaxNameLength + 1];
    if (mainLogFileAttached() && mainLogFile.crashLogPath().read(path, sizeof path)) {
        do {
            logFd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
        } while (logFd < 0 && errno == EINTR);
        if (logFd < 0)
            logFd = NoFile;
    }
    return logFd;
}

void writeOut() noexcept
{
    const int fd = logFile();
    if (fd >= 0)
        writeWhole(fd, lineBuffer, lineLength);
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

void writeCrashLogLine(const char *lead, const char *text, const char *tail) noexcept
{
    if (logFile() < 0)
        return;
    const bool flatten = logFlags.load(std::memory_order_relaxed) & FlattenLines;
    lineLength = 0;
    appendPrefix();
    append(lead, flatten);
    append(text, flatten);
    append(tail, flatten);
    append("\n", false);
    writeOut();
}
