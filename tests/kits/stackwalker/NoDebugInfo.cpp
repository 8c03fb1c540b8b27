// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoDebugInfo.h"

// Out-of-line code with an unmangled name for address lookups.
extern "C" __attribute__((noinline)) int noDebugInfoFunction(int value)
{
    return value * 3 + 1;
}
