// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "quorvel-check compare A.json B.json": two finished runs' figures held
// against each other, B against the baseline A, as a table on standard
// output and, with --report, as one HTML page with both runs side by side.
// Exit code 0 when B is within the tolerances, 1 when B is worse, 2 on bad
// usage, a file that cannot be read or written, or runs that are not
// compared (another schema version, frame size or card).

#include <iosfwd>

namespace check {

inline constexpr char CompareCommandName[] = "compare";

// argv[0] is "compare".
int runCompare(int argc, const char *const *argv, std::ostream &out, std::ostream &err);

}  // namespace check
