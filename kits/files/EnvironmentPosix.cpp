// SPDX-License-Identifier: GPL-3.0-or-later
#include "Environment.h"

#include <cstdlib>

// Copies the value, so later environment changes cannot touch it; unset gives nullopt.
std::optional<std::string> environmentVariable(const char *name)
{
    if (const char *value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}
