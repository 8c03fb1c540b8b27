// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckOptions.h"

#include "Tolerances.h"
#include "ExitCodes.h"
#include "Pushgateway.h"
#include "RunMetrics.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

namespace check {

namespace {

// Turns the command line into the options a run starts with, or into an exit code when there is
// nothing to run. Validators judge an option's text first and answer with an empty string for good
// or a message for bad. Values then land either directly in the options or in local variables,
// which are copied over after parsing when their option was given. Checks across several values
// run in a final callback inside the parse, so their errors take the same way out as a
// validator's. Later conversions rely on the validators having passed the text.
constexpr char ProgramName[] = "quorvel-check";

struct DurationUnit {
    char suffix;
    std::chrono::milliseconds length;
};
// Suffixes are matched exactly, so "5M" is no duration. Lengths are held in milliseconds, the unit
// parseDuration returns.
constexpr DurationUnit DurationUnits[] = {
    {'s', std::chrono::seconds{1}},
    {'m', std::chrono::minutes{1}},
    {'h', std::chrono::hours{1}},
};

// The validator behind --duration, --timeout and --metrics-interval. It runs the same
// parseDuration that later converts the text, so a text that passes here has a value there.
std::string describeDuration(const std::string &text)
{
    return parseDuration(text) ? std::string()
                               : "takes a whole positive number with s, m or h, such as 60s, 5m or 2h, of at most " +
                                     std::to_string(MaxDuration.count()) + "h, not \"" + text + "\"";
}

// Takes a fraction, not a percentage: 0.05 gives "5 %".
std::string percent(double fraction)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g %%", fraction * 100);
    return text;
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// An empty name would quietly mean "none" for the result files.
const CLI::Validator NonEmpty([](const std::string &text) { return text.empty() ? "must not be empty" : ""; },
                              "");

// Digits only, and a count that fits in 64 bits.
bool isWholeNumber(const std::string &text)
{
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text such as "12x", the error test a value past 64 bits such
    // as 18446744073709551616, and the digit test a sign or a space. An empty text is no number.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && error == std::errc() &&
           end == text.data() + text.size();
}

// Digits only: the conversion to an unsigned count would take "-1" as its
// largest value.
const CLI::Validator Count(
    [](const std::string &text) {
        // Zero is refused in whatever spelling: "0" and "000" hold no digit other than 0, while
        // "010" passes.
        return isWholeNumber(text) && text.find_first_not_of('0') != std::string::npos
                   ? std::string()
                   : "takes a whole number above 0 that fits in 64 bits, not \"" + text + "\"";
    },
    "");
// Unlike Count this lets 0 through, which is the default of the thresholds and means that nothing
// is tolerated.
const CLI::Validator Threshold(
    [](const std::string &text) {
        return isWholeNumber(text) ? std::string()
                                   : "takes a whole number that fits in 64 bits, not \"" + text + "\"";
    },
    "");

// A number above 0 and at most max; what it measures is said in the message.
CLI::Validator positiveUpTo(double max, const std::string &what)
{
    return CLI::Validator(
        [max, what](const std::string &text) {
            char *end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // The whole text must be used up, so "25fps" is refused. An empty text needs its own
            // test, since strtod then stops at the terminator as it does after a full number. Both
            // comparisons are false for "nan", and "inf" is above max, so neither passes.
            return !text.empty() && *end == '\0' && value > 0 && value <= max
                       ? std::string()
                       : "takes " + what + " above 0, at most " + number(max) + ", not \"" + text + "\"";
        },
        "");
}

// A whole number from min to max; what it counts is said in the message.
CLI::Validator wholeFromTo(uint64_t min, uint64_t max, const std::string &what)
{
    return CLI::Validator(
        [min, max, what](const std::string &text) {
            uint64_t value = 0;
            const bool whole = isWholeNumber(text);
            // Conversion waits for isWholeNumber, so it cannot fail here. Otherwise value stays 0
            // and whole alone refuses the text, even where min is 0.
            if (whole)
                std::from_chars(text.data(), text.data() + text.size(), value);
            return whole && value >= min && value <= max
                       ? std::string()
                       : "takes " + what + " as a whole number from " + std::to_string(min) + " to " +
                             std::to_string(max) + ", not \"" + text + "\"";
        },
        "");
}

const CLI::Validator Label(
    [](const std::string &text) {
        // Parses just for the error message and drops the label; takeLabels parses the text again
        // to keep it.
        std::string error;
        return parseMetricLabel(text, MetricLabelNames, error) ? std::string() : error;
    },
    "");

const CLI::Validator Tolerance(
    [](const std::string &text) {
        // The tolerances are scratch space for a single text. The run's own are filled from the
        // whole list in the final callback, starting from the defaults.
        Tolerances tolerances{};
        std::string error;
        return parseTolerances({text}, tolerances, error) ? std::string() : error;
    },
    "");

const CLI::Validator PushUrl([](const std::string &text) { return pushUrlProblem(text).value_or(""); }, "");

// Each label once: the Pushgateway's grouping key and Prometheus take one
// value per name.
void takeLabels(const std::vector<std::string> &texts, MetricLabels &labels)
{
    for (const std::string &text : texts) {
        std::string error;
        // Dereferenced without a test because the Label validator has already accepted each text
        // with the same parser and the same reserved names.
        MetricLabel label = *parseMetricLabel(text, MetricLabelNames, error);
        // Labels taken earlier in this loop are in the list too, so "bench=a" followed by
        // "bench=b" is refused, whatever the values. The exception is meant to be thrown inside
        // CLI::App::parse, where parseCommandLine catches it as a usage error.
        for (const MetricLabel &earlier : labels)
            if (earlier.name == label.name)
                throw CLI::ValidationError("--label", "\"" + label.name + "\" is given twice");
        labels.push_back(std::move(label));
    }
}

}  // namespace

Thresholds thresholdsOf(const CheckOptions &options)
{
    Thresholds t;
    t.maxFailures = options.maxFailures;
    t.maxMissed = options.maxMissed;
    t.maxLate = options.maxLate;
    t.maxLatencyMs = options.maxLatencyMs;
    // Index 0 is channel 1. A rate that was not given stays empty and so sets no expectation.
    t.rates = {options.rate1, options.rate2};
    return t;
}

std::optional<std::chrono::milliseconds> parseDuration(const std::string &text)
{
    // A number and a suffix take at least two characters. This also keeps back() away from an
    // empty text.
    if (text.size() < 2)
        return std::nullopt;
    const char suffix = text.back();
    for (const DurationUnit &unit : DurationUnits) {
        if (unit.suffix != suffix)
            continue;
        uint64_t count = 0;
        const char *first = text.data();
        // The range ends before the suffix, so the digits must reach exactly up to it: "1.5h"
        // stops at the point and is refused, and so is "-5s", since an unsigned count takes no
        // minus.
        const char *last = first + text.size() - 1;
        const auto [end, error] = std::from_chars(first, last, count);
        // The limit is counted in the unit at hand: MaxDuration is 168 h or 604800000 ms, which
        // allows 604800 s, 10080 m or 168 h. Comparing the count before multiplying keeps the
        // product below from overflowing. For "90m", 90 is within 10080 and gives 5400000 ms.
        const auto limit = static_cast<uint64_t>(std::chrono::milliseconds(MaxDuration).count() / unit.length.count());
        if (error != std::errc() || end != last || count == 0 || count > limit)
            return std::nullopt;
        return unit.length * static_cast<std::chrono::milliseconds::rep>(count);
    }
    return std::nullopt;
}

ParsedCommandLine parseCommandLine(int argc, const char *const *argv, std::ostream &out,
                                   std::ostream &err)
{
    CheckOptions options;
    // Local variables receive the options that need a conversion or whose absence matters. CLI11
    // writes the plain value here, and the option's count() tells later whether it was given at
    // all.
    std::string duration;
    std::string timeout;
    uint64_t frames = 0;
    double rate1 = 0;
    double rate2 = 0;
    double maxLatency = 0;
    // The help texts of both rates quote the same constant that the verdict uses, so they follow
    // when it changes.
    const std::string tolerance = percent(RateTolerance);
    std::string metricsInterval;
    std::vector<std::string> labels;
    std::vector<std::string> tolerances;

    CLI::App app{"Runs the Pelvar card unattended and gives a verdict in parts (card, delivery, timing, "
                 "latency, rates, and regression against a --baseline): exit code 0 pass, 1 fail, 2 bad usage "
                 "or a baseline refused, 3 no card or no device library, "
                 "4 interrupted (a stop signal before the end). Every run ends by itself: a run by frames fails when its time "
                 "bound passes first. \"quorvel-check compare A.json B.json\" compares two finished runs.",
                 ProgramName};
    app.set_version_flag("--version", std::string(ProgramName) + " " + QUORVEL_VERSION);
    auto *durationOption =
        app.add_option("--duration", duration,
                       "How long to run: 60s, 5m, 2h, at most " + std::to_string(MaxDuration.count()) +
                           "h (default " + std::to_string(DefaultDuration.count()) + "s)")
            ->type_name("TIME")
            ->check(CLI::Validator(describeDuration, ""));
    auto *framesOption = app.add_option("--frames", frames, "Run until N frames were fetched")
                             ->type_name("N")
                             ->check(Count);
    // Giving both is a usage error, which leaves one condition to end the run.
    durationOption->excludes(framesOption);
    auto *timeoutOption =
        app.add_option("--timeout", timeout,
                       "Time bound of a run by --frames (default: the frames at --rate1 or the first measured "
                       "rate, times " + std::to_string(TimeoutFactor) + ", plus " +
                           std::to_string(TimeoutMargin.count()) + "s)")
            ->type_name("TIME")
            ->check(CLI::Validator(describeDuration, ""))
            ->needs(framesOption);
    auto *rate1Option =
        app.add_option("--rate1", rate1, "Expected frames per second of channel 1, within " + tolerance)
            ->type_name("R")
            ->check(positiveUpTo(MaxRate, "frames per second"));
    auto *rate2Option =
        app.add_option("--rate2", rate2, "Expected frames per second of channel 2, within " + tolerance)
            ->type_name("R")
            ->check(positiveUpTo(MaxRate, "frames per second"));
    // Bound straight to a field of options: CLI11 leaves the variable alone when the option is
    // absent, so the default set in CheckOptions stands. This suits options whose default is a
    // usable value, such as 0 here or an empty file name.
    app.add_option("--max-late", options.maxLate,
                   "Late card intervals and lost interrupts a channel may have and pass (default 0)")
        ->type_name("N")
        ->check(Threshold);
    app.add_option("--max-failures", options.maxFailures, "Failed frames that still pass (default 0)")
        ->type_name("N")
        ->check(Threshold);
    app.add_option("--max-missed", options.maxMissed, "Frames never fetched that still pass (default 0)")
        ->type_name("N")
        ->check(Threshold);
    // Goes through a local variable, unlike the thresholds above, because no limit differs from a
    // limit of 0: without the option the field must stay empty and the latency is just reported.
    auto *latencyOption =
        app.add_option("--max-latency", maxLatency,
                       "Fail when the host's wake-up after an interrupt exceeds MS (default: reported only)")
            ->type_name("MS")
            ->check(positiveUpTo(MaxLatencyMs, "milliseconds"));
    app.add_option("--store", options.storeDirectory, "Store every fetched frame as a BMP file in DIR")
        ->type_name("DIR")
        ->check(NonEmpty);
    app.add_flag("--dual-pixel", options.dualPixel, "Run the card in dual-pixel mode");
    app.add_option("--csv", options.csvFile, "Write one row of counts a second to FILE")
        ->type_name("FILE")
        ->check(NonEmpty);
    app.add_option("--json", options.jsonFile, "Write the whole summary as JSON to FILE")
        ->type_name("FILE")
        ->check(NonEmpty);
    app.add_option("--frame-log", options.frameLogFile, "Write one CSV row per poll of channel 1 to FILE")
        ->type_name("FILE")
        ->check(NonEmpty);
    app.add_option("--junit", options.junitFile, "Write the verdict as a JUnit XML report to FILE")
        ->type_name("FILE")
        ->check(NonEmpty);
    app.add_option("--metrics", options.metricsFile,
                   "Write the run's Prometheus metrics to FILE (textfile collector), every --metrics-interval "
                   "and at the end")
        ->type_name("FILE")
        ->check(NonEmpty);
    auto *intervalOption =
        app.add_option("--metrics-interval", metricsInterval,
                       "How often --metrics and --push are renewed during the run (default " +
                           std::to_string(DefaultMetricsInterval.count()) + "s)")
            ->type_name("TIME")
            ->check(CLI::Validator(describeDuration, ""));
    // Repeated options gather in this list. The validator sees one text at a time and cannot
    // notice a name given twice; takeLabels does that after the list is complete.
    app.add_option("--label", labels, "Label every metric and the push with NAME=VALUE, e.g. bench=b12 (repeatable)")
        ->type_name("NAME=VALUE")
        ->check(Label);
    app.add_option("--push", options.pushUrl,
                   "Push the metrics to the Pushgateway at URL, every --metrics-interval and at the end (each "
                   "push given up after " +
                       std::to_string(PushTimeout.count()) + " s)")
        ->type_name("URL")
        ->check(PushUrl);
    app.add_option("--report", options.reportFile,
                   "Write the run's report to FILE: one self-contained HTML page with the verdict, plots of the "
                   "run and the command line to run it again")
        ->type_name("FILE.html")
        ->check(NonEmpty);
    auto *baselineOption =
        app.add_option("--baseline", options.baselineFile,
                       "Compare the run's figures with those of an earlier run's --json FILE: a regression part "
                       "fails on a figure worse by more than its --tolerance")
            ->type_name("RUN.json")
            ->check(NonEmpty);
    app.add_option("--tolerance", tolerances,
                   "How much worse than --baseline a figure may be: P% for all (default " +
                       number(DefaultTolerance * 100) + "%), or KEY=P% for one of " + toleranceKeys() +
                       " (repeatable)")
        ->type_name("[KEY=]P%")
        ->check(Tolerance)
        ->needs(baselineOption);
    // Holds the default before parsing, so it can be copied to options afterwards without asking
    // whether --record-seconds was given. It is a plain integer because wholeFromTo checks whole
    // numbers and the field is a chrono duration.
    uint64_t recordSeconds = uint64_t(DefaultRecordSeconds.count());
    auto *recordOption =
        app.add_option("--record", options.recordDirectory,
                       "On the run's first failure, write the frames and rows of the seconds before it and after "
                       "it to the new folder DIR, while the run goes on")
            ->type_name("DIR")
            ->check(NonEmpty);
    app.add_option("--record-seconds", recordSeconds,
                   "Seconds --record keeps before a failure and writes after it (default " +
                       std::to_string(DefaultRecordSeconds.count()) + ")")
        ->type_name("S")
        ->check(wholeFromTo(1, uint64_t(MaxRecordSeconds.count()), "seconds"))
        ->needs(recordOption);
    // The field counts megabytes. The upper bound of 1048576 MB also keeps a later product with
    // BytesPerMb within 64 bits: 2^20 times 2^20 is 2^40.
    app.add_option("--record-memory", options.recordMemoryMb,
                   "Memory --record takes at the start for its frames, at most (default " +
                       std::to_string(DefaultRecordMemoryMb) + ")")
        ->type_name("MB")
        ->check(wholeFromTo(1, MaxRecordMemoryMb, "megabytes"))
        ->needs(recordOption);
    app.add_flag("--record-always", options.recordAlways,
                 "With --record: a run without a failure writes its last seconds at the end")
        ->needs(recordOption);
    app.add_flag("--quiet", options.quiet, "No status line or progress lines while running");
    app.add_option("--log-dir", options.logDirectory, "Directory of the log files (default log)")
        ->type_name("DIR")
        ->check(NonEmpty);

    // CLI11 calls this once the options have been read, still within parse. Errors thrown here
    // therefore reach the catch below and are printed like those of a validator.
    app.final_callback([&] {
        takeLabels(labels, options.labels);
        std::string error;
        if (!parseTolerances(tolerances, options.tolerances, error))
            throw CLI::ValidationError("--tolerance", error);
    });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        // --help and --version also arrive as exceptions: exit prints them to out and returns 0,
        // while errors go to err. CLI11 has its own nonzero codes for different errors; they are
        // folded into ExitUsage so that callers see the documented exit codes.
        const int code = app.exit(error, out, err);
        return {std::nullopt, code == 0 ? ExitPass : ExitUsage};
    }

    // The validator accepted this text with the same function, so the result holds a value.
    // Without --duration the default stays in place, even for a run by frames, where
    // options.frames decides.
    if (durationOption->count() != 0)
        options.duration = *parseDuration(duration);
    // The count is asked instead of the value, because the optional must stay empty when the
    // option is absent; a stored 0 would look like a goal of no frames.
    if (framesOption->count() != 0)
        options.frames = frames;
    if (timeoutOption->count() != 0)
        options.timeout = *parseDuration(timeout);
    if (rate1Option->count() != 0)
        options.rate1 = rate1;
    if (rate2Option->count() != 0)
        options.rate2 = rate2;
    if (latencyOption->count() != 0)
        options.maxLatencyMs = maxLatency;
    if (intervalOption->count() != 0)
        options.metricsInterval = *parseDuration(metricsInterval);
    options.recordSeconds = std::chrono::seconds(recordSeconds);
    // Keeps argv[0] as well, so the list is a complete command line.
    options.arguments.assign(argv, argv + argc);
    return {options, ExitPass};
}

}  // namespace check
