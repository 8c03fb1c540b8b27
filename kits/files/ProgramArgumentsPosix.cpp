// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramArguments.h"

// The bytes as given: the locale's text is UTF-8.
std::vector<std::string> programArgumentTexts(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}
