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

}  // namespace

std::string syncFile(int descriptor)
{
    return _commit(descriptor) == 0 ? std::string() : std::generic_category().message(errno);
}

// rename refuses an existing name on Windows: MoveFileExW replaces it, and
// with write-through returns only once the move is on the disk.
std::string replaceFile(const std::string &temporary, const std::string &path)
{
    if (MoveFileExW(wide(temporary).c_str(), wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return std::system_category().message(int(GetLastError()));
}

}  // namespace check
