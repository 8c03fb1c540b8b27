// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every thread the program starts runs first. The crash handler sets
// it (each thread's alternate signal stack); code below the crash handler,
// such as the log file's writer, runs it without knowing the handler.

using ThreadStartHook = void (*)();

// Normal context, at start-up, before the threads it is meant for start.
void setThreadStartHook(ThreadStartHook hook) noexcept;

// Normal context, first thing on a new thread; nothing when no hook is set.
void runThreadStartHook() noexcept;
