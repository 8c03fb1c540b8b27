// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in normal context and, inside a crash report, in the crashed
// process's context.

#include "SymbolSearchPathPlatform.h"

#include <unistd.h>

const char SystemDebugDirectory[] = "/usr/lib/debug";
// The distribution's.
const char SymbolServer[] = "https://debuginfod.debian.net";

std::string currentDirectory()
{
    char cwd[ValueLimit + 1];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

std::string programFile(pid_t process)
{
    const std::string link =
        process == 0 ? std::string("/proc/self/exe") : "/proc/" + std::to_string(process) + "/exe";
    char buffer[ValueLimit + 1];
    const ssize_t length = readlink(link.c_str(), buffer, ValueLimit);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}
