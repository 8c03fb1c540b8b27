// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sets the log targets' level, creates the log directory when missing,
// configures the log file and attaches the targets.

#include <QString>

// directory is UTF-8 text, relative names are taken against the working
// directory. True when the directory existed or was created; logging is set
// up either way.
bool setupLogging(const char *directory, int level);

// The folder the log file is written in now, absolute and in the system's
// form (the temporary folder when the asked one could not be used); empty
// before logging is set up.
QString currentLogFolder();
