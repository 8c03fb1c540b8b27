// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The call stack of a crashed thread, walked by the crash walker: a process
// of its own that attaches to the crashed one with ptrace, so that the walk
// needs neither the crashed process's heap nor its locks.

#include <cstddef>
#include <ucontext.h>

// How the walker's walk ended.
enum class WalkResult {
    Complete,      // every line, then the walker's end line and exit code 0
    NotStarted,    // no walker, or it could not be started; no line came
    CannotAttach,  // the walker could not attach or read the context; no line came
    CutOff,        // lines may have come, but the walk did not end as it should
};

struct ExternalWalkEnd {
    static constexpr std::size_t WhySize = 128;
    WalkResult result = WalkResult::NotStarted;
    char why[WhySize] = {};  // for CutOff: what went wrong, without a period
};

// Normal context, at start-up: finds the walker, beside the running program
// or else in the program's private library folder, and notes how long a walk
// may take. Without a walker every crash report is walked in the process.
void prepareExternalWalk(unsigned boundMs) noexcept;

// Crashed process's context, on the crashed thread, whose processor context
// is context: starts the walker and hands each line it sends, in order, to
// reportCallStackLine. A walker that has not ended within the bound is
// ended, and its walk is CutOff.
ExternalWalkEnd walkFromOutside(const ucontext_t &context) noexcept;

// Crashed process's context, from the watchdog: ends a walker that still
// runs and waits until it has ended, which detaches it from the crashed
// thread.
void stopExternalWalk() noexcept;
