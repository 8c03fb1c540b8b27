// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The minidump of a crashed process: written beside the log file, with the
// log's name and ".dmp", for a debugger to open where the report's call
// stack is not enough. Crashed process's context, on the thread that
// faulted.

#include <cstddef>
#include <windows.h>

// The dump's path for the log file at logPath into dumpPath (size bytes),
// absolute, in the system's form, UTF-8; false when it does not fit.
bool minidumpPath(const char *logPath, char *dumpPath, std::size_t size) noexcept;

// Writes the dump of this process with the exception to path over dbghelp's
// MiniDumpWriteDump; false when the library or the file fails.
bool writeMinidump(const char *path, EXCEPTION_POINTERS *exception) noexcept;
