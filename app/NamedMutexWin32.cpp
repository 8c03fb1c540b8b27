// SPDX-License-Identifier: GPL-3.0-or-later
#include "NamedMutex.h"

#include <windows.h>

bool createNamedMutex(const char *name)
{
    // Created only: the handle is never closed and goes with the process,
    // which another process can see by opening the same name.
    return CreateMutexA(nullptr, FALSE, name) != nullptr;
}
