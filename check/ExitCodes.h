// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What quorvel-check's exit code tells a script.

namespace check {

inline constexpr int ExitPass = 0;
inline constexpr int ExitFail = 1;     // a failure beyond its threshold, or a rate out of tolerance
inline constexpr int ExitUsage = 2;    // bad options, or an output that cannot be written
inline constexpr int ExitNoCard = 3;   // no card, or the device library cannot be loaded

}  // namespace check
