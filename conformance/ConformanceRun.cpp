// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConformanceRun.h"

#include "CheckLogging.h"
#include "ConformanceReport.h"
#include "EngineThread.h"
#include "ExitCodes.h"
#include "HudaqArguments.h"
#include "OutputFile.h"
#include "ResultFiles.h"
#include "TestCard.h"
#include "logging/LogFile.h"
#include "logging/LogMessage.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <ostream>
#include <set>

namespace conformance {

namespace {

// Opens one card, runs the selected tests on it in table order and writes the results. The result
// files are made ready before the card is opened, so an unusable path ends the run before any
// test. Each test goes through whyNotRun, which looks up its dependencies among the statuses
// recorded so far, and then runTest, which calls runOnce for every repeat. Card and result slot
// are shared with the test's thread, because a thread that overruns its bound is left running.
// From then on the Stuck record keeps further tests off the card and decides how the process ends.
const ConformanceTest *findTest(const std::string &name)
{
    for (const ConformanceTest &test : conformanceTests())
        if (test.name == name)
            return &test;
    return nullptr;
}

bool matchesAny(const std::vector<std::string> &patterns, const std::string &name)
{
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string &p) { return patternMatches(p, name); });
}

// Whether the test needs the card's registers: it depends, at some remove,
// on library.resources.
bool needsRegisters(const ConformanceTest &test)
{
    // dma.fill gets there by dma.transfer, video.format and library.resources. The recursion ends
    // because a test depends only on tests above it. Each dependency must be a name in the table,
    // since findTest's result is dereferenced unchecked. library.resources itself gives false and
    // can run without a usable record.
    for (const std::string &d : test.depends)
        if (d == "library.resources" || needsRegisters(*findTest(d)))
            return true;
    return false;
}

// A test stuck in the device library: where, so that the rest can say so.
struct Stuck {
    // Set by runOnce when a bound is passed and never reset during the run.
    bool stuck = false;
    // Begins with a verb, so that whyNotRun can put "an earlier test " in front of it.
    std::string text;
};

// Runs the test once on its own thread, which co-owns the card, bounded by
// the test's bound.
Result runOnce(const ConformanceTest &test, const std::shared_ptr<TestCard> &card, Stuck &stuck)
{
    // Shared with the thread, which may still write its result after this function has given up
    // and returned.
    const auto slot = std::make_shared<Result>();
    EngineThread thread;
    const bool started = thread.run([card, slot, run = test.run] {
        // Set before the test's code starts: card->call is what names the place when the bound
        // passes.
        watchLibraryCalls(&card->call);
        try {
            *slot = run(*card);
        } catch (const std::exception &e) {
            *slot = Result::fail(std::string("the test ended by an error: ") + e.what());
        }
        return 0;
    });
    if (!started)
        return Result::fail("no thread could be started for the test");
    // On this path the slot is not read, because the thread may still be writing to it.
    if (!thread.waitFor(test.bound)) {
        const LibraryCall call = card->call.load(std::memory_order_acquire);
        const std::string where = call == LibraryCall::None ? std::string("the test's own code")
                                                            : libraryCallName(call);
        stuck = {true, "did not end within " + std::to_string(test.bound.count()) + " s: stuck in " + where};
        // The thread keeps its own shared pointers to the card and the slot, so both outlive this
        // return.
        thread.detach();
        return Result::fail(stuck.text);
    }
    return *slot;
}

// Runs a test options.repeat times: failed when any run failed.
TestOutcome runTest(const ConformanceTest &test, const ConformanceOptions &options,
                    const std::shared_ptr<TestCard> &card, Stuck &stuck)
{
    TestOutcome outcome{&test, {}, 0, 0};
    const Clock::time_point start = Clock::now();
    uint32_t failures = 0;
    // A stuck run ends the repeats: stuck in the third of 10 leaves runs at 3.
    for (uint32_t run = 0; run < options.repeat && !stuck.stuck; ++run) {
        Result result = runOnce(test, card, stuck);
        ++outcome.runs;
        // Left out after a time-out, when the stuck thread may still be using the card.
        if (!stuck.stuck)
            quietCard(*card);
        // Keeps the first failure, or the latest result while none has failed. OK, FAIL a, OK,
        // FAIL b leaves a, with failures at 2: the second failure is counted by the first
        // condition and then dropped by the second.
        if (result.status == Status::Fail && failures++ == 0)
            outcome.result = std::move(result);
        else if (failures == 0)
            outcome.result = std::move(result);
        // Looks at the kept result, not the latest one: after a failure, a NOT SUPPORTED run does
        // not end the repeats.
        if (outcome.result.status == Status::NotSupported)
            break;
    }
    // Counts the runs made, not the runs asked for. A single run gets no such note.
    if (failures != 0 && outcome.runs > 1)
        outcome.result.text += " (failed in " + std::to_string(failures) + " of " + std::to_string(outcome.runs) +
                               " runs; the first shown)";
    outcome.seconds = msSince(start) / 1000;
    return outcome;
}

