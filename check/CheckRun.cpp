// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckRun.h"

#include "Acquisition.h"
#include "BaselineRun.h"
#include "HudaqLibrary.h"
#include "CheckLogging.h"
#include "CheckReport.h"
#include "ExitCodes.h"
#include "FlightRecorder.h"
#include "FrameLog.h"
#include "FrameRecordTee.h"
#include "JunitReport.h"
#include "LabReports.h"
#include "OutputFile.h"
#include "ResultFiles.h"
#include "RunContext.h"
#include "RunReportHtml.h"
#include "StatisticsCsv.h"
#include "StatusLine.h"
#include "StopSignals.h"
#include "crash/AlternateSignalStack.h"
#include "kits/files/Utf8Path.h"
#include "logging/LogFile.h"
#include "logging/LogMessage.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
    Outputs(const CheckOptions &options, std::string deviceLibrary) : lab(options, std::move(deviceLibrary)) {}

    OutputFile csv;
    OutputFile json;
    OutputFile frameLog;
    OutputFile junit;
    OutputFile metrics;  // the final metrics; the lab renews its own file while the run goes on
    OutputFile report;
    OutputFile recordingJson;  // the run's JSON in the recording, once one is written
    LabReports lab;
    std::optional<RunRecord> baseline;  // with --baseline
};

// --record's ring, taken with the outputs (std::bad_alloc when the memory
// cannot be had), and its recorder, once the run's context is known.
struct Recorder {
    explicit Recorder(const CheckOptions &options)
        : ring(options.recordSeconds, options.recordMemoryMb * BytesPerMb),
          runJson((std::filesystem::path(options.recordDirectory) / recording::RunJsonFile).string())
    {
    }

    void begin(const CheckOptions &options, const RunContext &context)
    {
        recorder.emplace(ring, options.recordDirectory, options.recordSeconds, manifestOf(options, context));
    }

    static recording::Manifest manifestOf(const CheckOptions &options, const RunContext &context)
    {
        recording::Manifest manifest{{"program", std::string("quorvel-check ") + QUORVEL_VERSION},
                                     {"device_library", context.deviceLibrary},
                                     {"hudaq_sim", context.hudaqSim.value_or("")}};
        for (const std::string &argument : options.arguments)
            manifest.emplace_back("argument", argument);
        return manifest;
    }

    RecordingRing ring;
    std::optional<FlightRecorder> recorder;
    const std::string runJson;
};

// A recording never mixes with other files: its folder is a new name or
// an empty folder.
std::optional<std::string> recordFolderProblem(const std::string &folder)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(folder, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (status.type() != std::filesystem::file_type::directory)
        return "--record: \"" + folder + "\" is not a folder";
    if (!std::filesystem::is_empty(folder, error) || error)
        return "--record: \"" + folder + "\" is not empty; a recording needs a folder of its own";
    return std::nullopt;
}

// An output that states the verdict: rendered from the final outcome once
// the records are in place, made durable and renamed together with the
// others.
struct VerdictOutput {
    const char *option;
    const std::string &path;
    OutputFile &file;
    std::function<std::string(const CheckOutcome &)> render;
    // Written by this run while it went on (saying it runs): removed when
    // the final text cannot take its place.
    bool renewed = false;
    bool staged = false;  // rendered from the outcome as it stands, sealed
    bool named = false;
    bool failed = false;
};

// The verdict outputs asked for. A new output that states the verdict (a
// report, a recording's summary) is one more row here, with its OutputFile
// in Outputs, opened in prepareOutputs, and its option in resultFiles.
// recorded: with --record, what the report shows of the recording.
std::vector<VerdictOutput> verdictOutputs(const CheckOptions &options, Outputs &outputs, const Recorder *recorder,
                                          const std::optional<RecordingThumbnails> &recorded)
{
    std::vector<VerdictOutput> all = {
        {"--json", options.jsonFile, outputs.json,
         [&options](const CheckOutcome &outcome) { return jsonText(outcome, options); }},
        {"--junit", options.junitFile, outputs.junit,
         [&outputs](const CheckOutcome &outcome) { return junitXml(junitSuite(outcome, outputs.lab.start())); }},
        {"--metrics", options.metricsFile, outputs.metrics,
         [&outputs](const CheckOutcome &outcome) { return outputs.lab.finalText(outcome.snapshot, outcome.verdict); },
         true},
        // From the JSON's document: the report says what the JSON says.
        {"--report", options.reportFile, outputs.report,
         [&options, &recorded](const CheckOutcome &outcome) {
             return runReportHtml(jsonText(outcome, options), recorded);
         }},
    };
    // The recording carries the run's JSON: only a recording written has one.
    if (recorder && recorder->recorder->written())
        all.push_back({"--record", recorder->runJson, outputs.recordingJson,
                       [&options](const CheckOutcome &outcome) { return jsonText(outcome, options); }});
    std::vector<VerdictOutput> asked;
    for (VerdictOutput &output : all)
        if (!output.path.empty())
            asked.push_back(std::move(output));
    return asked;
}

