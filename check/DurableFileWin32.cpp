// SPDX-License-Identifier: GPL-3.0-or-later
#include "DurableFile.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <system_error>

namespace check {

namespace {

// The program's paths are UTF-8; Windows takes UTF-16.
std::wstring wide(const std::string &text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length);
    return result;
}

// rename refuses an existing name on Windows: MoveFileExW replaces it.
constexpr DWORD ReplaceFlags = MOVEFILE_REPLACE_EXISTING;

}  // namespace

std::string syncFile(int descriptor)
{
    return _commit(descriptor) == 0 ? std::string() : std::generic_category().message(errno);
}

// With write-through, MoveFileExW returns only once the move is on the disk.
std::string replaceFile(const std::string &temporary, const std::string &path)
{
    if (MoveFileExW(wide(temporary).c_str(), wide(path).c_str(), ReplaceFlags | MOVEFILE_WRITE_THROUGH))
        return {};
    return std::system_category().message(int(GetLastError()));
}

// On the thread the system starts for a console event: fixed buffers all
// the same, as the POSIX side has to. UTF-16 needs no more units than
// UTF-8 has bytes.
bool replaceFileAtOnce(const char *temporary, const char *path) noexcept
{
    wchar_t from[MAX_PATH];
    wchar_t to[MAX_PATH];
    return MultiByteToWideChar(CP_UTF8, 0, temporary, -1, from, MAX_PATH) != 0 &&
           MultiByteToWideChar(CP_UTF8, 0, path, -1, to, MAX_PATH) != 0 && MoveFileExW(from, to, ReplaceFlags);
}

}  // namespace check
