// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogDirectory.h"
#include "LogFileChoice.h"

#include "kits/files/RegularFile.h"

#include <io.h>
#include <windows.h>

namespace {

// The search for "*" also lists "." and ".." and any subfolders; their directory attribute keeps
// them out.
bool isPlainFile(const WIN32_FIND_DATAA &found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// FILETIME counts 100 ns steps from 1601, 11644473600 s before 1970.
struct timespec asTimespec(const FILETIME &time)
{
    constexpr uint64_t StepsPerSecond = 10000000;
    constexpr uint64_t EpochOffsetSeconds = 11644473600;
    // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
    const uint64_t steps = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    struct timespec result {};
    // For 116444736015000000 steps the division gives 11644473601 s, so tv_sec is 1; the remaining
    // 5000000 steps make 500000000 ns.
    result.tv_sec = static_cast<time_t>(steps / StepsPerSecond - EpochOffsetSeconds);
    result.tv_nsec = static_cast<long>(steps % StepsPerSecond * 100);
    return result;
}

}  // namespace

bool isDirectory(const std::string &path)
{
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test alone, so it is
    // ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool mayCreateFilesIn(const std::string &directory)
{
    // For a directory, the C library's write check is its read-only flag.
    return _access(directory.c_str(), 2) == 0;
}

std::string temporaryDirectory()
{
    // GetTempPathA's answer ends in a backslash.
    char buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    // When the buffer is too small, the call returns the size it needs instead of the length
    // written; such a value must not be used to build the string. The current directory then
    // serves.
    if (length == 0 || length >= sizeof buffer)
        return std::string(".") + DirectorySeparator;
    return std::string(buffer, length);
}

bool findLatestFile(const std::string &directory, const std::string &prefix,
                    const std::string &extension, std::string &name)
{
    // All names, compared as the other platforms compare them: the system's
    // own pattern would also match short 8.3 names.
    const std::string pattern = directory + "*";
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    // No search was opened in this case, so there is no handle to close.
    if (search == INVALID_HANDLE_VALUE)
        return false;
    LatestSeriesFile latest(prefix, extension);
    // FindFirstFileA has already delivered the first entry, so it is examined before the next is
    // asked for.
    do {
        if (isPlainFile(found) && latest.matches(found.cFileName))
            latest.consider(found.cFileName, asTimespec(found.ftLastWriteTime));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // `name` is written only on success; the caller's value survives otherwise.
    if (latest.found())
        name = latest.name();
    return latest.found();
}

uint32_t deleteFile(const char *path) noexcept
{
    if (DeleteFileA(path))
        return 0;
    // Fetched before GetFileAttributesA, which may replace the thread's last error.
    const DWORD error = GetLastError();
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    return error;
}

void createEmptyFile(const char *path) noexcept
{
    if (nameTakenBy(path) != NameTakenBy::Nothing)
        return;
    // CREATE_ALWAYS covers both cases, making a missing file and emptying an existing one. A
    // failure is dropped without notice.
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}
