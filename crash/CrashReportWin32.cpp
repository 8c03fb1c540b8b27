// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashReportWin32.h"

#include "CrashReportLines.h"
#include "LogFile.h"
#include "SendrikStackWalker.h"

// Crashed process's context, on the thread that faulted.
LONG WINAPI crashReportFilter(EXCEPTION_POINTERS *exception) noexcept
{
    try {
        // The same line whatever the exception's code is.
        reportFaultLine(reinterpret_cast<uintptr_t>(exception->ExceptionRecord->ExceptionAddress));
        SendrikStackWalker walker(StackWalker::OptionsAll, nullptr);
        walker.showCallstack(GetCurrentThread(), exception->ContextRecord);
    } catch (...) {
        // The lines queued before the failure are written out all the same.
    }
    // The report's lines went through the log's queue (CrashLogWin32.cpp).
    mainLogFile.flush(CrashFlushCount, CrashFlushPauseMs);
    return EXCEPTION_EXECUTE_HANDLER;
}
