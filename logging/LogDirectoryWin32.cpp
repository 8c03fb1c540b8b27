#include "LogDirectory.h"

#include <windows.h>

namespace {
bool isPlainFile(const WIN32_FIND_DATAA &found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
}

bool isDirectory(const std::string &path)
{
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string temporaryDirectory()
{
    // GetTempPathA's answer ends in a backslash.
    char buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    if (length == 0 || length >= sizeof buffer)
        return std::string(".") + DirectorySeparator;
    return std::string(buffer, length);
}

bool findLatestFile(const std::string &directory, const std::string &prefix,
                    const std::string &extension, std::string &name)
{
    const std::string pattern = directory + prefix + "*." + extension;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool any = false;
    FILETIME latest{};
    do {
        if (!isPlainFile(found))
            continue;
        if (!any || CompareFileTime(&latest, &found.ftLastWriteTime) <= 0) {
            latest = found.ftLastWriteTime;
            name = found.cFileName;
            any = true;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return any;
}

uint32_t deleteFile(const char *path) noexcept
{
    if (DeleteFileA(path))
        return 0;
    const DWORD error = GetLastError();
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    return error;
}

void createEmptyFile(const char *path) noexcept
{
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}
