// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessResources.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace conformance {

namespace {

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

}  // namespace

ProcessResources processResources()
{
    return {entries("/proc/self/fd"), lines("/proc/self/maps"), entries("/proc/self/task")};
}

}  // namespace conformance
