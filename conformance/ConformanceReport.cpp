// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConformanceReport.h"

#include <nlohmann/json.hpp>

namespace conformance {

namespace {

// Renders finished outcomes as console lines, JSON and a JUnit suite; it returns strings and
// structures and writes no file itself. The renderers follow each outcome's test pointer without a
// check, so it must point at a test that is still alive. outcomeText gives both the line printed
// as a test ends and the JUnit system output, which therefore agree. The group of a test becomes
// part of its JUnit class name: dma.fill is filed under quorvel-conformance.dma.
std::string className(const ConformanceTest &test) { return std::string(SuiteName) + "." + testGroup(test.name); }

}  // namespace

std::string outcomeText(const TestOutcome &outcome)
{
    const Result &r = outcome.result;
    std::string text = "test " + outcome.test->name + ": " + statusText(r.status);
    // A failure leaves here because its text gets a line of its own below the rule; the other
    // statuses carry theirs in brackets, or no brackets when it is empty.
    if (r.status == Status::Fail)
        return text + "\n\trule: " + outcome.test->rule + "\n\tseen: " + r.text + "\n";
    return text + (r.text.empty() ? "" : " (" + r.text + ")") + "\n";
}

std::string listText(const std::vector<ConformanceTest> &tests, bool verbose)
{
    std::string text;
    for (const ConformanceTest &test : tests) {
        text += test.name + (test.disruptive ? " [disruptive]" : "") + ": " + test.rule + "\n";
        if (!verbose)
            continue;
        text += "\t" + test.description + "\n";
        // The comma goes in front of each name but the first: irq.ackone gives "irq.ack,
        // video.start".
        std::string depends;
        for (const std::string &d : test.depends)
            depends += (depends.empty() ? "" : ", ") + d;
        text += "\tdepends on: " + (depends.empty() ? std::string("none") : depends) + "\n";
    }
    return text;
}

std::string totalsText(const Totals &totals) { return "Totals: " + totals.text() + "\n"; }

std::string jsonText(const SuiteOutcome &suite, const ConformanceOptions &options)
{
    using nlohmann::json;
    // Made an array explicitly, since a default json value is null and a suite without tests would
    // then not be written as [].
    json tests = json::array();
    for (const TestOutcome &o : suite.tests) {
        // Keyed by name: two figures of the same name in one result would leave only the later
        // value. Without figures this stays {}, not null.
        json figures = json::object();
        for (const Figure &f : o.result.figures)
            figures[f.name] = f.value;
        tests.push_back({{"name", o.test->name},
                         {"group", testGroup(o.test->name)},
                         {"rule", o.test->rule},
                         {"disruptive", o.test->disruptive},
                         {"depends", o.test->depends},
                         {"status", statusKey(o.result.status)},
                         {"text", o.result.text},
                         {"runs", o.runs},
                         {"seconds", o.seconds},
                         {"figures", figures}});
    }
    const Totals &t = suite.totals;
    // exit_code follows from the totals alone. runConformance may still end with ExitUsage when a
    // result file cannot be committed, which happens after this text is made. The json type sorts
    // its keys, so the order written here is not the order in the file.
    json root = {
        {"schema_version", JsonSchemaVersion},
        {"program", SuiteName},
        {"version", QUORVEL_VERSION},
        {"context",
         {{"start_utc", suite.context.startUtc},
          {"host", suite.context.hostName},
          {"device_library", suite.context.deviceLibrary},
          {"hudaq_sim", suite.context.hudaqSim ? json(*suite.context.hudaqSim) : json(nullptr)}}},
        {"options",
         {{"test", options.tests},
          {"skip", options.skips},
          {"repeat", options.repeat},
          {"no_disruptive", options.noDisruptive}}},
        {"seconds", suite.seconds},
        {"tests", tests},
        {"totals",
         {{"tests", t.tests}, {"ok", t.ok}, {"failed", t.failed}, {"not_supported", t.notSupported},
          {"not_run", t.notRun}}},
        {"exit_code", exitCode(t)},
    };
    // Strings from outside (a test's text quotes the library) are bytes:
    // the replacement character stands for what is not UTF-8.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

check::JunitSuite junitSuite(const SuiteOutcome &suite)
{
    check::JunitSuite junit;
    junit.name = SuiteName;
    junit.start = suite.start;
    junit.time = std::chrono::duration<double>(suite.seconds);
    junit.hostname = suite.context.hostName;
    for (const TestOutcome &o : suite.tests) {
        // Starts as Passed, so Status::Ok has nothing to change below.
        check::JunitCase c{o.test->name, className(*o.test), check::JunitCase::Outcome::Passed, {}, {}};
        switch (o.result.status) {
        case Status::Ok:
            break;
        case Status::Fail:
            c.outcome = check::JunitCase::Outcome::Failed;
            c.message = o.test->rule + ": " + o.result.text;
            c.details = "rule: " + o.test->rule + "\nseen: " + o.result.text;
            break;
        case Status::NotSupported:
        case Status::NotRun:
            // Never a pass: a test that did not run says why.
            c.outcome = check::JunitCase::Outcome::Skipped;
            // Both statuses share the one Skipped outcome, so the status text in front tells them
            // apart, as in "NOT RUN: skipped (--skip)".
            c.message = std::string(statusText(o.result.status)) + ": " + o.result.text;
            break;
        }
        junit.cases.push_back(c);
        junit.systemOut += outcomeText(o);
    }
    junit.systemOut += totalsText(suite.totals);
    return junit;
}

}  // namespace conformance
