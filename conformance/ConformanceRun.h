// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the suite: the result files made ready, the card opened through
// the program's loader, the selected tests run in table order (each on a
// thread of its own, given up after its bound), the results written.

#include "ConformanceOptions.h"
#include "ConformanceTest.h"

#include <iosfwd>
#include <vector>

namespace conformance {

// The tests --test names with everything they depend on, in table order;
// all of them without --test.
std::vector<const ConformanceTest *> selectedTests(const ConformanceOptions &options);

// The whole run; returns the exit code.
int runConformance(const ConformanceOptions &options, std::ostream &out, std::ostream &err);

}  // namespace conformance
