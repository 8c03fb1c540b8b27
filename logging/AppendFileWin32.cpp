// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppendFile.h"

#include "kits/files/WideText.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {
HANDLE handleOf(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}
}

// The temporary directory is below the user's own profile here: no owner
// to compare.
bool AppendFile::open(const char *path, NameTakenBy &taken, Owner) noexcept
{
    close();
    // CreateFileW fails on a directory with a bare access error and follows
    // a link: both are refused by name first.
    taken = nameTakenBy(path);
    if (taken != NameTakenBy::Nothing)
        return false;
    // Others may read the file while it is written, but not write, delete
    // or rename it.
    std::wstring name;
    if (!widened(path, name))
        return false;
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // A C run-time descriptor owns the handle from here on.
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd_ < 0) {
        CloseHandle(handle);
        return false;
    }
    return true;
}

void AppendFile::close() noexcept
{
    if (fd_ >= 0) {
        _close(fd_);
        fd_ = -1;
    }
}

bool AppendFile::size(uint64_t &bytes) noexcept
{
    LARGE_INTEGER end;
    if (!GetFileSizeEx(handleOf(fd_), &end))
        return false;
    bytes = static_cast<uint64_t>(end.QuadPart);
    return true;
}

bool AppendFile::truncate(uint64_t bytes) noexcept
{
    const HANDLE handle = handleOf(fd_);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(bytes);
    return SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

bool AppendFile::writeAll(const char *data, std::size_t size, std::size_t &written) noexcept
{
    const HANDLE handle = handleOf(fd_);
    // Appends: another writer of the file may have moved its end.
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(handle, zero, nullptr, FILE_END))
        return false;
    while (size > 0) {
        const DWORD chunk = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
        DWORD done = 0;
        if (!WriteFile(handle, data, chunk, &done, nullptr) || done == 0)
            return false;
        written += done;
        data += done;
        size -= done;
    }
    return true;
}
