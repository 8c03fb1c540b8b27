// SPDX-License-Identifier: GPL-3.0-or-later
#include "Environment.h"

#include "WideText.h"

#include <cstdlib>

// Widens the name for the lookup and narrows the value found; unset gives nullopt.
std::optional<std::string> environmentVariable(const char *name)
{
    if (const wchar_t *value = _wgetenv(widened(name).c_str()))
        return narrowed(value);
    return std::nullopt;
}
