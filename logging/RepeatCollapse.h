// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Collapsing of runs of identical messages into summary lines.

#include "ProcessLock.h"

#include <mutex>

// Guards the remembered message and its repeat count; held only for short
// steps and never while a target is called.
extern ProcessLock repeatLock;

// Checks a line that passed the send-time filter against the remembered
// message, dispatches any summary line that is due, and says whether the line
// itself is to be dispatched.
bool collapseRepeat(int level, const char *line, int prefixLength);
