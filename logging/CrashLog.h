// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The crash report's way into the log. A crashed process may hold its heap's
// and its log's locks, so the report's lines are written with `write`
// straight to the current file of mainLogFile, never queued, and the line
// is formatted in a buffer prepared before the crash.

// Normal context, once at start-up: notes what a crash line cannot look up
// safely later (the local time's offset from UTC, which a time-zone change
// made while the program runs therefore does not reach).
void prepareCrashLog() noexcept;

// Crashed process's context, on the one thread that writes the report:
// writes lead, text and tail as one log line at level 0 (F), the line breaks
// of text flattened where the log flattens them, to mainLogFile's current
// file, when mainLogFile is configured and attached. A line longer than the
// buffer is written in more than one piece. Allocates nothing and takes no
// lock.
void writeCrashLogLine(const char *lead, const char *text, const char *tail) noexcept;
