// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quorvel-check's command line parsed as main parses it, with what it said
// on standard error.

#include "CheckOptions.h"

#include <sstream>
#include <string>
#include <vector>

inline check::ParsedCommandLine parse(std::vector<std::string> arguments, std::string &errors)
{
    arguments.insert(arguments.begin(), "quorvel-check");
    std::vector<const char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    check::ParsedCommandLine parsed = check::parseCommandLine(int(argv.size()), argv.data(), out, err);
    errors = err.str();
    return parsed;
}
