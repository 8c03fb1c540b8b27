// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a crash report as they reach the log and standard error.
// Crashed process's context, on the one thread writing the report: nothing
// here allocates or takes a lock.

#include <cstdint>

// How long the report gives the log file's writer to write out what was
// queued.
constexpr uint32_t CrashFlushCount = 10;
constexpr uint32_t CrashFlushPauseMs = 10;

// "Access violation at <address>, please report a bug." in the log and on
// standard error (there alone before the log is set up).
void reportFaultLine(uintptr_t faultAddress) noexcept;

// One line of the stack walker (with its line break): "CALL STACK <line>."
// in the log, and the line itself on standard error.
void reportCallStackLine(const char *kitLine) noexcept;

// The line that says the call stack comes from inside the crashed process,
// in the log and on standard error.
void reportInProcessWalkLine() noexcept;

// "walk incomplete: <why>; ..." in the log and on standard error: the
// walker's lines so far are not the whole call stack, which is walked again
// inside the crashed process.
void reportIncompleteWalkLine(const char *why) noexcept;

// In the log: how many lines standard error did not take, when any.
void reportDroppedErrorLines() noexcept;
