// SPDX-License-Identifier: GPL-3.0-or-later
#include "DurableFile.h"

#include "kits/files/WideText.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <system_error>

namespace check {

namespace {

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
    if (MoveFileExW(widened(temporary).c_str(), widened(path).c_str(), ReplaceFlags | MOVEFILE_WRITE_THROUGH))
        return {};
    return std::system_category().message(int(GetLastError()));
}

// On the thread the system starts for a console event: fixed buffers all
// the same, as the POSIX side has to. A path held for an immediate end fits
// in PATH_MAX bytes, and its UTF-16 in as many units.
bool replaceFileAtOnce(const char *temporary, const char *path) noexcept
{
    wchar_t from[PATH_MAX];
    wchar_t to[PATH_MAX];
    return widened(temporary, from, PATH_MAX) && widened(path, to, PATH_MAX) && MoveFileExW(from, to, ReplaceFlags);
}

}  // namespace check
