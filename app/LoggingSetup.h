// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sets the log targets' level, creates the log directory when missing,
// configures the log file and attaches the targets.

// directory is 8-bit text, relative names are taken against the working
// directory. True when the directory existed or was created; logging is set
// up either way.
bool setupLogging(const char *directory, int level);
