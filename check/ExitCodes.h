// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What quorvel-check's exit code tells a script.

#include "RunVerdict.h"

namespace check {

inline constexpr int ExitPass = 0;
inline constexpr int ExitFail = 1;         // a part failed, the goal was not reached, or the device library hung
inline constexpr int ExitUsage = 2;        // bad options, an output that cannot be written, a baseline refused
inline constexpr int ExitNoCard = 3;       // no card, or the device library cannot be loaded
inline constexpr int ExitInterrupted = 4;  // a stop signal before the end: never a pass

// The one mapping from a verdict to the exit code.
int exitCode(const Verdict &verdict);

}  // namespace check
