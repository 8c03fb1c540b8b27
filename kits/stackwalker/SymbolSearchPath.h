// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The symbol search path of the walker's set-up line, and the form in which
// libdwfl searches it for separate debug files.

#include <string>
#include <sys/types.h>

// The path: the given path (may be null), then, with buildPath, ".;", the
// current directory, the program's directory, the Windows-style symbol
// variables where set, the system's debug-information directory and, with
// symbolServer, the symbol-server entry; every entry ends in ';'. The
// program is that of process (0: this one); the current directory is this
// process's own.
std::string buildSymbolSearchPath(const char *givenPath, bool buildPath, bool symbolServer,
                                  pid_t process = 0);

// libdwfl's debuginfo path for a search path: the module's own directory and
// its .debug subdirectory, then every absolute directory of the search path,
// separated by ':'.
std::string debugInfoSearchPath(const std::string &searchPath);
