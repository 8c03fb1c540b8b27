// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run as a JUnit report: one test case per verdict part and channel
// (card, delivery, timing per channel, latency, rates per channel, and the
// results when a file failed), one for how the run ended, and the summary
// as the suite's output.

#include "CheckReport.h"
#include "JunitXml.h"

#include <chrono>

namespace check {

// The suite's name, and the class names' first part.
inline constexpr char JunitSuiteName[] = "quorvel-check";

JunitSuite junitSuite(const CheckOutcome &outcome, std::chrono::system_clock::time_point start);

}  // namespace check
