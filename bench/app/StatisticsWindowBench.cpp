// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window's cost on the GUI thread: what one second's refresh
// (snapshot, interrupt times, history, charts, table) and the painting it
// causes take, with a run of channel 1 at 30 and channel 2 at 25 frames per
// second, every frame fetched and verified, the history already full. The
// statistics clock is a counter here, so every refresh sees one second pass.

#include <QApplication>
#include <QMetaObject>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "StatisticsHistory.h"
#include "StatisticsWindow.h"
#include "acquisition/ChannelStatistics.h"
#include "acquisition/FrameStatistics.h"
#include "acquisition/StatisticsClock.h"

namespace {

constexpr int64_t NsPerS = 1000000000;
constexpr int Channel1Rate = 30;
constexpr int Channel2Rate = 25;
constexpr uint64_t TransferNs = 450000;
constexpr uint64_t TransferSpreadNs = 20000;
constexpr uint32_t Width = 1920;
constexpr uint32_t Height = 1080;

int64_t nowNs = NsPerS;
int64_t readClock() { return nowNs; }

// One run of video as the engine counts it, made up a second at a time.
class Run {
public:
    Run()
    {
        setStatisticsClock(&readClock);
        statistics.beginRun();
    }
    ~Run() { setStatisticsClock(nullptr); }

    void second()
    {
        const int64_t start = nowNs;
        for (int i = 1; i <= Channel1Rate; ++i) {
            nowNs = start + i * NsPerS / Channel1Rate;
            channel1.interrupt(nowNs);
            interrupts.fetch_add(1, std::memory_order_relaxed);
            ++frameId;
            statistics.frameFormat(FrameSize{Width, Height});
            statistics.newIdentifier(frameId);
            statistics.transferred(TransferNs + uint64_t(i % 5) * TransferSpreadNs);
            statistics.checked(FrameCheck::Verified, frameId, stamp::StampFields{frameId, 1, Width, Height, uint32_t(nowNs / 1000000)});
        }
        for (int i = 1; i <= Channel2Rate; ++i)
            channel2.interrupt(start + i * NsPerS / Channel2Rate);
        nowNs = start + NsPerS;
    }

    ChannelStatistics channel1;
    ChannelStatistics channel2;
    std::atomic<uint32_t> interrupts{0};
    FrameStatistics statistics{channel1, channel2, interrupts};
    uint32_t frameId = 0;
};

void refresh(StatisticsWindow &window)
{
    QMetaObject::invokeMethod(&window, "refresh", Qt::DirectConnection);
}

void showWithFullHistory(Run &run, StatisticsWindow &window)
{
    window.show();
    for (int s = 0; s <= StatisticsHistory::KeptSeconds; ++s) {
        run.second();
        refresh(window);
    }
    QApplication::processEvents();
}

// The window open, once a second: a refresh, and the painting it causes
// unless painted is false (then the painting runs untimed).
void Refresh(benchmark::State &state, bool painted)
{
    Run run;
    StatisticsWindow window(run.statistics, nullptr);
    showWithFullHistory(run, window);
    for (auto _ : state) {
        state.PauseTiming();
        run.second();
        state.ResumeTiming();
        refresh(window);
        if (!painted)
            state.PauseTiming();
        QApplication::processEvents();
        if (!painted)
            state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(Refresh, WhileOpen, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Refresh, Only, false)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
