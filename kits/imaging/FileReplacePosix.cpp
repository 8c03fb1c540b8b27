// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileReplace.h"

#include <cerrno>
#include <cstdio>

// Finds where a path's last component starts ("out/a.bmp" gives 4) and renames files, returning
// errno as an error code.
std::size_t fileNameStart(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::error_code replaceFile(const char *from, const char *to)
{
    if (std::rename(from, to) != 0)
        return {errno, std::generic_category()};
    return {};
}
