#pragma once
// Pieces of a finished log line shared by the message and the repeat summary.

#include <cstddef>

// Letter of a level in a message line; levels above Other share its letter.
char levelLetter(int level);
// Lower-case letter of a level in a repeat summary line.
char summaryLetter(int level);

// Turns every line feed and carriage return in [begin, end) into a blank.
void flattenLineBreaks(char *begin, char *end);
