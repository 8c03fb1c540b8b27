// SPDX-License-Identifier: GPL-3.0-or-later
#include "DynamicLibrary.h"

#include "SystemError.h"
#include "kits/files/WideText.h"

#include <windows.h>

namespace {

// The system's text for the last error, without its closing line break.
std::string lastError()
{
    char buffer[SystemErrorTextSize];
    std::string text = systemErrorText(lastSystemError(), buffer, sizeof buffer);
    text.erase(text.find_last_not_of("\r\n ") + 1);
    return text;
}

}  // namespace

void *loadLibrary(const char *name, std::string *error)
{
    // No message box when the library or one it needs is missing.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryW(widened(name).c_str());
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
