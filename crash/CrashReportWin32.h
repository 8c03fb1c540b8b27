// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The crash report on Windows: the process-wide filter of unhandled
// exceptions, which writes the fault line and the call stack of the faulting
// thread into the log before the process ends.

#include <windows.h>

// Logs the fault line with the exception address, walks the faulting thread
// from the exception's context with a fresh SendrikStackWalker, flushes
// mainLogFile and returns EXCEPTION_EXECUTE_HANDLER, so that the system ends
// the process. A C++ exception of the report's own code cuts the report
// short; the filter still flushes and returns the same. Runs in the crashed
// process's context, on the thread that faulted.
LONG WINAPI crashReportFilter(EXCEPTION_POINTERS *exception) noexcept;
