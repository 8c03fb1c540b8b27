// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's debugger output: here, standard error.

// Writes the text with one write, so that lines from several threads do not
// interleave. Safe in a signal handler.
void outputDebugString(const char *text) noexcept;
