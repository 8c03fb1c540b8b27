// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckRun.h"

#include "Acquisition.h"
#include "CheckLogging.h"
#include "CheckReport.h"
#include "CheckVerdict.h"
#include "ExitCodes.h"
#include "OutputFile.h"
#include "StatisticsCsv.h"
#include "StatusLine.h"
#include "StopSignals.h"
#include "crash/AlternateSignalStack.h"
#include "logging/LogFile.h"
#include "logging/LogMessage.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <thread>

namespace check {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto ReportInterval = 1s;
// How soon the loop notices a stop signal or the frame count reached.
constexpr auto LoopPause = 50ms;


struct Outputs {
    OutputFile csv;
    OutputFile json;
};

// Everything the run writes, made ready before the card is touched: a run
// that cannot write its results does not start.
bool prepareOutputs(const CheckOptions &options, Outputs &outputs, std::string &problem)
{
    if (!options.storeDirectory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.storeDirectory, error);
        if (error || !std::filesystem::is_directory(options.storeDirectory)) {
            problem = "cannot store frames in \"" + options.storeDirectory + "\": " +
                      (error ? error.message() : std::string("not a directory"));
            return false;
        }
    }
    if (!options.csvFile.empty() && !outputs.csv.open(options.csvFile, true, problem)) {
        problem = "--csv: " + problem;
        return false;
    }
    if (!options.jsonFile.empty() && !outputs.json.open(options.jsonFile, false, problem)) {
        problem = "--json: " + problem;
        return false;
    }
    return true;
}

bool runEnded(const CheckOptions &options, const Acquisition &acquisition, Clock::duration elapsed)
{
    if (options.frames)
        return acquisition.fetchLimitReached();
    return elapsed >= options.duration;
}

// Runs until the end the options set or a stop signal; a row and a status
// line a second. True when a signal ended it.
bool runUntilEnd(const CheckOptions &options, Acquisition &acquisition, Outputs &outputs)
{
    StatusLine status(options.quiet);
    const Clock::time_point start = Clock::now();
    Clock::time_point nextReport = start + ReportInterval;
    Clock::time_point lastReport = start;
    StatisticsSnapshot last = acquisition.statistics().snapshot();
    for (;;) {
        if (StopSignals::stopRequested())
            return true;
        const Clock::time_point now = Clock::now();
        if (runEnded(options, acquisition, now - start))
            return false;
        if (now >= nextReport) {
            const StatisticsSnapshot snapshot = acquisition.statistics().snapshot();
            if (outputs.csv.isOpen())
                outputs.csv.write(statisticsCsvRow(snapshot));
            const double span = std::chrono::duration<double>(now - lastReport).count();
            Progress progress;
            progress.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
            progress.total = options.duration;
            progress.framesWanted = options.frames.value_or(0);
            progress.fps1 = double(snapshot.channels[0].interrupts - last.channels[0].interrupts) / span;
            progress.fps2 = double(snapshot.channels[1].interrupts - last.channels[1].interrupts) / span;
            progress.fetched = snapshot.fetched;
            progress.verified = snapshot.verified;
            progress.failures = frameFailures(snapshot) + lateIntervals(snapshot);
            status.show(progress);
            last = snapshot;
            lastReport = now;
            nextReport += ReportInterval;
        }
        std::this_thread::sleep_for(LoopPause);
    }
}

// The verdict line of the log, after the engine's own summary lines.
void logVerdict(const CheckOutcome &outcome)
{
    if (!outcome.cardFound) {
        LogMessage(Error, "Verdict: no card (%s).", outcome.noCardReason.c_str()).send();
        return;
    }
    std::string reasons;
    for (const std::string &reason : outcome.verdict.reasons)
        reasons += (reasons.empty() ? "" : "; ") + reason;
    if (reasons.empty())
        LogMessage(Info, "Verdict: pass.").send();
    else
        LogMessage(Error, "Verdict: fail: %s.", reasons.c_str()).send();
}

// The run's end when a thread of the engine did not come back.
std::string stuckReason(const EngineEnd &end)
{
    if (end.deviceLibraryStuck())
        return std::string("device library did not return from ") + libraryCallName(end.stuckCall);
    return "a thread of the engine did not end";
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
    Outputs outputs;
    std::string problem;
    if (!prepareOutputs(options, outputs, problem)) {
        err << "quorvel-check: " << problem << "\n";
        LogMessage(Error, "%s", problem.c_str()).send();
        return ExitUsage;
    }

    LatestErrorLine errorLine;
    attachMessageTarget(&errorLine);
    CheckOutcome outcome;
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
        if (outputs.csv.isOpen())
            outputs.csv.write(statisticsCsvHeader());
        const bool started = acquisition.startVideo(options.dualPixel, Acquisition::FetchMode::OnInterrupt,
                                                    [] { installAlternateSignalStack(); });
        if (acquisition.device == 0) {
            outcome.cardFound = false;
            outcome.noCardReason = errorLine.text();
            err << "quorvel-check: " << outcome.noCardReason << "\n";
        } else {
            if (started)
                outcome.stoppedBySignal = runUntilEnd(options, acquisition, outputs);
            engineEnd = acquisition.stopVideo(options.dualPixel);
            outcome.snapshot = acquisition.statistics().snapshot();
            const EngineEnd lastEnd = acquisition.end();
            if (engineEnd.allEnded)
                engineEnd = lastEnd;
            if (outputs.csv.isOpen())
                outputs.csv.write(statisticsCsvRow(outcome.snapshot));
            outcome.verdict = checkVerdict(outcome.snapshot, options);
            if (!started)
                outcome.verdict = {ExitFail, {"the interrupt thread could not be started"}};
            if (!engineEnd.allEnded)
                outcome.verdict = {ExitFail, {stuckReason(engineEnd)}};
        }
        if (!engineEnd.allEnded)
            static_cast<void>(engine.release());
    }

    int exitCode = outcome.cardFound ? outcome.verdict.exitCode : ExitNoCard;
    if (outputs.json.isOpen())
        outputs.json.write(jsonText(outcome, options));
    for (OutputFile *file : {&outputs.csv, &outputs.json}) {
        if (file->isOpen() && !file->commit(problem)) {
            err << "quorvel-check: " << problem << "\n";
            LogMessage(Error, "%s", problem.c_str()).send();
            if (exitCode == ExitPass)
                exitCode = ExitFail;
        }
    }
    logVerdict(outcome);
    out << summaryText(outcome) << std::flush;
    if (!engineEnd.allEnded)
        endLeavingStuckThread(exitCode);
    return exitCode;
}

}  // namespace check
