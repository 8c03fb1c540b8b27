// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashHandler.h"

#include "AlternateSignalStack.h"
#include "CrashNotice.h"
#include "CrashReportWin32.h"
#include "ThreadStart.h"

#include <atomic>
#include <exception>
#include <windows.h>

namespace {

// The exception an uncaught C++ exception becomes, so that the filter
// reports it with the stack of the throw: the code of a software exception
// (customer bit set) that no system exception uses.
constexpr DWORD UncaughtExceptionCode = 0xE0517545;
// The exit code of a process whose report did not end in time.
constexpr UINT WatchdogExitCode = 0xC0000409;
constexpr char WatchdogLine[] = "The crash report did not finish in time; it is cut off.\n";

std::atomic<unsigned> watchdogSeconds{CrashWatchdogSeconds};

// Crashed process's context, on a thread of its own: ends the process when
// the report has blocked (on a lock the crashed code held, say).
DWORD WINAPI watchdog(void *)
{
    Sleep(watchdogSeconds.load() * 1000);
    OutputDebugStringA(WatchdogLine);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), WatchdogLine, sizeof WatchdogLine - 1, &written,
              nullptr);
    TerminateProcess(GetCurrentProcess(), WatchdogExitCode);
    return 0;
}

// Crashed process's context, on the thread that faulted.
LONG WINAPI reportOnce(EXCEPTION_POINTERS *exception)
{
    // A fault inside the report itself, or on a second thread meanwhile,
    // gets no report of its own.
    static std::atomic<bool> reporting{false};
    if (reporting.exchange(true)) {
        Sleep(INFINITE);
    }
    if (const HANDLE thread = CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr))
        CloseHandle(thread);
    startCrashNotice();
    return crashReportFilter(exception);
}

// Crashed process's context, on the thread whose exception nobody caught:
// still inside the throw, so the stack shows where it came from.
[[noreturn]] void onUncaughtException()
{
    RaiseException(UncaughtExceptionCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    // Not reached: the filter ends the process.
    ExitProcess(UncaughtExceptionCode);
}

// Normal context, first thing on each thread the program starts.
void giveThreadStackReserve()
{
    installAlternateSignalStack();
}

}  // namespace

// Normal context.
void installCrashReportFilter(unsigned seconds)
{
    watchdogSeconds = seconds;
    installAlternateSignalStack();
    setThreadStartHook(giveThreadStackReserve);
    SetUnhandledExceptionFilter(reportOnce);
    std::set_terminate(onUncaughtException);
}
