// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conformance tests as one table of named rules: each with its rule in
// one line, a longer description, the tests it depends on (earlier in the
// table), whether it writes what the program's own sequences never write,
// how long it may take, and the function that runs it.

#include "ConformanceStatus.h"

#include <chrono>
#include <string>
#include <vector>

namespace conformance {

struct TestCard;

using TestFunction = Result (*)(TestCard &card);

struct ConformanceTest {
    std::string name;  // "group.test"
    std::string rule;
    std::string description;
    std::vector<std::string> depends;
    bool disruptive = false;
    // A test still running after this is given up: its thread is stuck in
    // the device library.
    std::chrono::seconds bound{10};
    TestFunction run = nullptr;
};

// The whole table, in the order the tests run.
const std::vector<ConformanceTest> &conformanceTests();

// The part of a name before its '.': "library".
std::string testGroup(const std::string &name);

}  // namespace conformance
