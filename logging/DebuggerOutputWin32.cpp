// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebuggerOutput.h"

#include <windows.h>

void outputDebugString(const char *text) noexcept
{
    OutputDebugStringA(text);
}
