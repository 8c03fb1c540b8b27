// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConformanceStatus.h"

#include "ExitCodes.h"

#include <utility>

namespace conformance {

// Names the statuses, builds the Results and counts them into the Totals that give the exit code.
// The switches have no default case, so a compiler can warn of a status left out; NotRun leaves
// the switch for the return behind it, which gives every path a string.
const char *statusText(Status status)
{
    switch (status) {
    case Status::Ok:
        return "OK";
    case Status::Fail:
        return "FAIL";
    case Status::NotSupported:
        return "NOT SUPPORTED";
    case Status::NotRun:
        break;
    }
    return "NOT RUN";
}

const char *statusKey(Status status)
{
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Fail:
        return "fail";
    case Status::NotSupported:
        return "not_supported";
    case Status::NotRun:
        break;
    }
    return "not_run";
}

Result Result::ok(std::string text, std::vector<Figure> figures)
{
    return {Status::Ok, std::move(text), std::move(figures)};
}

Result Result::fail(std::string seen, std::vector<Figure> figures)
{
    return {Status::Fail, std::move(seen), std::move(figures)};
}

Result Result::notSupported(std::string why) { return {Status::NotSupported, std::move(why), {}}; }

Result Result::notRun(std::string why) { return {Status::NotRun, std::move(why), {}}; }

// Called once per selected test, run or not, so that the four counts add up to tests.
void Totals::count(Status status)
{
    ++tests;
    switch (status) {
    case Status::Ok:
        ++ok;
        break;
    case Status::Fail:
        ++failed;
        break;
    case Status::NotSupported:
        ++notSupported;
        break;
    case Status::NotRun:
        ++notRun;
        break;
    }
}

std::string Totals::text() const
{
    return std::to_string(tests) + " tests, " + std::to_string(ok) + " OK, " + std::to_string(failed) + " failed, " +
           std::to_string(notSupported) + " not supported, " + std::to_string(notRun) + " not run";
}

// Only failures count: a run in which every test was skipped or not supported still gives
// ExitPass.
int exitCode(const Totals &totals) { return totals.failed == 0 ? check::ExitPass : check::ExitFail; }

}  // namespace conformance
