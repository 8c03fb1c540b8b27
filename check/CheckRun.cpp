// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckRun.h"

#include "Acquisition.h"
#include "CheckLogging.h"
#include "CheckReport.h"
#include "ExitCodes.h"
#include "FrameLog.h"
#include "JunitReport.h"
#include "LabReports.h"
#include "OutputFile.h"
#include "ResultFiles.h"
#include "RunContext.h"
#include "StatisticsCsv.h"
#include "StatusLine.h"
#include "StopSignals.h"
#include "crash/AlternateSignalStack.h"
#include "logging/LogFile.h"
#include "logging/LogMessage.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

namespace check {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto ReportInterval = 1s;
// How soon the loop notices a stop signal; the frame count reached and the
// duration end a pause at once.
constexpr auto LoopPause = 50ms;

struct Outputs {
    Outputs(const CheckOptions &options, const RunContext &context) : lab(options, context.deviceLibrary) {}

    OutputFile csv;
    OutputFile json;
    OutputFile frameLog;
    OutputFile junit;
    LabReports lab;
};

// Every result file the run writes, with the option that names it: the
// one list the result-file rules are checked against.
std::vector<ResultFile> resultFiles(const CheckOptions &options)
{
    return {{"--csv", options.csvFile},
            {"--json", options.jsonFile},
            {"--frame-log", options.frameLogFile},
            {"--junit", options.junitFile},
            {"--metrics", options.metricsFile}};
}

// Everything the run writes, made ready before the card is touched: a run
// that cannot write its results does not start.
bool prepareOutputs(const CheckOptions &options, Outputs &outputs, std::string &problem)
{
    if (const auto refused = checkResultFiles(resultFiles(options))) {
        problem = *refused;
        return false;
    }
    if (!options.storeDirectory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.storeDirectory, error);
        if (error || !std::filesystem::is_directory(options.storeDirectory)) {
            problem = "cannot store frames in \"" + options.storeDirectory + "\": " +
                      (error ? error.message() : std::string("not a directory"));
            return false;
        }
    }
    const struct {
        const std::string &path;
        OutputFile &file;
        const char *option;
        bool keepOnAbort;
    } files[] = {{options.csvFile, outputs.csv, "--csv", true},
                 {options.jsonFile, outputs.json, "--json", false},
                 {options.frameLogFile, outputs.frameLog, "--frame-log", true},
                 {options.junitFile, outputs.junit, "--junit", false}};
    for (const auto &f : files) {
        if (!f.path.empty() && !f.file.open(f.path, f.keepOnAbort, problem)) {
            problem = std::string(f.option) + ": " + problem;
            return false;
        }
    }
    return outputs.lab.prepare(problem);
}

// The time bound of a run by frames: --timeout, else the frames at the
// expected or first measured rate, times TimeoutFactor, plus TimeoutMargin;
// TimeoutMargin alone until a rate is known.
class TimeBound {
public:
    explicit TimeBound(const CheckOptions &options) : options_(options)
    {
        if (options.timeout) {
            bound_ = *options.timeout;
            known_ = true;
        } else if (options.rate1) {
            fromRate(*options.rate1);
        }
    }
    void measured(double fps)
    {
        if (!known_ && fps > 0)
            fromRate(fps);
    }
    std::chrono::milliseconds bound() const { return known_ ? bound_ : std::chrono::milliseconds(TimeoutMargin); }

private:
    void fromRate(double fps)
    {
        const double seconds = double(*options_.frames) / fps * TimeoutFactor;
        const double limit = std::chrono::duration<double>(MaxDuration).count();
        bound_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::duration<double>(std::min(seconds, limit))) +
                 TimeoutMargin;
        known_ = true;
    }

    const CheckOptions &options_;
    std::chrono::milliseconds bound_{0};
    bool known_ = false;
};

