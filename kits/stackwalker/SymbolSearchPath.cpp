// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in normal context and, inside a crash report, in the crashed
// process's context.

#include "SymbolSearchPath.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace {

constexpr char Separator = ';';
constexpr const char *SystemDebugDirectory = "/usr/lib/debug";
// The distribution's public debug-information server.
constexpr const char *SymbolServer = "https://debuginfod.debian.net";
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

std::string programDirectory(pid_t process)
{
    const std::string link =
        process == 0 ? std::string("/proc/self/exe") : "/proc/" + std::to_string(process) + "/exe";
    char buffer[ValueLimit + 1];
    ssize_t length = readlink(link.c_str(), buffer, ValueLimit);
    if (length <= 0)
        return {};
    std::string_view exe(buffer, static_cast<std::size_t>(length));
    std::size_t cut = exe.find_last_of("\\/:");
    if (cut == std::string_view::npos)
        return {};
    return std::string(exe.substr(0, cut));
}

}  // namespace

std::string buildSymbolSearchPath(const char *givenPath, bool buildPath, bool symbolServer,
                                  pid_t process)
{
    std::string path;
    if (givenPath && *givenPath)
        appendEntry(path, limited(givenPath));
    if (!buildPath)
        return path;

    appendEntry(path, ".");
    char cwd[ValueLimit + 1];
    if (getcwd(cwd, sizeof cwd))
        appendEntry(path, cwd);
    std::string programDir = programDirectory(process);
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
    appendEntry(path, SystemDebugDirectory);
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

std::string debugInfoSearchPath(const std::string &searchPath)
{
    std::string result = ":.debug";
    std::string_view rest(searchPath);
    while (!rest.empty()) {
        std::size_t end = rest.find(Separator);
        std::string_view entry = rest.substr(0, end);
        // libdwfl separates its entries with ':', so an entry holding one
        // cannot be passed on.
        if (!entry.empty() && entry.front() == '/' && entry.find(':') == std::string_view::npos) {
            result.push_back(':');
            result.append(entry);
        }
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return result;
}
