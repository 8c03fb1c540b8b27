// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in normal context and, inside a crash report, in the crashed
// process's context.

#include "SymbolSearchPath.h"

#include "SymbolSearchPathPlatform.h"
#include "kits/files/Environment.h"

#include <string_view>

namespace {

// Builds the walker's symbol search path as one string of entries, each appended with a closing
// ';', and turns such a string into the ':'-separated form that libdwfl takes. Values from the
// caller and the environment pass through limited() first, so one long value cannot crowd out the
// entries after it. The second function splits at the same separator that the first one writes.
constexpr char Separator = ';';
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
std::string programDirectory(pid_t process)
{
    const std::string exe = programFile(process);
    const std::size_t cut = exe.find_last_of("\\/:");
    // A name without a separator gives an empty result, and so does "/app", cut at position 0; the
    // caller then adds no entry.
    if (cut == std::string::npos)
        return {};
    return exe.substr(0, cut);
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
    const std::string cwd = currentDirectory();
    if (!cwd.empty())
        appendEntry(path, limited(cwd));
    std::string programDir = programDirectory(process);
    if (!programDir.empty())
        appendEntry(path, programDir);
    for (const char *name : {"_NT_SYMBOL_PATH", "_NT_ALTERNATE_SYMBOL_PATH"}) {
        if (const auto value = environmentVariable(name))
            appendEntry(path, limited(*value));
    }
    // With SYSTEMROOT set to "C:\Windows" this adds "C:\Windows;C:\Windows\system32;".
    if (const auto systemRoot = environmentVariable("SYSTEMROOT")) {
        appendEntry(path, limited(*systemRoot));
        appendEntry(path, std::string(limited(*systemRoot)) + "\\system32");
    }
    if (*SystemDebugDirectory != '\0')
        appendEntry(path, SystemDebugDirectory);
    if (symbolServer) {
        const auto drive = environmentVariable("SYSTEMDRIVE");
        std::string entry = "SRV*";
        entry += limited(drive ? *drive : "c:");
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
    // The leading ':' leaves the first element empty. For the search path ".;/usr/lib/debug;" the
    // result is ":.debug:/usr/lib/debug", since "." is not absolute.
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
        // The last entry may lack its ';'; without this break, end + 1 would wrap round to 0 and
        // the loop would never finish.
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return result;
}
