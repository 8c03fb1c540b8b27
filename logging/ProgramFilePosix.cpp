// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFile.h"

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

// Asks the kernel both questions: the link /proc/self/exe names the program, and stat gives a
// file's time, broken down as UTC.
bool programFilePath(char *buffer, std::size_t size) noexcept
{
    if (size == 0)
        return false;
    const ssize_t length = ::readlink("/proc/self/exe", buffer, size);
    // A path that fills the buffer may have been cut.
    if (length < 0 || static_cast<std::size_t>(length) >= size)
        return false;
    // readlink adds no terminator; the length check above keeps room for it.
    buffer[length] = '\0';
    return true;
}

bool fileModificationTime(const char *path, FileTime &time) noexcept
{
    struct stat info;
    std::tm utc{};
    if (::stat(path, &info) != 0 || ::gmtime_r(&info.st_mtim.tv_sec, &utc) == nullptr)
        return false;
    // tm counts years from 1900 and months from 0.
    time.year = utc.tm_year + 1900;
    time.month = utc.tm_mon + 1;
    time.day = utc.tm_mday;
    time.hour = utc.tm_hour;
    time.minute = utc.tm_min;
    time.second = utc.tm_sec;
    time.millisecond = static_cast<int>(info.st_mtim.tv_nsec / 1000000);
    return true;
}
