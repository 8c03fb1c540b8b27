// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A JUnit XML report as CI servers read it: one test suite of test cases,
// each passed, failed (with a message and the figures) or skipped.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace check {

struct JunitCase {
    enum class Outcome { Passed, Failed, Skipped };
    std::string name;
    std::string className;
    Outcome outcome = Outcome::Passed;
    std::string message;  // why it failed or was skipped
    std::string details;  // the figures of a failure, as the failure's text
};

struct JunitSuite {
    std::string name;
    std::chrono::system_clock::time_point start;
    std::chrono::duration<double> time{};
    std::string hostname;
    std::vector<JunitCase> cases;
    std::string systemOut;
};

// Text as XML character data, or as an attribute's value: the markup
// characters escaped, what XML 1.0 cannot hold (control characters, bytes
// that are not UTF-8) replaced by U+FFFD.
std::string xmlEscaped(std::string_view text, bool attribute);

// The whole document, with its XML declaration: <testsuites> holding the
// one <testsuite>.
std::string junitXml(const JunitSuite &suite);

}  // namespace check
