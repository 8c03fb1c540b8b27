// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in normal context and inside a crash report.

#include "SymbolSearchPathPlatform.h"

#include <windows.h>

// dbghelp finds debug information beside the modules and on the path alone.
const char SystemDebugDirectory[] = "";
// The operating system maker's.
const char SymbolServer[] = "https://msdl.microsoft.com/download/symbols";

std::string currentDirectory()
{
    char cwd[ValueLimit + 1];
    const DWORD length = GetCurrentDirectoryA(sizeof cwd, cwd);
    if (length == 0 || length >= sizeof cwd)
        return {};
    return std::string(cwd, length);
}

std::string programFile(pid_t /* only this process on Windows */)
{
    char buffer[ValueLimit + 1];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer)
        return {};
    return std::string(buffer, length);
}
