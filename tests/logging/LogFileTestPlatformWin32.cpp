// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFileTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <windows.h>

// GetTempPathA looks at TMP first.
const char TemporaryDirectoryVariable[] = "TMP";

fs::path ownTemporaryFolder(const fs::path &temporary)
{
    return temporary;
}

std::string modificationText(const char *path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    EXPECT_TRUE(GetFileAttributesExA(path, GetFileExInfoStandard, &data));
    SYSTEMTIME utc{};
    FileTimeToSystemTime(&data.ftLastWriteTime, &utc);
    char text[64];
    // SYSTEMTIME holds the full year, months from 1 and milliseconds, so nothing is adjusted here.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%03d", utc.wYear, utc.wMonth,
                  utc.wDay, utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds);
    return text;
}

std::string programPath()
{
    char path[MAX_PATH];
    // A null module means the running program. The returned length leaves out the terminator, so
    // it is the length of the string built below.
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_GT(length, 0u);
    return std::string(path, length);
}

std::string directoryAsFileError()
{
    // Windows answers an attempt to open a directory as a file with this code, where POSIX has
    // EISDIR.
    return systemErrorReport(ERROR_ACCESS_DENIED);
}

void setModificationTime(const fs::path &path, std::time_t seconds)
{
    // FILETIME counts 100 ns steps from 1601, 11644473600 s before 1970.
    constexpr uint64_t EpochOffset = 11644473600ULL;
    // For seconds = 0 this gives 116444736000000000, the FILETIME of 1970-01-01.
    const uint64_t ticks = (static_cast<uint64_t>(seconds) + EpochOffset) * 10000000ULL;
    // FILETIME takes the low 32 bits first, then the high ones.
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const HANDLE file = CreateFileA(path.string().c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The result is kept until the handle is closed, because a failing ASSERT returns from the
    // function at once.
    const bool set = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    ASSERT_TRUE(set);
}

fs::path damagedCopy(const fs::path &program, const fs::path &copy)
{
    // The headers alone: the resource section lies far beyond them.
    constexpr std::size_t HeadersSize = 1024;
    std::ifstream in(program, std::ios::binary);
    std::string headers(HeadersSize, '\0');
    // A program shorter than HeadersSize ends the read early; gcount then limits the copy to the
    // bytes really read.
    in.read(headers.data(), HeadersSize);
    std::ofstream(copy, std::ios::binary).write(headers.data(), in.gcount());
    return copy;
}