// Why a test is not run, or nothing when it is to run.
std::optional<std::string> whyNotRun(const ConformanceTest &test, const ConformanceOptions &options,
                                     const std::map<std::string, Status> &done, const TestCard &card,
                                     const Stuck &stuck)
{
    // Comes first, since with a thread stuck nothing below may lead to another use of the card.
    if (stuck.stuck)
        return "an earlier test " + stuck.text;
    if (matchesAny(options.skips, test.name))
        return std::string("skipped (--skip)");
    if (test.disruptive && options.noDisruptive)
        return std::string("disruptive: it writes what the program's own sequences never write (--no-disruptive)");
    // Everything but OK blocks, so a reason travels down the table: with --skip dma.transfer,
    // dma.fill is not run, and dma.carry is not run because of dma.fill. A dma.frameid that is not
    // supported keeps payload.prbs from running too.
    for (const std::string &d : test.depends) {
        const auto it = done.find(d);
        if (it != done.end() && it->second != Status::Ok)
            return "depends on " + d + ", which " +
                   (it->second == Status::Fail           ? "failed"
                    : it->second == Status::NotSupported ? "is not supported"
                                                         : "was not run");
    }
    if (card.handle == 0)
        return std::string("no card: an earlier test closed it and it could not be opened again");
    // Asked anew before each test that needs the registers, because an earlier test may have
    // closed and reopened the card.
    if (needsRegisters(test) && !card.registers())
        return std::string("HudaqGetDeviceResources gives no usable record now");
    return std::nullopt;
}

// A file that was not asked for stays unopened, and isOpen() is later the only sign of that.
struct Outputs {
    check::OutputFile json;
    check::OutputFile junit;
};

bool prepareOutputs(const ConformanceOptions &options, Outputs &outputs, std::string &problem)
{
    if (const auto refused = check::checkResultFiles({{"--json", options.jsonFile}, {"--junit", options.junitFile}})) {
        problem = *refused;
        return false;
    }
    // The members are references, so that the files opened in the loop are the caller's own.
    const struct {
        const std::string &path;
        check::OutputFile &file;
        const char *option;
    } files[] = {{options.jsonFile, outputs.json, "--json"}, {options.junitFile, outputs.junit, "--junit"}};
    for (const auto &f : files)
        if (!f.path.empty() && !f.file.open(f.path, false, problem)) {
            problem = std::string(f.option) + ": " + problem;
            return false;
        }
    return true;
}

void logOutcome(const TestOutcome &o)
{
    LogMessage(o.result.status == Status::Fail ? Warning : Info, "conformance %s: %s%s%s", o.test->name.c_str(),
               statusText(o.result.status), o.result.text.empty() ? "" : ": ", o.result.text.c_str())
        .send();
}

}  // namespace

std::vector<const ConformanceTest *> selectedTests(const ConformanceOptions &options)
{
    std::set<std::string> wanted;
    // Backwards, so that one pass is enough: dependencies stand above their tests, and each test
    // is reached after all that need it. For --test dma.fill, dma.transfer is added, then
    // library.dmainfo and video.format, then library.resources, and last library.open.
    for (auto it = conformanceTests().rbegin(); it != conformanceTests().rend(); ++it)
        if (options.tests.empty() || matchesAny(options.tests, it->name) || wanted.count(it->name)) {
            wanted.insert(it->name);
            wanted.insert(it->depends.begin(), it->depends.end());
        }
    std::vector<const ConformanceTest *> tests;
    // The forward pass puts the tests back into table order, each once. The pointers lead into the
    // table, which lives until the program ends.
    for (const ConformanceTest &test : conformanceTests())
        if (wanted.count(test.name))
            tests.push_back(&test);
    return tests;
}

