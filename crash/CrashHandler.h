#pragma once
// Installation of the crash handler: every unhandled fault and every
// uncaught C++ exception, on any thread, is written to the log as a crash
// report before the process ends the way the system would have ended it.

// A report that has not ended after this long (it blocked on a lock that the
// crashed code held) is cut off and the process ends all the same.
constexpr unsigned CrashWatchdogSeconds = 5;

// On Windows: installs the unhandled-exception filter (CrashReportWin32.h)
// and turns an uncaught C++ exception into an exception it reports.
// On POSIX: installs handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT that run
// on an alternate signal stack, gives the calling thread its alternate stack
// (other threads call installAlternateSignalStack themselves to have a stack
// overflow reported), and installs the handler of uncaught exceptions.
// main calls it once, right after creating its named mutex, before the
// application object exists. Runs in normal context.
void installCrashReportFilter(unsigned watchdogSeconds = CrashWatchdogSeconds);
