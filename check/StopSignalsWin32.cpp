// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopSignals.h"

#include <windows.h>

namespace check {

namespace {

// The exit code of a console program ended by Ctrl+C.
constexpr UINT StoppedExitCode = STATUS_CONTROL_C_EXIT;

// On a thread the system starts for the console's event.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        if (StopSignals::onStopRequest())
            ExitProcess(StoppedExitCode);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void installStopHandlers()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void restoreStopHandlers()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

}  // namespace check
