// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in normal context and inside a crash report.

#include "SymbolSearchPathPlatform.h"
#include "kits/files/WideText.h"

#include <windows.h>

// dbghelp finds debug information beside the modules and on the path alone.
const char SystemDebugDirectory[] = "";
// The operating system maker's.
const char SymbolServer[] = "https://msdl.microsoft.com/download/symbols";

std::string currentDirectory()
{
    wchar_t cwd[ValueLimit + 1];
    const DWORD length = GetCurrentDirectoryW(ValueLimit + 1, cwd);
    if (length == 0 || length > ValueLimit)
        return {};
    return narrowed(std::wstring_view(cwd, length));
}

std::string programFile(pid_t /* only this process on Windows */)
{
    wchar_t buffer[ValueLimit + 1];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, ValueLimit + 1);
    if (length == 0 || length > ValueLimit)
        return {};
    return narrowed(std::wstring_view(buffer, length));
}
