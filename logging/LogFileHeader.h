// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three header lines that begin every stretch of logging: the time, the
// program file, and its modification time and version.

#include "FileVersion.h"
#include "LogMessage.h"
#include "ProgramFile.h"

// What the header says about the program file.
struct ProgramFileData {
    static constexpr std::size_t PathSize = 4096;
    char path[PathSize] = {};  // "(unknown)" when it cannot be had
    FileTime modification;     // all 0 when it cannot be had
    bool hasVersion = false;   // the file carries a version note
    FileVersion version;
};

// Gathers the data of the file at `path`; a null path stands for a program
// file that cannot be found.
void describeProgramFile(const char *path, ProgramFileData &data);

using HeaderLine = char[LogLineBufferSize];

// "\n--- *** Start logging. - Time:  yyyy/mm/dd hh:mm:ss.mmm  *** ---\n"
void formatStartLine(HeaderLine &line);
// "--- *** File: <path> *** ---\r\n"; a path too long for the line is cut.
void formatFileLine(HeaderLine &line, const ProgramFileData &data);
// "--- *** Modification: <time>[ - IName: <name> - Version: <version>] *** ---\r\n",
// the part in brackets only for a file with version data, "(unavailable)"
// for each value it lacks.
void formatModificationLine(HeaderLine &line, const ProgramFileData &data);
