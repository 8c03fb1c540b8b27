// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The crash report: the fault line and the call stack of the crashing thread
// in the log, written out before the process ends.

#include <cstdint>
#include <ucontext.h>

// Flushes mainLogFile, then writes the fault line with faultAddress and the
// call stack of the calling thread from context, walked by the crash walker
// from outside; where the walker cannot, or its walk did not finish, says so
// and walks it in the process with a fresh SendrikStackWalker, whose C++
// exception (a failed allocation) cuts the report short. Ends with the count
// of lines standard error did not take, when there were any. The report's lines go straight to the log's current
// file and to standard error. Runs in the crashed process's context, on the
// thread that crashed.
void crashReportFilter(uintptr_t faultAddress, const ucontext_t *context) noexcept;
