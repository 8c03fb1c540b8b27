// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for quorvel.exe beside the Start menu's launchers: writes the
// device library's variable, the working folder and every argument, a line
// each, into the file
// that the variable PROBE_OUTPUT_VARIABLE names (without Windows' line-end
// translation), and ends with the status PROBE_STATUS, which the launcher
// must hand back.
#include <cstdio>
#include <cstdlib>
#include <windows.h>

#include "hudaq_library_variable.h"
#include "kits/files/WideText.h"

int main(int argc, char **argv)
{
    const char *output = std::getenv(PROBE_OUTPUT_VARIABLE);
    if (!output)
        return 1;
    std::FILE *out = std::fopen(output, "wb");
    if (!out)
        return 2;
    const char *library = std::getenv(HUDAQ_LIBRARY_VARIABLE);
    std::fprintf(out, "%s=%s\n", HUDAQ_LIBRARY_VARIABLE, library ? library : "(unset)");
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, folder);
    std::fprintf(out, "folder=%s\n", length > 0 && length <= MAX_PATH ? narrowed(folder).c_str() : "(unknown)");
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    return std::fclose(out) == 0 ? PROBE_STATUS : 3;
}
