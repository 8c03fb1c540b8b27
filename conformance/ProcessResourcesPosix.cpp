// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessResources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace conformance {

namespace {

// The error_code forms do not throw for a directory that cannot be read: the loop ends and the
// count so far, 0 if it never opened, is returned.
long entries(const char *directory)
{
    std::error_code error;
    long count = 0;
    for (auto it = std::filesystem::directory_iterator(directory, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

long lines(const char *file)
{
    std::ifstream in(file);
    long count = 0;
    for (std::string line; std::getline(in, line);)
        ++count;
    return count;
}

// VmSize from /proc/self/status.
long virtualKiB()
{
    std::ifstream in("/proc/self/status");
    // The number starts after the seven characters of the label; atol skips the blanks and stops
    // at the unit, so "VmSize:   12345 kB" gives 12345.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::atol(line.c_str() + 7);
    return 0;
}

}  // namespace

ProcessResources processResources()
{
    // Listing the descriptors opens one itself, which is in every sample and so cancels out in a
    // difference.
    return {entries("/proc/self/fd"), lines("/proc/self/maps"), virtualKiB(), entries("/proc/self/task")};
}

}  // namespace conformance
