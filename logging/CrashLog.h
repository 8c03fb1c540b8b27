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

// Normal context, on mainLogFile's writer thread, each time it has opened
// its current file: keeps a descriptor of that file for a crash report,
// which then needs no open at crash time (no descriptor may be left by
// then, or the name may have been taken by a FIFO since). Only a regular
// file is kept; the descriptor of the previous file is closed.
void keepCrashLogFile(const char *path) noexcept;

// Crashed process's context, on the one thread that writes the report:
// writes lead, text and tail as one log line at level 0 (F), the line breaks
// of text flattened where the log flattens them, to mainLogFile's current
// file, when mainLogFile is configured and attached. A line longer than the
// buffer is written in more than one piece; a line the disk cannot take
// whole is cut back to the end of the line before, and the log is then
// written no more. Allocates nothing and takes no lock.
void writeCrashLogLine(const char *lead, const char *text, const char *tail) noexcept;
