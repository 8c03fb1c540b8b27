// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the crash child's log, errors and source back, line by line.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> readLines(const std::filesystem::path &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}
