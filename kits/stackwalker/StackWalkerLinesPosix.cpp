// SPDX-License-Identifier: GPL-3.0-or-later
// The walker's lines that differ by system: the system line from uname, and
// the output to standard error. They run wherever the walk runs, in normal
// context or in the crashed process's context.

#include "StackWalkerBase.h"
#include "StackWalkerFormats.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// The system line's last two fields describe Windows editions; Linux has
// neither.
constexpr unsigned NoSuiteMask = 0;
constexpr unsigned NoProductType = 0;

}  // namespace

void StackWalkerBase::onSymbolSetup(const char *searchPath, unsigned symbolOptions,
                                const char *userName)
{
    output(SymbolSetupFormat, searchPath, symbolOptions, userName);
    utsname system;
    if (uname(&system) != 0)
        return;
    int major = 0, minor = 0, build = 0;
    std::sscanf(system.release, "%d.%d.%d", &major, &minor, &build);
    std::string text = std::string(system.sysname) + ' ' + system.release + ' ' + system.version
                       + ' ' + system.machine;
    output(SystemFormat, major, minor, build, text.c_str(), NoSuiteMask, NoProductType);
}

void StackWalkerBase::onOutput(const char *text)
{
    // One write per line, so that lines of different writers stay whole.
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}
