// SPDX-License-Identifier: GPL-3.0-or-later
#include "Winsock.h"

#include <winsock2.h>

namespace {

// Starts Winsock, asking for version 2.0, and undoes one start per clean-up call.
constexpr WORD WinsockVersion = MAKEWORD(2, 0);

}  // namespace

bool startNetwork()
{
    WSADATA data;
    return WSAStartup(WinsockVersion, &data) == 0;
}

void stopNetwork()
{
    WSACleanup();
}
