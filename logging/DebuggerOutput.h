// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's debugger output: here, standard error.

#include <cstddef>

// Writes the text with one write where it can, so that lines from several
// threads do not interleave. Safe in a signal handler. Never blocks for
// long and never raises SIGPIPE: standard error may be a pipe that nobody
// reads or that is full. A line that cannot be written within the bound
// (each wait is short, and all waits together stay within
// DebugOutputWaitBudgetMs) is dropped and counted.
void outputDebugString(const char *text) noexcept;

// The debugger output and, where that is not standard error, standard
// error too: for notices the person at the console must see.
void outputToConsole(const char *text) noexcept;

// Lines dropped so far by outputDebugString.
std::size_t droppedDebugLines() noexcept;

inline constexpr int DebugOutputWaitBudgetMs = 2000;
