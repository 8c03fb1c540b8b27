// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineRun.h"

#include "StatisticsClock.h"

#include <cstdlib>

namespace {

HUDAQHANDLE clockCard = 0;

int64_t modelNs() { return hudaqSimNow(clockCard); }

}  // namespace

void EngineRun::begin(const std::string &config)
{
    ASSERT_NO_FATAL_FAILURE(open(config));
    clockCard = h;
    setStatisticsClock(&modelNs);
    clock.emplace(h, 0);
    engine = std::make_unique<Acquisition>(nullptr, nullptr);
    engine->device = h;
    ASSERT_TRUE(engine->writeVideoControl(videoStartWord(false)));
    engine->beginRun();
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, WaitingThreads), 0);
    ASSERT_TRUE(engine->startInterruptThread());
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
    capture.take();
}

void EngineRun::beginFetchingOnInterrupt(const std::string &config, std::optional<double> rate1)
{
    setenv("HUDAQ_SIM", ("clock=manual," + config).c_str(), 1);
    engine = std::make_unique<Acquisition>(nullptr, nullptr);
    engine->expectRate(rate1);
    ASSERT_TRUE(engine->startVideo(false, Acquisition::FetchMode::OnInterrupt));
    h = engine->device;
    // The card's clock stands still until the first frame is made.
    clockCard = h;
    setStatisticsClock(&modelNs);
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, WaitingThreads), 0);
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
}

void EngineRun::TearDown()
{
    if (engine) {
        // The interrupt thread's wait must be able to end for it to go.
        hudaqSimSetAutoAdvance(h, 1);
        EXPECT_TRUE(engine->end().allEnded);
        engine.reset();
        h = 0;  // closed by the engine
    }
    setStatisticsClock(nullptr);
    clock.reset();
    SimCardTest::TearDown();
}

void EngineRun::frame(int channel) const
{
    // Raised while the thread is still on its last interrupt (or a transfer's),
    // the frame would be seen only with the next one, and stamped then.
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
    ASSERT_NO_FATAL_FAILURE(advanceFrames(1, channel));
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
}

void EngineRun::framesPolled(int frames)
{
    for (int i = 0; i < frames; ++i) {
        ASSERT_NO_FATAL_FAILURE(frame());
        poll();
    }
}

void EngineRun::bothChannelsPolled(int frames1, int rate1, int rate2)
{
    // Due times in whole nanoseconds, as n * period from the start at 0.
    const auto due = [](int n, int rate) { return int64_t(n) * 1000000000 / rate; };
    int n1 = 0, n2 = 0;
    while (n1 < frames1) {
        if (due(n2 + 1, rate2) < due(n1 + 1, rate1)) {
            ASSERT_NO_FATAL_FAILURE(frame(2));
            ++n2;
            continue;
        }
        if (due(n2 + 1, rate2) == due(n1 + 1, rate1))
            ++n2;
        ASSERT_NO_FATAL_FAILURE(frame());
        poll();
        ++n1;
    }
}

StatisticsSnapshot EngineRun::end()
{
    engine->endRun();
    return engine->statistics().snapshot();
}