// Every result file the run writes, with the option that names it: the
// one list the result-file rules are checked against.
std::vector<ResultFile> resultFiles(const CheckOptions &options)
{
    return {{"--csv", options.csvFile},
            {"--json", options.jsonFile},
            {"--frame-log", options.frameLogFile},
            {"--junit", options.junitFile},
            {"--metrics", options.metricsFile},
            {"--report", options.reportFile}};
}

// The baseline, read before the card is touched: one of another schema or
// card is refused at once; its frame size is held against the run's first
// frame.
bool readBaseline(const CheckOptions &options, Outputs &outputs, std::string &problem)
{
    if (options.baselineFile.empty())
        return true;
    outputs.baseline = readRunRecord(options.baselineFile, problem);
    if (!outputs.baseline) {
        problem = "--baseline: " + problem;
        return false;
    }
    RunIdentity identity;
    identity.card = cardName(hudaqLibraryName());
    if (const auto why = incomparable(outputs.baseline->identity, identity)) {
        problem = "--baseline: \"" + options.baselineFile + "\" is not compared: " + *why;
        return false;
    }
    return true;
}

// Everything the run writes, made ready before the card is touched: a run
// that cannot write its results does not start.
bool prepareOutputs(const CheckOptions &options, Outputs &outputs, std::string &problem)
{
    const std::vector<ResultFile> named = resultFiles(options);
    if (const auto refused = checkResultFiles(named)) {
        problem = *refused;
        return false;
    }
    if (!options.recordDirectory.empty())
        if (const auto refused = recordFolderProblem(options.recordDirectory)) {
            problem = *refused;
            return false;
        }
    for (const ResultFile &file : named) {
        if (!file.path.empty() && isCheckLogFile(options.logDirectory, file.path)) {
            problem = file.option + " and the log name the same file \"" + file.path + "\"";
            return false;
        }
    }
    if (!readBaseline(options, outputs, problem))
        return false;
    const struct {
        const std::string &path;
        OutputFile &file;
        const char *option;
        bool keepOnAbort;
    } files[] = {{options.csvFile, outputs.csv, "--csv", true},
                 {options.jsonFile, outputs.json, "--json", false},
                 {options.frameLogFile, outputs.frameLog, "--frame-log", true},
                 {options.junitFile, outputs.junit, "--junit", false},
                 {options.metricsFile, outputs.metrics, "--metrics", false},
                 {options.reportFile, outputs.report, "--report", false}};
    for (const auto &f : files) {
        if (!f.path.empty() && !f.file.open(f.path, f.keepOnAbort, problem)) {
            problem = std::string(f.option) + ": " + problem;
            return false;
        }
    }
    if (!outputs.lab.prepare(problem))
        return false;
    // Last: a folder made is not taken back when a later step fails.
    if (!options.storeDirectory.empty()) {
        std::error_code error;
        const std::filesystem::path store = utf8Path(options.storeDirectory);
        std::filesystem::create_directories(store, error);
        if (error || !std::filesystem::is_directory(store)) {
            problem = "cannot store frames in \"" + options.storeDirectory + "\": " +
                      (error ? error.message() : std::string("not a directory"));
            return false;
        }
    }
    return true;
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

// Why the baseline is refused once the run's first frame shows its size.
std::optional<std::string> baselineRefusal(const Outputs &outputs, const Acquisition &acquisition)
{
    const FrameSize size = acquisition.statistics().frameSize();
    if (!outputs.baseline || size.width == 0)
        return std::nullopt;
    RunIdentity identity;
    identity.width = size.width;
    identity.height = size.height;
    return incomparable(outputs.baseline->identity, identity);
}

// Runs until the end the options set, the time bound or a stop signal; a
// row and a status line a second.
RunEnding runUntilEnd(const CheckOptions &options, Acquisition &acquisition, Outputs &outputs, RunSeries &series,
                      FlightRecorder *recorder)
{
    StatusLine status(options.quiet);
    TimeBound timeBound(options);
    const Clock::time_point start = Clock::now();
    Clock::time_point nextReport = start + ReportInterval;
    Clock::time_point lastReport = start;
    StatisticsSnapshot last = acquisition.statistics().snapshot();
    bool sizeChecked = !outputs.baseline;
    for (;;) {
        if (StopSignals::stopRequested()) {
            RunEnding interrupted;
            interrupted.end = RunEnd::Interrupted;
            return interrupted;
        }
        if (!sizeChecked) {
            if (auto refusal = baselineRefusal(outputs, acquisition)) {
                RunEnding refused;
                refused.end = RunEnd::BaselineRefused;
                refused.refusal = "\"" + options.baselineFile + "\" is not compared: " + *refusal;
                return refused;
            }
            sizeChecked = acquisition.statistics().frameSize().width != 0;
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
            series.add(snapshot);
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
        // The first failure starts the recording within a pause: the ring
        // holds seconds.
        if (recorder && !recorder->started())
            recorder->watch(acquisition.statistics().snapshot());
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

bool stage(VerdictOutput &output, const CheckOutcome &outcome, std::string &problem)
{
    if (!output.file.pending() && !output.file.open(output.path, false, problem))
        return false;
    // A failed write shows in the seal.
    output.file.rewrite(output.render(outcome));
    return output.file.seal(problem);
}

// The first output of the list not yet done that fails step, marked failed
// with its failure in the verdict; false when none failed.
template <typename Step>
bool oneFailed(std::vector<VerdictOutput> &outputs, CheckOutcome &outcome, std::ostream &err, Step step)
{
    for (VerdictOutput &output : outputs) {
        if (output.failed)
            continue;
        std::string problem;
        if (step(output, problem))
            continue;
        output.failed = true;
        if (output.renewed) {
            std::error_code ignored;
            std::filesystem::remove(utf8Path(resolvedResultPath(output.path)), ignored);
        }
        resultNotWritten(std::string(output.option) + ": " + problem, outcome.verdict, err);
        return true;
    }
    return false;
}

// Every verdict output rendered from the one outcome and sealed; then the
// push, with the same verdict, whose tally the outputs are rendered again
// with (a push never changes the verdict); then every output named. An
// output that cannot be written fails the results, and everything is done
// again with that failure, the push and the outputs already named
// included, so that the push and every output that exists agree. Each
// failure leaves one output fewer: the loop ends.
void commitVerdictOutputs(std::vector<VerdictOutput> &outputs, CheckOutcome &outcome, std::ostream &err,
                          const std::function<void()> &push)
{
    bool pushed = false;
    for (;;) {
        const bool stageFailed = oneFailed(outputs, outcome, err, [&](VerdictOutput &output, std::string &problem) {
            if (output.staged)
                return true;
            output.staged = stage(output, outcome, problem);
            return output.staged;
        });
        if (!stageFailed && !pushed) {
            push();
            pushed = true;
            for (VerdictOutput &output : outputs)
                output.staged = false;
            continue;
        }
        const bool nameFailed =
            !stageFailed && oneFailed(outputs, outcome, err, [](VerdictOutput &output, std::string &problem) {
                if (output.named)
                    return true;
                output.named = output.file.commit(problem);
                return output.named;
            });
        if (!stageFailed && !nameFailed)
            return;
        pushed = false;
        for (VerdictOutput &output : outputs)
            output.staged = output.named = false;
    }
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

int runCheck(const CheckOptions &options, std::ostream &out, std::ostream &err,
             const std::function<void()> &outputsReady)
{
    // Before the context, which loads the device library: its reason for
    // failing is one of the lines a run without a card shows.
    ErrorLines errorLines;
    attachMessageTarget(&errorLines);
    // Nothing is loaded, logged or written before the outputs are ready.
    Outputs outputs(options, hudaqLibraryName());
    std::string problem;
    if (!prepareOutputs(options, outputs, problem)) {
        err << "quorvel-check: " << problem << "\n";
        return ExitUsage;
    }
    // Before anything is written: a run without its recorder does not start.
    std::unique_ptr<Recorder> recorder;
    if (!options.recordDirectory.empty()) {
        try {
            recorder = std::make_unique<Recorder>(options);
        } catch (const std::bad_alloc &) {
            err << "quorvel-check: --record: cannot take " << options.recordMemoryMb << " MB of memory\n";
            return ExitUsage;
        }
    }
    if (outputsReady)
        outputsReady();
    CheckOutcome outcome;
    outcome.context = runContextAtStart();

    std::optional<FrameLog> frameLog;
    if (outputs.frameLog.isOpen())
        frameLog.emplace(outputs.frameLog);
    // Like the engine, left undestroyed with a stuck thread, which may
    // still copy into its ring.
    if (recorder)
        recorder->begin(options, outcome.context);
    FrameRecordTee records(frameLog ? &*frameLog : nullptr, recorder ? &recorder->ring : nullptr);
    EngineEnd engineEnd;
    {
        // Left undestroyed when one of its threads is stuck in the device
        // library: that thread still uses it until the process ends.
        auto engine = std::make_unique<Acquisition>(FrameSignals::Emitter{}, FrameSignals::Emitter{},
                                                    recorder ? &recorder->ring : nullptr);
        Acquisition &acquisition = *engine;
        if (!options.storeDirectory.empty()) {
            acquisition.frameStore.setDirectory(options.storeDirectory);
            acquisition.setStoring(true);
        }
        if (options.frames)
            acquisition.setFetchLimit(*options.frames);
        if (frameLog || recorder)
            acquisition.setFrameRecordSink(&records);
        acquisition.expectRate(options.rate1);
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
            if (started) {
                ending = runUntilEnd(options, acquisition, outputs, outcome.series,
                                     recorder ? &*recorder->recorder : nullptr);
                if (ending.end == RunEnd::BaselineRefused)
                    err << "quorvel-check: --baseline: " << ending.refusal << "\n";
            } else {
                LogMessage(Error, "The interrupt thread could not be started.").send();
            }
            engineEnd = acquisition.stopVideo(options.dualPixel);
            outcome.snapshot = acquisition.statistics().snapshot();
            outcome.series.add(outcome.snapshot);
            const EngineEnd lastEnd = acquisition.end();
            if (engineEnd.allEnded)
                engineEnd = lastEnd;
            if (outputs.csv.isOpen())
                outputs.csv.write(statisticsCsvRow(outcome.snapshot));
            if (!engineEnd.allEnded)
                ending = stuckEnding(engineEnd);
            if (recorder)
                recorder->recorder->watch(outcome.snapshot);
        }
        acquisition.setFrameRecordSink(nullptr);
        Thresholds thresholds = thresholdsOf(options);
        if (outputs.baseline && ending.end != RunEnd::BaselineRefused)
            thresholds.baseline = Thresholds::Baseline{runFigures(outputs.baseline->inputs), options.tolerances};
        outcome.verdict = judge(outcome.snapshot, thresholds, ending);
        if (!engineEnd.allEnded) {
            static_cast<void>(engine.release());
            static_cast<void>(recorder.release());
        }
    }
    if (frameLog)
        frameLog->stop();
    outcome.context.loadAtEnd = loadAverage();

    // First the records, where a full disk shows: their outcome is part of
    // the verdict.
    commit(outputs.csv, outcome.verdict, err);
    commit(outputs.frameLog, outcome.verdict, err);
    if (recorder && engineEnd.allEnded)
        if (const auto recordProblem = recorder->recorder->closeFrames(options.recordAlways))
            resultNotWritten(*recordProblem, outcome.verdict, err);
    if (const auto logProblem = checkLogProblem())
        resultNotWritten(*logProblem, outcome.verdict, err);
    // The recording is closed: its failed frames are read back once for
    // the report, whatever times it is rendered. Nothing of a recording a
    // stuck thread may still be writing.
    const Recorder *closed = engineEnd.allEnded ? recorder.get() : nullptr;
    std::optional<RecordingThumbnails> recorded;
    if (closed && !options.reportFile.empty()) {
        if (closed->recorder->written())
            recorded = failedFrameThumbnails(options.recordDirectory);
        else
            recorded = RecordingThumbnails{options.recordDirectory, false, 0, {}, {}};
    }
    // Then everything that states the verdict, from that one verdict.
    std::vector<VerdictOutput> stating = verdictOutputs(options, outputs, closed, recorded);
    commitVerdictOutputs(stating, outcome, err, [&] {
        outcome.push = outputs.lab.pushLast(outputs.lab.finalText(outcome.snapshot, outcome.verdict));
    });
    const int code = exitCode(outcome.verdict);
    logVerdict(outcome);
    StopSignals::settle();
    out << summaryText(outcome) << std::flush;
    if (!engineEnd.allEnded)
        endLeavingStuckThread(code);
    return code;
}

}  // namespace check
