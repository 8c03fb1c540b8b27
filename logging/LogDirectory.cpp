// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogDirectory.h"

namespace {
constexpr char TrailingJunk[] = " \t\n\r\\/";
}

std::string withoutTrailingJunk(const char *text)
{
    std::string result = text != nullptr ? text : "";
    // For "logs/ \n" this is 3, so everything from index 4 on goes and "logs" is left. Text of
    // nothing but junk gives npos and becomes empty.
    const std::size_t end = result.find_last_not_of(TrailingJunk);
    result.erase(end == std::string::npos ? 0 : end + 1);
    return result;
}

std::string logDirectory(const char *requested, bool &fellBack)
{
    // A null request becomes an empty name, which isDirectory refuses, so it falls back.
    std::string directory = withoutTrailingJunk(requested);
    // A directory without write access would lose the whole session's log.
    fellBack = !isDirectory(directory) || !mayCreateFilesIn(directory);
    if (fellBack)
        return temporaryDirectory();
    return directory + DirectorySeparator;
}
