// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebuggerOutput.h"

#include <cstring>
#include <windows.h>

void outputDebugString(const char *text) noexcept
{
    OutputDebugStringA(text);
}

void outputToConsole(const char *text) noexcept
{
    OutputDebugStringA(text);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(error, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

// The debugger channel never blocks and drops nothing the caller could count.
std::size_t droppedDebugLines() noexcept { return 0; }
