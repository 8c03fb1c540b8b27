// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostName.h"

#include <climits>
#include <unistd.h>

namespace check {

// Reads the name with gethostname and terminates it itself, since POSIX leaves a truncated name's
// end unspecified.
std::string hostName()
{
    char name[HOST_NAME_MAX + 1] = "";
    if (gethostname(name, sizeof name) != 0 || name[0] == '\0')
        return "localhost";
    name[HOST_NAME_MAX] = '\0';
    return name;
}

}  // namespace check
