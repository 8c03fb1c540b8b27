// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics' own costs: one channel-1 interrupt counted on the
// interrupt thread (its time, the interval histogram, the late test) with
// the heap allocations counted, and the verification of a 1920 x 1080 frame
// against its stamp, read once, against a memcpy of the same bytes into a
// reused buffer in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ChannelStatistics.h"
#include "FrameVerification.h"
#include "HeapCount.h"

namespace {

constexpr uint32_t FrameId = 1;

// A frame of noise with the card's stamp.
std::vector<uint32_t> stampedFrame(uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u);
    stamp::stampFrame(pixels.data(), {FrameId, FetchedChannel, width, height, 0});
    return pixels;
}

void InterruptStatistics(benchmark::State &state)
{
    const auto channel = std::make_unique<ChannelStatistics>();
    channel->beginRun();
    int64_t t = 0;
    uint64_t i = 0;
    channel->interrupt(t);
    const HeapCount start = heapCount();
    for (auto _ : state) {
        // A 30 fps card with a little jitter and, now and then, a lost interrupt.
        t += 33333333 + int64_t(i * 7919 % 200000) + (i % 97 == 96 ? 33333333 : 0);
        channel->interrupt(t);
        ++i;
    }
    state.counters["allocs"] =
        benchmark::Counter(double(heapCountSince(start).allocations), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(channel->late());
}

void VerifyFrame(benchmark::State &state)
{
    const uint32_t width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
    const std::vector<uint32_t> pixels = stampedFrame(width, height);
    for (auto _ : state) {
        const VerifiedFrame result = verifyFrame(pixels.data(), width, height, FrameId);
        if (result.check != FrameCheck::Verified)
            state.SkipWithError("not verified");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size() * 4));
}

void PlainMemcpy(benchmark::State &state)
{
    const std::vector<uint32_t> source = stampedFrame(uint32_t(state.range(0)), uint32_t(state.range(1)));
    std::vector<uint32_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size() * 4));
}

BENCHMARK(InterruptStatistics);
BENCHMARK(VerifyFrame)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainMemcpy)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
