// SPDX-License-Identifier: GPL-3.0-or-later
#include "JunitReport.h"

#include "RunReport.h"

#include <algorithm>

namespace check {

namespace {

constexpr double NsPerSecond = 1e9;

JunitCase::Outcome caseOutcome(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pass:
        return JunitCase::Outcome::Passed;
    case Outcome::Fail:
        return JunitCase::Outcome::Failed;
    case Outcome::NotJudged:
        break;
    }
    return JunitCase::Outcome::Skipped;
}

// "timing channel 1", "regression transfer_p99"; a part's second verdict
// (delivery's stored frames) adds its reason, so that every case keeps its
// name from run to run.
std::string caseName(const PartVerdict &part, const std::vector<JunitCase> &cases)
{
    // One case per figure compared, named by its --tolerance key.
    if (isRegression(part.reason))
        return std::string(partKey(part.part)) + " " + figureRow(regressionFigure(part.reason)).key;
    std::string name = partKey(part.part);
    if (part.channel != 0)
        name += " channel " + std::to_string(part.channel);
    const bool taken = std::any_of(cases.begin(), cases.end(), [&](const JunitCase &c) { return c.name == name; });
    return taken ? name + " " + reasonKey(part.reason) : name;
}

}  // namespace

JunitSuite junitSuite(const CheckOutcome &outcome, std::chrono::system_clock::time_point start)
{
    JunitSuite suite;
    suite.name = JunitSuiteName;
    suite.start = start;
    suite.time = std::chrono::duration<double>(double(outcome.snapshot.elapsedNs) / NsPerSecond);
    suite.hostname = outcome.context.hostName;
    const Verdict &verdict = outcome.verdict;
    // Never a pass by omission: how the run ended is a case of its own.
    JunitCase ending{"run", std::string(JunitSuiteName) + ".run", JunitCase::Outcome::Passed,
                     endingText(verdict, outcome.snapshot), {}};
    if (verdict.ending.end != RunEnd::Completed) {
        ending.outcome = JunitCase::Outcome::Failed;
        ending.details = ending.message;
    }
    suite.cases.push_back(ending);
    for (const PartVerdict &part : verdict.parts) {
        JunitCase c{caseName(part, suite.cases), std::string(JunitSuiteName) + "." + partKey(part.part),
                    caseOutcome(part.outcome), partLine(part), {}};
        if (c.outcome == JunitCase::Outcome::Failed)
            c.details = c.message;
        suite.cases.push_back(c);
    }
    suite.systemOut = summaryText(outcome);
    return suite;
}

}  // namespace check
