// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Special files planted under a name, for tests of code that must never
// open them or block on them.

#include <string>

// Leaves a Unix socket file under `path` (bound from within its directory,
// since a socket's address is short). False when it cannot be made.
bool plantSocket(const std::string &path);
