// SPDX-License-Identifier: GPL-3.0-or-later
#include "DynamicLibrary.h"

#include <cstdio>
#include <windows.h>

namespace {

// The system's text for the last error, without its closing line break.
std::string lastError()
{
    const DWORD code = GetLastError();
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'
                          || text[length - 1] == ' '))
        --length;
    if (length == 0)
        return "error " + std::to_string(code);
    return std::string(text, length);
}

}  // namespace

void *loadLibrary(const char *name, std::string *error)
{
    // No message box when the library or one it needs is missing.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(name);
    if (!library)
        *error = lastError();
    SetErrorMode(previousMode);
    return reinterpret_cast<void *>(library);
}

void *findSymbol(void *library, const char *symbol, std::string *error)
{
    FARPROC address = GetProcAddress(static_cast<HMODULE>(library), symbol);
    if (!address)
        *error = lastError();
    return reinterpret_cast<void *>(address);
}

void unloadLibrary(void *library) { FreeLibrary(static_cast<HMODULE>(library)); }
