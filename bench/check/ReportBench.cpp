// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a 10-minute (and a day-long) 1080p60 run, rendered as the check does at the
// run's end: the JSON document, then the HTML page from it. The series is
// fed a snapshot a second, as during the run, so that it holds what such a
// run holds (downsampled); the page's size is a counter.

#include "CheckReport.h"
#include "RunReportHtml.h"
#include "RunSeries.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace check;

constexpr int Rate = 60;
constexpr uint64_t NsPerS = 1'000'000'000;

// The durations of one second of frames, in the coarse buckets: spread a
// little around a typical value, with a slow drift and a spike now and then.
void addSecond(std::array<uint32_t, LogHistogram::BucketCount> &buckets, int second, double typicalNs)
{
    for (int frame = 0; frame < Rate; ++frame) {
        const double spread = 1 + 0.05 * std::sin(frame * 0.7) + 0.02 * std::sin(second * 0.01);
        const double spike = frame == 0 && second % 37 == 0 ? 4 : 1;
        ++buckets[size_t(LogHistogram::bucketOf(uint64_t(typicalNs * spread * spike)))];
    }
}

CheckOutcome longRun(int seconds)
{
    CheckOutcome outcome;
    StatisticsSnapshot s;
    s.frameWidth = 1920;
    s.frameHeight = 1080;
    s.channels[0].lostByIdentifiers = 0;
    for (int second = 1; second <= seconds; ++second) {
        s.elapsedNs = int64_t(second) * int64_t(NsPerS);
        s.channels[0].interrupts += Rate;
        s.channels[1].interrupts += 25;
        s.count(RunCounter::Fetched) += Rate;
        s.count(RunCounter::Verified) += Rate;
        if (second % 97 == 0)
            ++s.count(RunCounter::Torn);
        addSecond(s.transferBuckets, second, 9.3e6);
        addSecond(s.cardIntervalBuckets, second, 16.67e6);
        addSecond(s.hostLatencyBuckets, second, 0.4e6);
        outcome.series.add(s);
    }
    s.channels[0].fps = 60;
    s.channels[1].fps = 25;
    s.transfer = {36000, 8'800'000, 9'270'000, 9'930'000, 37'000'000};
    s.cardIntervals = {35999, 16'000'000, 16'670'000, 17'000'000, 17'500'000};
    s.hostLatency = {36000, 0, 410'000, 830'000, 3'510'000};
    s.failures[size_t(FailureKind::Torn)] = {s.count(RunCounter::Torn), 97 * int64_t(NsPerS)};
    outcome.snapshot = s;
    outcome.context.startUtc = "2027-01-03T14:00:00Z";
    outcome.context.hostName = "bench";
    outcome.context.deviceLibrary = "libhudaq_sim.so";
    outcome.context.hudaqSim = "width=1920,height=1080,rate1=60,rate2=25";
    outcome.verdict = judge(s, Thresholds{}, RunEnding{});
    return outcome;
}

// Argument: the run's seconds (10 minutes; a day, at the series' bound).
void LongRunReport(benchmark::State &state)
{
    const CheckOutcome outcome = longRun(int(state.range(0)));
    CheckOptions options;
    options.duration = std::chrono::minutes(10);
    options.arguments = {"quorvel-check", "--duration", "10m", "--json", "run.json", "--report", "run.html"};
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string html = runReportHtml(jsonText(outcome, options));
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["bytes"] = double(bytes);
    state.counters["points"] = double(outcome.series.points().size());
    state.counters["seconds_per_point"] = double(outcome.series.snapshotsPerPoint());
}
BENCHMARK(LongRunReport)->Arg(600)->Arg(24 * 3600)->Unit(benchmark::kMillisecond);

// The series' cost a second during the run.
void SeriesAddASecond(benchmark::State &state)
{
    StatisticsSnapshot s;
    RunSeries series;
    int second = 0;
    for (auto _ : state) {
        s.elapsedNs = int64_t(++second) * int64_t(NsPerS);
        s.channels[0].interrupts += Rate;
        addSecond(s.transferBuckets, second, 9.3e6);
        series.add(s);
    }
}
BENCHMARK(SeriesAddASecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
