// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Installation of the crash handler: every unhandled fault and every
// uncaught C++ exception, on any thread, is written to the log as a crash
// report before the process ends the way the system would have ended it.

// A report that has not ended after this long (it blocked on a lock that the
// crashed code held) is cut off and the process ends all the same. The
// crash walker's whole report took up to 4 s on a 2-core machine with ten
// times more runnable work than cores (about 0.5 s idle): the bound leaves
// room for worse. On Windows dbghelp loads the symbols of every module of
// the process, and the minidump follows: for the window under Wine about
// 30 s on an idle 2-core machine (Wine's dump reads every host library of
// the process through), several times that on a loaded one.
#ifdef _WIN32
constexpr unsigned CrashWatchdogSeconds = 120;
#else
constexpr unsigned CrashWatchdogSeconds = 15;
#endif

// On Windows: installs the unhandled-exception filter (CrashReportWin32.h),
// turns an uncaught C++ exception into an exception it reports, and gives
// the calling thread, and threads started later through
// runThreadStartHook, the stack reserve a report after a stack overflow
// runs on (AlternateSignalStackWin32.cpp).
// On POSIX: installs handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT that run
// on an alternate signal stack, gives the calling thread its alternate stack
// (threads started later get theirs from runThreadStartHook, or call
// installAlternateSignalStack themselves, to have a stack overflow
// reported), finds the crash walker, and installs the handler of uncaught
// exceptions. Any program's main calls it once, early, before it starts
// threads; the Qt program right after creating its named mutex, before the
// application object exists. Runs in normal context.
void installCrashReportFilter(unsigned watchdogSeconds = CrashWatchdogSeconds);
