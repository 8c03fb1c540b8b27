// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The call stack of a crashed thread, walked by the crash walker: a process
// of its own that attaches to the crashed one with ptrace, so that the walk
// needs neither the crashed process's heap nor its locks.

#include <ucontext.h>

// Normal context, at start-up: finds the walker, beside the running program
// or else in the program's private library folder. Without one every crash
// report is walked in the process.
void prepareExternalWalk() noexcept;

// Crashed process's context, on the crashed thread, whose processor context
// is context: starts the walker and hands each line it sends, in order, to
// reportCallStackLine. False, with no line handed on, when the walker could
// not be started or could not attach. Waits for the walker without a bound
// of its own: the crash handler's watchdog bounds the report.
bool walkFromOutside(const ucontext_t &context) noexcept;

// Crashed process's context, from the watchdog: ends a walker that still
// runs and waits until it has ended, which detaches it from the crashed
// thread.
void stopExternalWalk() noexcept;
