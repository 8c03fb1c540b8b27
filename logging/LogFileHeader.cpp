// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFileHeader.h"

#include <cstdio>
#include <cstring>

namespace {
// Gathers what the log header says about the program file and formats the header's three lines.
// The file and modification lines print a ProgramFileData, so describeProgramFile has to fill it
// before they are formatted. The start line needs only the clock.
constexpr char UnknownPath[] = "(unknown)";
constexpr char Unavailable[] = "(unavailable)";
constexpr char FileLineStart[] = "--- *** File: ";
constexpr char LineEnd[] = " *** ---\r\n";

const char *valueOrUnavailable(bool present, const char *value)
{
    return present ? value : Unavailable;
}
}

void describeProgramFile(const char *path, ProgramFileData &data)
{
    // Clears what an earlier call left, so that the early return below leaves the time at 0 and
    // hasVersion false.
    data = ProgramFileData{};
    if (path == nullptr) {
        std::snprintf(data.path, sizeof data.path, "%s", UnknownPath);
        return;
    }
    std::snprintf(data.path, sizeof data.path, "%s", path);
    fileModificationTime(path, data.modification);
    data.hasVersion = readFileVersion(path, data.version);
}

void formatStartLine(HeaderLine &line)
{
    // The blank takes the place of the level letter, so two blanks follow "Time:".
    char prefix[LogPrefixLength + 1];
    formatLogPrefix(prefix, ' ');
    std::snprintf(line, sizeof line, "\n--- *** Start logging. - Time:%s*** ---\n", prefix);
}

void formatFileLine(HeaderLine &line, const ProgramFileData &data)
{
    // Cut the path rather than the line's end, so the next line stays apart.
    constexpr int room = sizeof(HeaderLine) - sizeof FileLineStart - sizeof LineEnd + 1;
    // Both sizeof values in room count a terminator but the line holds only one, hence the + 1; at
    // worst start, cut path, end and terminator fill the line exactly.
    std::snprintf(line, sizeof line, "%s%.*s%s", FileLineStart, room, data.path, LineEnd);
}

void formatModificationLine(HeaderLine &line, const ProgramFileData &data)
{
    const FileTime &time = data.modification;
    // length is where the next piece starts, overwriting the terminator of the one before.
    int length = std::snprintf(line, sizeof line,
                               "--- *** Modification: %04d/%02d/%02d %02d:%02d:%02d.%03d",
                               time.year, time.month, time.day, time.hour, time.minute,
                               time.second, time.millisecond);
    if (data.hasVersion) {
        const FileVersion &version = data.version;
        length += std::snprintf(line + length, sizeof line - length,
                                " - IName: %s - Version: %s",
                                valueOrUnavailable(version.hasInternalName, version.internalName),
                                valueOrUnavailable(version.hasFileVersion, version.fileVersion));
    }
    std::snprintf(line + length, sizeof line - length, "%s", LineEnd);
}
