// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashHandler.h"

#include "AlternateSignalStack.h"
#include "CrashLog.h"
#include "CrashReport.h"
#include "DebuggerOutput.h"
#include "ExternalWalk.h"
#include "ProcessorContext.h"
#include "ThreadStart.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// An uncaught exception ends the process as abort ends it.
constexpr int UncaughtExceptionSignal = SIGABRT;
// The walker's share of the report's time; the rest is left for the walk
// inside the process should the walker's not finish.
constexpr unsigned WalkerSharePercent = 67;
constexpr char WatchdogLine[] = "The crash report did not finish in time; it is cut off.\n";

// The thread writing the report; 0 while there is none.
std::atomic<pid_t> reportingThread{0};
std::atomic<int> endingSignal{0};
std::atomic<unsigned> watchdogSeconds{CrashWatchdogSeconds};
std::terminate_handler previousTerminateHandler = nullptr;

// Crashed process's context: sets the handler of signal (blocking every
// other signal while it runs when blockAll is set) and unblocks signal on
// this thread, which may be inside a handler that blocked it.
void setHandlerAndUnblock(int signal, void (*handler)(int), int flags, bool blockAll)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    if (blockAll)
        sigfillset(&action.sa_mask);
    else
        sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

// Crashed process's context: restores the default action of signal and
// raises it, so that the exit status and a core dump are what the system
// would have given.
[[noreturn]] void endWithSignal(int signal)
{
    setHandlerAndUnblock(signal, SIG_DFL, 0, false);
    raise(signal);
    _exit(128 + signal);  // not reached: the default action of every crash signal ends the process
}

// Crashed process's context, on whichever thread takes SIGALRM.
void onWatchdog(int)
{
    outputDebugString(WatchdogLine);
    stopExternalWalk();
    endWithSignal(endingSignal.load());
}

// Crashed process's context: lets one thread write the report. A crash
// inside the report ends the process at once; a second thread that crashes
// meanwhile waits for the first to end the process.
void claimReport(int signal)
{
    pid_t self = gettid();
    pid_t expected = 0;
    if (reportingThread.compare_exchange_strong(expected, self))
        return;
    if (expected == self)
        endWithSignal(signal);
    for (;;)
        pause();
}

// Crashed process's context: from now on the process ends within the
// watchdog's time, with signal, whatever the report does.
void startWatchdog(int signal)
{
    endingSignal = signal;
    setHandlerAndUnblock(SIGALRM, onWatchdog, SA_ONSTACK, true);
    alarm(watchdogSeconds.load());
}

// Crashed process's context, on the faulting thread, on its alternate
// signal stack where it has one.
void onCrashSignal(int signal, siginfo_t *, void *context)
{
    claimReport(signal);
    startWatchdog(signal);
    const auto *processorContext = static_cast<const ucontext_t *>(context);
    crashReportFilter(contextInstructionAddress(*processorContext), processorContext);
    endWithSignal(signal);
}

// Normal context, on the thread whose exception nobody caught. The previous
// handler then tells which exception it was and aborts; the abort finds the
// report written and ends the process.
[[noreturn]] void onUncaughtException()
{
    claimReport(UncaughtExceptionSignal);
    startWatchdog(UncaughtExceptionSignal);
    ucontext_t context;
    getcontext(&context);
    crashReportFilter(contextInstructionAddress(context), &context);
    if (previousTerminateHandler)
        previousTerminateHandler();
    endWithSignal(UncaughtExceptionSignal);
}

// Normal context, first thing on each thread the program starts.
void giveThreadAlternateStack()
{
    installAlternateSignalStack();
}

}  // namespace

// Normal context, at start-up.
void installCrashReportFilter(unsigned seconds)
{
    watchdogSeconds = seconds;
    prepareCrashLog();
    prepareExternalWalk(seconds * 1000 * WalkerSharePercent / 100);
    installAlternateSignalStack();
    setThreadStartHook(giveThreadAlternateStack);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A crash signal inside the report is then fatal at once instead of
    // starting another report.
    sigemptyset(&action.sa_mask);
    for (int signal : CrashSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : CrashSignals)
        sigaction(signal, &action, nullptr);
    std::terminate_handler previous = std::set_terminate(onUncaughtException);
    if (previous != onUncaughtException)
        previousTerminateHandler = previous;
}
