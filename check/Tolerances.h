// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tolerances of --tolerance, for --baseline and compare alike.

#include "RunComparison.h"

#include <string>
#include <vector>

namespace check {

// --tolerance arguments: "P%" for every figure, "KEY=P%" for one (KEY from
// FigureTable), 0 to MaxTolerance. A figure named has its own whatever the
// order; a figure named twice, or two for all, is an error.
bool parseTolerances(const std::vector<std::string> &texts, Tolerances &tolerances, std::string &error);
// "fps1, fps2, transfer_median, ...": the keys --tolerance takes.
std::string toleranceKeys();

}  // namespace check
