// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostName.h"

#include <windows.h>

namespace check {

// Asks Windows for the computer name; on success size holds its length without the terminator.
std::string hostName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size) || size == 0)
        return "localhost";
    return std::string(name, size);
}

}  // namespace check