// Runs until the end the options set, the time bound or a stop signal; a
// row and a status line a second.
RunEnding runUntilEnd(const CheckOptions &options, Acquisition &acquisition, Outputs &outputs)
{
    StatusLine status(options.quiet);
    TimeBound timeBound(options);
    const Clock::time_point start = Clock::now();
    Clock::time_point nextReport = start + ReportInterval;
    Clock::time_point lastReport = start;
    StatisticsSnapshot last = acquisition.statistics().snapshot();
    for (;;) {
        if (StopSignals::stopRequested()) {
            RunEnding interrupted;
            interrupted.end = RunEnd::Interrupted;
            return interrupted;
        }
        const Clock::time_point now = Clock::now();
        const auto elapsed = now - start;
        if (options.frames) {
            if (acquisition.fetchLimitReached())
                return {};
            if (elapsed >= timeBound.bound()) {
                RunEnding ending;
                ending.end = RunEnd::GoalNotReached;
                ending.goalFrames = *options.frames;
                ending.boundNs = std::chrono::nanoseconds(timeBound.bound()).count();
                return ending;
            }
        } else if (elapsed >= options.duration) {
            return {};
        }
        if (now >= nextReport) {
            const StatisticsSnapshot snapshot = acquisition.statistics().snapshot();
            timeBound.measured(snapshot.channels[0].fps);
            if (outputs.csv.isOpen())
                outputs.csv.write(statisticsCsvRow(snapshot));
            const double span = std::chrono::duration<double>(now - lastReport).count();
            Progress progress;
            progress.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed);
            progress.total = options.duration;
            progress.framesWanted = options.frames.value_or(0);
            progress.fps1 = double(snapshot.channels[0].interrupts - last.channels[0].interrupts) / span;
            progress.fps2 = double(snapshot.channels[1].interrupts - last.channels[1].interrupts) / span;
            progress.fetched = snapshot.count(RunCounter::Fetched);
            progress.verified = snapshot.count(RunCounter::Verified);
            progress.failures = failedFrames(snapshot) + framesMissed(snapshot);
            status.show(progress);
            last = snapshot;
            lastReport = now;
            nextReport += ReportInterval;
        }
        // Pushes go on the lab's own thread: this loop never waits for them.
        if (outputs.lab.due())
            outputs.lab.update(acquisition.statistics().snapshot());
        // The pause ends at the last frame, or at the run's duration.
        if (options.frames)
            acquisition.awaitFetchLimit(LoopPause);
        else
            std::this_thread::sleep_until(std::min(Clock::now() + LoopPause, start + options.duration));
    }
}

// A result file not written fails the verdict and is said at once.
void resultNotWritten(const std::string &problem, Verdict &verdict, std::ostream &err)
{
    err << "quorvel-check: " << problem << "\n";
    LogMessage(Error, "%s", problem.c_str()).send();
    addResultFailure(verdict, problem);
}

void commit(OutputFile &file, Verdict &verdict, std::ostream &err)
{
    std::string problem;
    if (file.isOpen() && !file.commit(problem))
        resultNotWritten(problem, verdict, err);
}

// The run's end when a thread of the engine did not come back.
RunEnding stuckEnding(const EngineEnd &end)
{
    RunEnding ending;
    ending.end = RunEnd::DeviceLibraryStuck;
    ending.stuckCall = end.deviceLibraryStuck() ? libraryCallName(end.stuckCall) : "a call of the engine's thread";
    return ending;
}

// A thread stuck in the device library may come back at any time and use
// what ordinary teardown frees: the log is written out and the process ends
// here, without running destructors.
[[noreturn]] void endLeavingStuckThread(int exitCode)
{
    mainLogFile.flushAsAtEnd();
    std::_Exit(exitCode);
}

}  // namespace

