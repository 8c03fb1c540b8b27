// SPDX-License-Identifier: GPL-3.0-or-later
#include "DurableFile.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <system_error>

namespace check {

namespace {

// A path reaches here as the command line gave it and as the C library's
// calls (_open, unlink) read it, in the ANSI code page: the wide name must
// be the same file, not the path's bytes read as UTF-8.
constexpr UINT PathCodePage = CP_ACP;

std::wstring wide(const std::string &text)
{
    const int length = MultiByteToWideChar(PathCodePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(std::size_t(length), L'\0');
    MultiByteToWideChar(PathCodePage, 0, text.data(), int(text.size()), result.data(), length);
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
// the same, as the POSIX side has to. UTF-16 needs no more units than the
// path has bytes.
bool replaceFileAtOnce(const char *temporary, const char *path) noexcept
{
    wchar_t from[MAX_PATH];
    wchar_t to[MAX_PATH];
    return MultiByteToWideChar(PathCodePage, 0, temporary, -1, from, MAX_PATH) != 0 &&
           MultiByteToWideChar(PathCodePage, 0, path, -1, to, MAX_PATH) != 0 && MoveFileExW(from, to, ReplaceFlags);
}

}  // namespace check
