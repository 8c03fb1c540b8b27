// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogDirectory.h"
#include "LogFileChoice.h"

#include "kits/files/RegularFile.h"
#include "kits/files/WideText.h"

#include <io.h>
#include <windows.h>

namespace {

// Carries out the log's directory and file operations through the wide-character Windows API,
// converting names with widened on the way in and narrowed on the way out. The functions share no
// state and can be called in any order. The search for the latest file feeds each directory entry
// through a filter and a time conversion into a LatestSeriesFile, which holds the choice. The two
// noexcept functions use the form of widened that reports failure by its result.
bool isPlainFile(const WIN32_FIND_DATAW &found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// FILETIME counts 100 ns steps from 1601, 11644473600 s before 1970.
struct timespec asTimespec(const FILETIME &time)
{
    constexpr uint64_t StepsPerSecond = 10000000;
    constexpr uint64_t EpochOffsetSeconds = 11644473600;
    const uint64_t steps = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    struct timespec result {};
    // For example, 116444736015000000 steps are 11644473601 whole seconds and 5000000 steps over,
    // giving tv_sec 1 and tv_nsec 500000000.
    result.tv_sec = static_cast<time_t>(steps / StepsPerSecond - EpochOffsetSeconds);
    result.tv_nsec = static_cast<long>(steps % StepsPerSecond * 100);
    return result;
}

}  // namespace

bool isDirectory(const std::string &path)
{
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(widened(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool mayCreateFilesIn(const std::string &directory)
{
    // For a directory, the C library's write check is its read-only flag.
    return _waccess(widened(directory).c_str(), 2) == 0;
}

std::string temporaryDirectory()
{
    // GetTempPathW's answer ends in a backslash.
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // When the buffer is too small, the result is the size needed and not a length written, so it
    // must not be used to read the buffer.
    if (length == 0 || length > MAX_PATH)
        return std::string(".") + DirectorySeparator;
    return narrowed(std::wstring_view(buffer, length));
}

bool findLatestFile(const std::string &directory, const std::string &prefix,
                    const std::string &extension, std::string &name)
{
    // All names, compared as the other platforms compare them: the system's
    // own pattern would also match short 8.3 names.
    const std::wstring pattern = widened(directory + "*");
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    LatestSeriesFile latest(prefix, extension);
    // FindFirstFileW has already delivered the first entry, so the body runs before FindNextFileW
    // is asked.
    do {
        const std::string fileName = narrowed(found.cFileName);
        if (isPlainFile(found) && latest.matches(fileName.c_str()))
            latest.consider(fileName.c_str(), asTimespec(found.ftLastWriteTime));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Without a match, the caller's name keeps its old value.
    if (latest.found())
        name = latest.name();
    return latest.found();
}

uint32_t deleteFile(const char *path) noexcept
{
    std::wstring name;
    if (!widened(path, name))
        return ERROR_NOT_ENOUGH_MEMORY;
    if (DeleteFileW(name.c_str()))
        return 0;
    // Read before the attribute query below, which can overwrite the thread's last error.
    const DWORD error = GetLastError();
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    return error;
}

void createEmptyFile(const char *path) noexcept
{
    // CREATE_ALWAYS below would empty an existing file, so a refused name must be caught before
    // it.
    if (nameTakenBy(path) != NameTakenBy::Nothing)
        return;
    std::wstring name;
    if (!widened(path, name))
        return;
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}
