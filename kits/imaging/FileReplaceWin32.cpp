// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileReplace.h"

#include "kits/files/WideText.h"

#include <windows.h>

std::size_t fileNameStart(const std::string &path)
{
    // Either separator, or the colon of a drive with no directory.
    const std::size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

std::error_code replaceFile(const char *from, const char *to)
{
    // rename() refuses a name that exists on Windows.
    if (!MoveFileExW(widened(from).c_str(), widened(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return {static_cast<int>(GetLastError()), std::system_category()};
    return {};
}
