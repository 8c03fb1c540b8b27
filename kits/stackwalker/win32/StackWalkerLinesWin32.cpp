// SPDX-License-Identifier: GPL-3.0-or-later
// The walker's lines that differ by system on Windows: the system line from
// the version query, and the output to the debugger. They run wherever the
// walk runs, in normal context or inside a crash report.

#include "StackWalkerBase.h"
#include "StackWalkerFormats.h"

#include <windows.h>

void StackWalkerBase::onSymbolSetup(const char *searchPath, unsigned symbolOptions,
                                const char *userName)
{
    output(SymbolSetupFormat, searchPath, symbolOptions, userName);
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof version;
    // The line is left out when the query fails.
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&version)))
        return;
    output(SystemFormat, static_cast<int>(version.dwMajorVersion),
           static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber),
           version.szCSDVersion, static_cast<unsigned>(version.wSuiteMask),
           static_cast<unsigned>(version.wProductType));
}

void StackWalkerBase::onOutput(const char *text)
{
    OutputDebugStringA(text);
}
