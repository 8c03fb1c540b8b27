// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's process-wide objects, created before main after the
// log's own: the log directory name, then the Qt resources (registered by
// the same translation unit).

#include <QString>

// Relative to the working directory.
extern QString logDirectoryName;
