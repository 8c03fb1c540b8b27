// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunContext.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace check {

// Asks the system for host name and load; failure gives an empty name or no value.
std::string hostName()
{
    // Zero-filled and passed one byte short, so even a cut name stays terminated.
    char name[HOST_NAME_MAX + 1] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

LoadAverage loadAverage()
{
    double load[3];
    if (getloadavg(load, 3) != 3)
        return std::nullopt;
    return std::array<double, 3>{load[0], load[1], load[2]};
}

}  // namespace check
