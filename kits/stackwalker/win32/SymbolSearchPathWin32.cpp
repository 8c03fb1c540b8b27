// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in normal context and inside a crash report.

#include "SymbolSearchPath.h"

#include <cstdlib>
#include <string_view>
#include <windows.h>

namespace {

constexpr char Separator = ';';
// The operating system maker's public symbol server.
constexpr const char *SymbolServer = "https://msdl.microsoft.com/download/symbols";
// Each directory and environment value is taken up to this many characters.
constexpr std::size_t ValueLimit = 1023;
constexpr std::size_t PathLimit = 4096;

std::string_view limited(std::string_view value)
{
    return value.substr(0, ValueLimit);
}

void appendEntry(std::string &path, std::string_view entry)
{
    path.append(entry);
    path.push_back(Separator);
}

// The program file's directory: its full path cut at the last backslash,
// slash or colon.
std::string programDirectory()
{
    char buffer[ValueLimit + 1];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer)
        return {};
    std::string_view exe(buffer, length);
    const std::size_t cut = exe.find_last_of("\\/:");
    if (cut == std::string_view::npos)
        return {};
    return std::string(exe.substr(0, cut));
}

}  // namespace

std::string buildSymbolSearchPath(const char *givenPath, bool buildPath, bool symbolServer,
                                  pid_t /* only this process on Windows */)
{
    std::string path;
    if (givenPath && *givenPath)
        appendEntry(path, limited(givenPath));
    if (!buildPath)
        return path;

    appendEntry(path, ".");
    char cwd[ValueLimit + 1];
    const DWORD cwdLength = GetCurrentDirectoryA(sizeof cwd, cwd);
    if (cwdLength > 0 && cwdLength < sizeof cwd)
        appendEntry(path, cwd);
    const std::string programDir = programDirectory();
    if (!programDir.empty())
        appendEntry(path, programDir);
    for (const char *name : {"_NT_SYMBOL_PATH", "_NT_ALTERNATE_SYMBOL_PATH"}) {
        if (const char *value = std::getenv(name))
            appendEntry(path, limited(value));
    }
    if (const char *systemRoot = std::getenv("SYSTEMROOT")) {
        appendEntry(path, limited(systemRoot));
        appendEntry(path, std::string(limited(systemRoot)) + "\\system32");
    }
    if (symbolServer) {
        const char *drive = std::getenv("SYSTEMDRIVE");
        std::string entry = "SRV*";
        entry += limited(drive ? drive : "c:");
        entry += "\\websymbols*";
        entry += SymbolServer;
        appendEntry(path, entry);
    }
    if (path.size() > PathLimit)
        path.resize(PathLimit);
    return path;
}
