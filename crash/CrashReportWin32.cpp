// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashReportWin32.h"

#include "CrashMinidumpWin32.h"
#include "CrashReportLines.h"
#include "LogFile.h"
#include "SendrikStackWalker.h"

#include <cstring>

namespace {

constexpr char MinidumpLead[] = "Minidump: ";
constexpr char MinidumpFailed[] = "Minidump: not written\n";

// Crashed process's context, on the thread that faulted: the dump beside
// the log file, and the report line that names it.
void reportMinidump(EXCEPTION_POINTERS *exception) noexcept
{
    char logPath[LogFileSeries::MaxNameLength + 1];
    // A UTF-16 unit of the path takes up to three bytes of UTF-8.
    char line[sizeof MinidumpLead + 3 * MAX_PATH + 1];
    char *dumpPath = line + sizeof MinidumpLead - 1;
    const std::size_t room = sizeof line - (sizeof MinidumpLead - 1) - 1;  // and the line break
    if (mainLogFile.crashLogPath().read(logPath, sizeof logPath) && minidumpPath(logPath, dumpPath, room)
        && writeMinidump(dumpPath, exception)) {
        std::memcpy(line, MinidumpLead, sizeof MinidumpLead - 1);
        std::strcat(line, "\n");
        reportCallStackLine(line);
    } else {
        reportCallStackLine(MinidumpFailed);
    }
}

}  // namespace

// Crashed process's context, on the thread that faulted.
LONG WINAPI crashReportFilter(EXCEPTION_POINTERS *exception) noexcept
{
    bool dumped = false;
    try {
        // The same line whatever the exception's code is.
        reportFaultLine(reinterpret_cast<uintptr_t>(exception->ExceptionRecord->ExceptionAddress));
        SendrikStackWalker walker(StackWalker::OptionsAll, nullptr);
        walker.showCallstack(GetCurrentThread(), exception->ContextRecord);
        // While the walker's symbol handler still knows the process: on its
        // own, dbghelp would first load every module's symbols once more.
        reportMinidump(exception);
        dumped = true;
    } catch (...) {
        // The lines queued before the failure are written out all the same.
    }
    if (!dumped)
        reportMinidump(exception);
    // The report's lines went through the log's queue (CrashLogWin32.cpp).
    mainLogFile.flush(CrashFlushCount, CrashFlushPauseMs);
    return EXCEPTION_EXECUTE_HANDLER;
}
