// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashReport.h"

#include "CrashReportLines.h"
#include "ExternalWalk.h"
#include "LogFile.h"
#include "SendrikStackWalker.h"

#include <cstdlib>

namespace {

// Crashed process's context. The walk allocates and takes the C library's
// locks here: the watchdog bounds it.
void walkInProcess(const ucontext_t *context) noexcept
{
    try {
        // No debug file is fetched from the network inside a crash report.
        unsetenv("DEBUGINFOD_URLS");
        SendrikStackWalker walker(StackWalker::OptionsAll, nullptr);
        walker.showCallstack(context);
    } catch (...) {
        // The lines written so far stay.
    }
}

}  // namespace

// Crashed process's context, on the thread that crashed.
void crashReportFilter(uintptr_t faultAddress, const ucontext_t *context) noexcept
{
    // The report is written past the log's ring, so what was queued before
    // the crash is written out first.
    mainLogFile.flush(CrashFlushCount, CrashFlushPauseMs);
    reportFaultLine(faultAddress);
    const ExternalWalkEnd walk = walkFromOutside(*context);
    switch (walk.result) {
    case WalkResult::Complete:
        break;
    case WalkResult::NotStarted:
    case WalkResult::CannotAttach:
        reportInProcessWalkLine();
        walkInProcess(context);
        break;
    case WalkResult::CutOff:
        reportIncompleteWalkLine(walk.why);
        walkInProcess(context);
        break;
    }
    reportDroppedErrorLines();
}
