// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fuzz input as a program's command line: the program's name, then the
// input's bytes split at zero bytes, each one argument.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FuzzArguments {
    FuzzArguments(const char *program, const uint8_t *data, std::size_t size)
    {
        const std::string bytes(reinterpret_cast<const char *>(data), size);
        arguments.emplace_back(program);
        for (std::size_t start = 0; start <= bytes.size();) {
            const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
            arguments.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        for (const std::string &argument : arguments)
            argv.push_back(argument.c_str());
        argv.push_back(nullptr);
    }
    int argc() const { return int(arguments.size()); }

    std::vector<std::string> arguments;
    std::vector<const char *> argv;  // into arguments, ending in a null pointer
};
