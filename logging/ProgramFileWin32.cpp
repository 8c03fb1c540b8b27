// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFile.h"

#include "kits/files/WideText.h"

#include <windows.h>

bool programFilePath(char *buffer, std::size_t size) noexcept
{
    if (size == 0)
        return false;
    try {
        // The longest path Windows has, in UTF-16 units.
        std::wstring path(32768, L'\0');
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0 || length >= path.size())
            return false;
        path.resize(length);
        const std::string utf8 = narrowed(path);
        // A path that fills the buffer would be cut.
        if (utf8.size() >= size)
            return false;
        utf8.copy(buffer, utf8.size());
        buffer[utf8.size()] = '\0';
        return true;
    } catch (...) {
        return false;
    }
}

bool fileModificationTime(const char *path, FileTime &time) noexcept
{
    std::wstring name;
    if (!widened(path, name))
        return false;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(name.c_str(), &found);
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
