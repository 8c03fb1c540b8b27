// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for quorvel.exe beside the simulated card's launcher: writes the
// device library's variable and every argument, a line each, into the file
// that the variable PROBE_OUTPUT_VARIABLE names (without Windows' line-end
// translation), and ends with the status PROBE_STATUS, which the launcher
// must hand back.
#include <cstdio>
#include <cstdlib>

#include "hudaq_library_variable.h"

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
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    return std::fclose(out) == 0 ? PROBE_STATUS : 3;
}
