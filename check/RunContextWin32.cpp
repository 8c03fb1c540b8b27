// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunContext.h"

#include <windows.h>

namespace check {

std::string hostName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

// Windows keeps no load average.
LoadAverage loadAverage() { return std::nullopt; }

}  // namespace check
