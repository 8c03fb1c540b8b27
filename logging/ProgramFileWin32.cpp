// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFile.h"

#include <windows.h>

bool programFilePath(char *buffer, std::size_t size) noexcept
{
    if (size == 0)
        return false;
    const DWORD room = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    const DWORD length = GetModuleFileNameA(nullptr, buffer, room);
    // A path that fills the buffer has been cut.
    return length > 0 && length < room;
}

bool fileModificationTime(const char *path, FileTime &time) noexcept
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    // As the file system records it: no conversion to local time.
    SYSTEMTIME utc;
    if (!FileTimeToSystemTime(&found.ftLastWriteTime, &utc))
        return false;
    time.year = utc.wYear;
    time.month = utc.wMonth;
    time.day = utc.wDay;
    time.hour = utc.wHour;
    time.minute = utc.wMinute;
    time.second = utc.wSecond;
    time.millisecond = utc.wMilliseconds;
    return true;
}
