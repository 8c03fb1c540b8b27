// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How one conformance test ended, and the totals that decide the exit code:
// one status type, counted in one place.

#include <cstddef>
#include <string>
#include <vector>

namespace conformance {

enum class Status { Ok, Fail, NotSupported, NotRun };

// "OK", "FAIL", "NOT SUPPORTED", "NOT RUN": as the report prints them.
const char *statusText(Status status);
// "ok", "fail", "not_supported", "not_run": the JSON's spelling.
const char *statusKey(Status status);

// One measured figure of a test, for the JSON and the log.
struct Figure {
    std::string name;  // "elapsed_ms"
    double value = 0;
};

struct Result {
    Status status = Status::Ok;
    // Ok: what was measured, in words; Fail: what was seen, with its figures;
    // NotSupported and NotRun: why.
    std::string text;
    std::vector<Figure> figures;

    static Result ok(std::string text, std::vector<Figure> figures = {});
    static Result fail(std::string seen, std::vector<Figure> figures = {});
    static Result notSupported(std::string why);
    static Result notRun(std::string why);
};

struct Totals {
    std::size_t tests = 0;
    std::size_t ok = 0;
    std::size_t failed = 0;
    std::size_t notSupported = 0;
    std::size_t notRun = 0;

    void count(Status status);
    // "25 tests, 22 OK, 1 failed, 1 not supported, 1 not run"
    std::string text() const;
};

// 0 only when no test failed, else 1 (quorvel-check's codes).
int exitCode(const Totals &totals);

}  // namespace conformance
