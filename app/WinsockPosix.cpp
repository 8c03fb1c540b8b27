// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing to start or clean up on POSIX.

#include "Winsock.h"

bool startNetwork()
{
    return true;
}

void stopNetwork() {}
