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

// The log line prefix for the letter and a local time given in fields: what
// formatLogPrefix writes, for a caller that has the time already. Takes no
// lock and allocates nothing.
int formatLogPrefixAt(char *buffer, char letter, const std::tm &local, int millis);