int runConformance(const ConformanceOptions &options, std::ostream &out, std::ostream &err)
{
    if (options.list) {
        out << listText(conformanceTests(), options.verbose);
        return check::ExitPass;
    }
    check::ErrorLines errorLines;
    // Attached before the library is first used, so that the reason for a failed open is there to
    // print.
    attachMessageTarget(&errorLines);
    SuiteOutcome suite;
    suite.start = std::chrono::system_clock::now();
    suite.context = check::runContextAtStart();
    Outputs outputs;
    std::string problem;
    if (!prepareOutputs(options, outputs, problem)) {
        err << SuiteName << ": " << problem << "\n";
        LogMessage(Error, "%s", problem.c_str()).send();
        return check::ExitUsage;
    }

    const auto card = std::make_shared<TestCard>(hudaqLibrary());
    // Refers to the local errorLines, which a stuck thread may still reach through the card. That
    // holds because the process then ends by _Exit below, without leaving this function.
    card->lastError = [&errorLines] {
        const std::vector<std::string> lines = errorLines.lines();
        return lines.empty() ? std::string("no reason logged") : lines.back();
    };
    card->handle = card->library.openDevice(HUDAQ_OPEN_NAME, HUDAQ_OPEN_ORDER, HUDAQ_OPEN_FLAGS);
    if (card->handle == 0) {
        for (const std::string &line : errorLines.lines())
            err << SuiteName << ": " << line << "\n";
        err << SuiteName << ": no card: HudaqOpenDevice gave 0 (device library \"" << card->library.name()
            << "\")\n";
        LogMessage(Error, "No card: the conformance tests cannot run.").send();
        return check::ExitNoCard;
    }
    out << SuiteName << " " << QUORVEL_VERSION << ": device library \"" << card->library.name() << "\", card handle "
        << card->handle << "\n"
        << std::flush;

    const Clock::time_point start = Clock::now();
    std::map<std::string, Status> done;
    Stuck stuck;
    for (const ConformanceTest *test : selectedTests(options)) {
        TestOutcome outcome;
        if (const auto why = whyNotRun(*test, options, done, *card, stuck))
            outcome = {test, Result::notRun(*why), 0, 0};
        else
            outcome = runTest(*test, options, card, stuck);
        // Tests not run are recorded too, so that those depending on them are held back.
        done[test->name] = outcome.result.status;
        suite.totals.count(outcome.result.status);
        out << outcomeText(outcome) << std::flush;
        logOutcome(outcome);
        suite.tests.push_back(std::move(outcome));
    }
    suite.seconds = msSince(start) / 1000;
    // The handle is 0 when a test closed the card and could not open it again.
    if (!stuck.stuck && card->handle != 0)
        card->library.closeDevice(card->handle);

    const int code = exitCode(suite.totals);
    // A text is rendered only for a file that was opened.
    const struct {
        check::OutputFile &file;
        std::string text;
    } results[] = {{outputs.json, outputs.json.isOpen() ? jsonText(suite, options) : ""},
                   {outputs.junit, outputs.junit.isOpen() ? check::junitXml(junitSuite(suite)) : ""}};
    int finalCode = code;
    for (const auto &r : results) {
        if (!r.file.isOpen())
            continue;
        r.file.write(r.text);
        if (!r.file.commit(problem)) {
            err << SuiteName << ": " << problem << "\n";
            LogMessage(Error, "%s", problem.c_str()).send();
            // Replaces the suite's code, even that of a failed test. The loop goes on, so the
            // other file is still written.
            finalCode = check::ExitUsage;
        }
    }
    out << totalsText(suite.totals) << std::flush;
    LogMessage(Info, "%s", totalsText(suite.totals).c_str()).send();
    if (stuck.stuck) {
        // The stuck thread still uses the card and the library: the log is
        // written out and the process ends without tearing them down.
        mainLogFile.flushAsAtEnd();
        // Runs no destructors and no atexit handlers, which is why the totals were flushed to out
        // above.
        std::_Exit(finalCode);
    }
    return finalCode;
}

}  // namespace conformance
