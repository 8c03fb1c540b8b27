// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunContext.h"

#include "kits/files/WideText.h"

#include <windows.h>

namespace check {

std::string hostName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? narrowed(std::wstring_view(name, size)) : std::string();
}

// Windows keeps no load average.
LoadAverage loadAverage() { return std::nullopt; }

}  // namespace check
