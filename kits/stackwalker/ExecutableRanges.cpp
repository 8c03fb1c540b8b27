// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExecutableRanges.h"

#include <cinttypes>
#include <cstdio>
#include <string>

bool ExecutableRanges::overlaps(uint64_t start, uint64_t end) const
{
    for (const auto &[first, last] : ranges) {
        if (first < end && start < last)
            return true;
    }
    return false;
}

ExecutableRanges executableRanges(pid_t process)
{
    ExecutableRanges result;
    const std::string path = "/proc/" + std::to_string(process) + "/maps";
    std::FILE *maps = std::fopen(path.c_str(), "re");
    if (!maps)
        return result;
    // "start-end perms offset dev inode path"; only the first two fields
    // matter, the rest of the line is skipped.
    uint64_t start = 0, end = 0;
    char permissions[5] = {};
    while (std::fscanf(maps, "%" SCNx64 "-%" SCNx64 " %4s%*[^\n]", &start, &end, permissions) == 3) {
        if (permissions[2] == 'x')
            result.ranges.emplace_back(start, end);
    }
    std::fclose(maps);
    return result;
}
