// SPDX-License-Identifier: GPL-3.0-or-later
#include "Winsock.h"

#include <cstdint>

namespace {

int32_t referenceCount = 0;

}  // namespace

int winsockStartup()
{
    if (!startNetwork())
        return -1;
    // A count left at or below 0 by unpaired releases starts afresh, as the
    // network would be started again.
    if (referenceCount <= 0)
        referenceCount = 1;
    else
        ++referenceCount;
    return 1;
}

void winsockRelease()
{
    --referenceCount;
    stopNetwork();
}

int winsockReferenceCount()
{
    return referenceCount;
}
