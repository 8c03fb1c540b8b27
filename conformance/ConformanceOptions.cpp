// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConformanceOptions.h"

#include "CheckOptions.h"
#include "ConformanceTest.h"
#include "ExitCodes.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace conformance {

namespace {

// Turns the command line into a ConformanceOptions, or into the exit code to end with at once.
// CLI11 writes the values straight into the options while it parses, and its validators refuse bad
// ones there. Patterns are checked with the same patternMatches that later picks the tests, so a
// pattern accepted here names at least one test of the table.
constexpr char ProgramName[] = "quorvel-conformance";

// CLI11 takes an empty string from a validator as acceptance and other text as the error. An empty
// file name must stop here, because the run reads an empty path as "option not given".
const CLI::Validator NonEmpty([](const std::string &text) { return text.empty() ? "must not be empty" : ""; },
                              "");

// * any run of characters, ? any one.
bool globMatches(const char *pattern, const char *text)
{
    // The pattern has to use up the whole text: "dma.f" does not match "dma.fill".
    if (*pattern == '\0')
        return *text == '\0';
    // The star either stands for nothing and the pattern moves on, or it takes one character and
    // stays. "*.fill" takes d, m and a of "dma.fill", then goes on at the dot.
    if (*pattern == '*')
        return globMatches(pattern + 1, text) || (*text != '\0' && globMatches(pattern, text + 1));
    // The end of the text is tested first, so that ? cannot match it and the recursion never steps
    // past the terminator.
    return *text != '\0' && (*pattern == '?' || *pattern == *text) && globMatches(pattern + 1, text + 1);
}

// A pattern that names no test is a mistake, not an empty selection.
std::string namesSomeTest(const std::string &pattern)
{
    // For CLI11 the empty string returned here means that the pattern is accepted.
    for (const ConformanceTest &test : conformanceTests())
        if (patternMatches(pattern, test.name))
            return {};
    return "\"" + pattern + "\" names no test (see --list)";
}

}  // namespace

bool patternMatches(const std::string &pattern, const std::string &name)
{
    // The group is tried as well as the full name: "dma" does not match "dma.fill" as a whole, but
    // it does match its group.
    return globMatches(pattern.c_str(), name.c_str()) || globMatches(pattern.c_str(), testGroup(name).c_str());
}

ParsedCommandLine parseCommandLine(int argc, const char *const *argv, std::ostream &out, std::ostream &err)
{
    ConformanceOptions options;
    CLI::App app{"Tests the Pelvar card's register, interrupt and DMA contract through the device library, one named "
                 "test per rule: each ends OK, FAIL, NOT SUPPORTED or NOT RUN. Exit code 0 when no test failed, 1 "
                 "when one did, 2 bad usage, 3 no card or no device library.",
                 ProgramName};
    app.set_version_flag("--version", std::string(ProgramName) + " " + QUORVEL_VERSION);
    app.add_flag("--list", options.list, "List the tests with their rules, and run none");
    app.add_flag("--verbose", options.verbose, "With --list: each test's description and dependencies too");
    const CLI::Validator Names(namesSomeTest, "");
    app.add_option("--test", options.tests,
                   "Run only the tests PATTERN names (a name or group, * and ? allowed; repeatable), with the "
                   "tests they depend on")
        ->type_name("PATTERN")
        ->check(Names);
    app.add_option("--skip", options.skips, "Do not run the tests PATTERN names (repeatable): NOT RUN")
        ->type_name("PATTERN")
        ->check(Names);
    // 0 has to be refused: runTest would run nothing and report the default Result, whose status
    // is Ok.
    app.add_option("--repeat", options.repeat, "Run each test N times; it fails when any run failed")
        ->type_name("N")
        ->check(CLI::Range(1u, MaxRepeat));
    app.add_flag("--no-disruptive", options.noDisruptive,
                 "Do not run the tests that write what the program's own sequences never write: NOT RUN");
    app.add_option("--json", options.jsonFile, "Write the results as JSON to FILE")->type_name("FILE")->check(NonEmpty);
    app.add_option("--junit", options.junitFile, "Write the results as a JUnit XML report to FILE")
        ->type_name("FILE")
        ->check(NonEmpty);
    app.add_option("--log-dir", options.logDirectory,
                   std::string("Directory of the log files (default ") + check::DefaultLogDirectory + ")")
        ->type_name("DIR")
        ->check(NonEmpty);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        // CLI11 throws for --help and --version too, and exit() returns 0 for those. Its other
        // codes are all folded into ExitUsage.
        const int code = app.exit(error, out, err);
        return {std::nullopt, code == 0 ? check::ExitPass : check::ExitUsage};
    }
    return {options, check::ExitPass};
}

}  // namespace conformance
