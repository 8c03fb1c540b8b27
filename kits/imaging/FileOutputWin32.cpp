/*
 * Writes a block of memory to a file through the Win32 file calls, chunk by chunk, and hands a
 * failed call's GetLastError value back as a system error code.
 */
#include "FileOutput.h"

#include <windows.h>

namespace {

std::error_code lastSystemError()
{
    return {static_cast<int>(GetLastError()), std::system_category()};
}

} // namespace

bool writeWholeFile(const char *fileName, const void *data, std::size_t size,
                    std::error_code &error)
{
    const HANDLE file = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = lastSystemError();
        return false;
    }
    // WriteFile takes at most 4 GiB less one byte at a time.
    const char *next = static_cast<const char *>(data);
    std::size_t left = size;
    while (left > 0) {
        // Where size_t has 64 bits, 5 GiB goes out as 4294967295 bytes and then 1073741825, if
        // each call takes its whole chunk.
        const DWORD chunk = left > MAXDWORD ? MAXDWORD : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, next, chunk, &written, nullptr)) {
            // Read before CloseHandle, which could replace the thread's last error.
            error = lastSystemError();
            CloseHandle(file);
            return false;
        }
        next += written;
        left -= written;
    }
    if (!CloseHandle(file)) {
        error = lastSystemError();
        return false;
    }
    error.clear();
    return true;
}
