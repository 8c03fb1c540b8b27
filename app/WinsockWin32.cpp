// SPDX-License-Identifier: GPL-3.0-or-later
#include "Winsock.h"

#include <cstdint>
#include <winsock2.h>

namespace {

constexpr WORD WinsockVersion = MAKEWORD(2, 0);
int32_t referenceCount = 0;

}  // namespace

int winsockStartup()
{
    WSADATA data;
    if (WSAStartup(WinsockVersion, &data) != 0)
        return -1;
    // A count left at or below 0 by unpaired releases starts afresh.
    if (referenceCount <= 0)
        referenceCount = 1;
    else
        ++referenceCount;
    return 1;
}

void winsockRelease()
{
    --referenceCount;
    WSACleanup();
}

int winsockReferenceCount()
{
    return referenceCount;
}
