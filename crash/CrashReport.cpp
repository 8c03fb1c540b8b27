#include "CrashReport.h"

#include "LogFile.h"
#include "LogMessage.h"
#include "SendrikStackWalker.h"

namespace {

constexpr const char *FaultFormat =
    "Access violation at " STACKWALKER_ADDRESS_FORMAT ", please report a bug.";

}  // namespace

// Crashed process's context, on the thread that crashed.
void crashReportFilter(uintptr_t faultAddress, const ucontext_t *context) noexcept
{
    try {
        LogMessage(Fatal, FaultFormat, faultAddress).send();
        SendrikStackWalker walker(StackWalker::OptionsAll, nullptr);
        walker.showCallstack(context);
        mainLogFile.flush(CrashFlushCount, CrashFlushPauseMs);
    } catch (...) {
        // The lines queued before the failure are written out all the same.
        mainLogFile.flush(CrashFlushCount, CrashFlushPauseMs);
    }
}
