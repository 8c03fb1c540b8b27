// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's side of the symbol search path: SymbolSearchPathPosix.cpp,
// win32/SymbolSearchPathWin32.cpp.

#include <cstddef>
#include <string>
#include <sys/types.h>

// Each directory and environment value is taken up to this many characters.
inline constexpr std::size_t ValueLimit = 1023;

// The system's directory of separate debug information; empty for none.
extern const char SystemDebugDirectory[];
// The public server of the system maker's debug information.
extern const char SymbolServer[];

// The current directory, empty when it cannot be had within ValueLimit.
std::string currentDirectory();
// The full path of the program of process (0: this one), empty when it
// cannot be had.
std::string programFile(pid_t process);
