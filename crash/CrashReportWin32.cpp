#include "CrashReportWin32.h"

#include "LogFile.h"
#include "LogMessage.h"
#include "SendrikStackWalker.h"

namespace {

constexpr const char *FaultFormat =
    "Access violation at " STACKWALKER_ADDRESS_FORMAT ", please report a bug.";

}  // namespace

// Crashed process's context, on the thread that faulted.
LONG WINAPI crashReportFilter(EXCEPTION_POINTERS *exception) noexcept
{
    try {
        // The same line whatever the exception's code is.
        LogMessage(Fatal, FaultFormat,
                   reinterpret_cast<uintptr_t>(exception->ExceptionRecord->ExceptionAddress))
            .send();
        SendrikStackWalker walker(StackWalker::OptionsAll, nullptr);
        walker.showCallstack(GetCurrentThread(), exception->ContextRecord);
        mainLogFile.flush(CrashFlushCount, CrashFlushPauseMs);
    } catch (...) {
        // The lines queued before the failure are written out all the same.
        mainLogFile.flush(CrashFlushCount, CrashFlushPauseMs);
    }
    return EXCEPTION_EXECUTE_HANDLER;
}
