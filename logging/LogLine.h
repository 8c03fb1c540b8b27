// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pieces of a finished log line shared by the message and the repeat summary.

#include <cstddef>
#include <ctime>

// Letter of a level in a message line; levels above Other share its letter.
char levelLetter(int level);
// Lower-case letter of a level in a repeat summary line.
char summaryLetter(int level);

// Turns every line feed and carriage return in [begin, end) into a blank.
void flattenLineBreaks(char *begin, char *end);

// Control characters other than tab and line breaks (an escape sequence in
// a path, an option or the environment) are written as "\xNN", so that a
// log line cannot move a terminal's cursor or hide what precedes it.
// The bytes escaping adds to [begin, end); 0 when there is nothing to escape.
std::size_t escapeGrowth(const char *begin, const char *end);
// Writes [begin, end) escaped to out, at most room bytes, never part of an
// escape; returns the bytes written.
std::size_t escapeControls(const char *begin, const char *end, char *out, std::size_t room);

// The log line prefix for the letter and a local time given in fields: what
// formatLogPrefix writes, for a caller that has the time already. Takes no
// lock and allocates nothing.
int formatLogPrefixAt(char *buffer, char letter, const std::tm &local, int millis);
