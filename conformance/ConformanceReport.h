// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A suite's outcome and everything rendered from it: the lines as each test
// ends, the list of tests, the totals, the JSON and the JUnit report.

#include "ConformanceOptions.h"
#include "ConformanceStatus.h"
#include "ConformanceTest.h"
#include "JunitXml.h"
#include "RunContext.h"

#include <chrono>
#include <string>
#include <vector>

namespace conformance {

inline constexpr int JsonSchemaVersion = 1;
inline constexpr char SuiteName[] = "quorvel-conformance";

struct TestOutcome {
    const ConformanceTest *test = nullptr;
    Result result;
    uint32_t runs = 0;  // how often it ran (0: not run)
    double seconds = 0;
};

struct SuiteOutcome {
    check::RunContext context;
    std::chrono::system_clock::time_point start;
    double seconds = 0;
    std::vector<TestOutcome> tests;
    Totals totals;
};

// "test dma.fill: OK (...)", with the rule and what was seen on lines of
// their own for a failure.
std::string outcomeText(const TestOutcome &outcome);
// --list: name, [disruptive], rule; verbose adds description and dependencies.
std::string listText(const std::vector<ConformanceTest> &tests, bool verbose);
std::string totalsText(const Totals &totals);

std::string jsonText(const SuiteOutcome &suite, const ConformanceOptions &options);
check::JunitSuite junitSuite(const SuiteOutcome &suite);

}  // namespace conformance
