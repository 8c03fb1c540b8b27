// SPDX-License-Identifier: GPL-3.0-or-later
#include "Winsock.h"

#include <cstdint>

namespace {

int32_t referenceCount = 0;

}  // namespace

int winsockStartup()
{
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
    // Nothing to clean up on POSIX when the count comes down to 0.
    --referenceCount;
}

int winsockReferenceCount()
{
    return referenceCount;
}
