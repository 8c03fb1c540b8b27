#pragma once
// The crash report: the fault line and the call stack of the crashing thread
// in the log, written out before the process ends.

#include <cstdint>
#include <ucontext.h>

// How long the report gives the log file's writer to write it out.
constexpr uint32_t CrashFlushCount = 10;
constexpr uint32_t CrashFlushPauseMs = 10;

// Logs the fault line with faultAddress, walks the calling thread's stack
// from context with a fresh SendrikStackWalker and flushes mainLogFile. A
// C++ exception of the report's own code (a failed allocation) cuts the
// report short; what is queued is still flushed. Runs in the crashed
// process's context, on the thread that crashed.
void crashReportFilter(uintptr_t faultAddress, const ucontext_t *context) noexcept;