int runCheck(const CheckOptions &options, std::ostream &out, std::ostream &err)
{
    const StopSignals stopSignals;
    // Before the context, which loads the device library: its reason for
    // failing is one of the lines a run without a card shows.
    ErrorLines errorLines;
    attachMessageTarget(&errorLines);
    CheckOutcome outcome;
    outcome.context = runContextAtStart();
    Outputs outputs(options, outcome.context);
    std::string problem;
    if (!prepareOutputs(options, outputs, problem)) {
        err << "quorvel-check: " << problem << "\n";
        LogMessage(Error, "%s", problem.c_str()).send();
        return ExitUsage;
    }

    std::optional<FrameLog> frameLog;
    if (outputs.frameLog.isOpen())
        frameLog.emplace(outputs.frameLog);
    EngineEnd engineEnd;
    {
        // Left undestroyed when one of its threads is stuck in the device
        // library: that thread still uses it until the process ends.
        auto engine = std::make_unique<Acquisition>(FrameSignals::Emitter{}, FrameSignals::Emitter{});
        Acquisition &acquisition = *engine;
        if (!options.storeDirectory.empty()) {
            acquisition.frameStore.setDirectory(options.storeDirectory);
            acquisition.setStoring(true);
        }
        if (options.frames)
            acquisition.setFetchLimit(*options.frames);
        if (frameLog)
            acquisition.setFrameRecordSink(&*frameLog);
        if (outputs.csv.isOpen())
            outputs.csv.write(statisticsCsvHeader());
        const bool started = acquisition.startVideo(options.dualPixel, Acquisition::FetchMode::OnInterrupt,
                                                    [] { installAlternateSignalStack(); });
        RunEnding ending;
        if (acquisition.device == 0) {
            ending.end = RunEnd::NoCard;
            outcome.noCardLines = errorLines.lines();
            for (const std::string &line : outcome.noCardLines)
                err << "quorvel-check: " << line << "\n";
            ending.noCardReason = outcome.noCardLines.empty() ? std::string() : outcome.noCardLines.back();
        } else {
            if (started)
                ending = runUntilEnd(options, acquisition, outputs);
            else
                LogMessage(Error, "The interrupt thread could not be started.").send();
            engineEnd = acquisition.stopVideo(options.dualPixel);
            outcome.snapshot = acquisition.statistics().snapshot();
            const EngineEnd lastEnd = acquisition.end();
            if (engineEnd.allEnded)
                engineEnd = lastEnd;
            if (outputs.csv.isOpen())
                outputs.csv.write(statisticsCsvRow(outcome.snapshot));
            if (!engineEnd.allEnded)
                ending = stuckEnding(engineEnd);
        }
        acquisition.setFrameRecordSink(nullptr);
        outcome.verdict = judge(outcome.snapshot, thresholdsOf(options), ending);
        if (!engineEnd.allEnded)
            static_cast<void>(engine.release());
    }
    if (frameLog)
        frameLog->stop();
    outcome.context.loadAtEnd = loadAverage();

    // The verdict is rendered after the files it depends on are in place.
    commit(outputs.csv, outcome.verdict, err);
    commit(outputs.frameLog, outcome.verdict, err);
    // The metrics carry the verdict; their push is counted in the JSON.
    if (const auto lab = outputs.lab.finish(outcome.snapshot, outcome.verdict)) {
        if (!lab->fileProblem.empty())
            resultNotWritten("--metrics: " + lab->fileProblem, outcome.verdict, err);
        if (!options.pushUrl.empty())
            outcome.push = lab->push;
    }
    if (outputs.json.isOpen()) {
        outputs.json.write(jsonText(outcome, options));
        commit(outputs.json, outcome.verdict, err);
    }
    if (outputs.junit.isOpen()) {
        outputs.junit.write(junitXml(junitSuite(outcome, outputs.lab.start())));
        commit(outputs.junit, outcome.verdict, err);
    }
    logVerdict(outcome);
    out << summaryText(outcome) << std::flush;
    if (!engineEnd.allEnded)
        endLeavingStuckThread(exitCode(outcome.verdict));
    return exitCode(outcome.verdict);
}

}  // namespace check
