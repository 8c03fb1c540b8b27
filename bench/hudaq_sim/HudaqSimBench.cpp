// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated card's own cost per second of video at 30 frames per second:
// it must stay far below the program's, whose measurements it would distort.
//
// RealClock: the card as the program meets it. The card thread runs frames
// on the steady clock for one second per iteration while a driver thread
// does what the program does (waits with 500 ms, reads and acknowledges the
// status, and with DMA transfers every channel 1 frame). CPU time is the
// whole process's, so it includes the driver's few calls.
//
// ManualClock: the card's work alone, one second of video on the manual
// clock, frame by frame, on the benchmark's thread.

#include "GrabberSequences.h"
#include "hudaq_sim_control.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t FramesPerSecond = 30;

struct Card {
    Card(uint32_t width, uint32_t height, const char *clock)
    {
        const std::string config = "width=" + std::to_string(width) + ",height=" + std::to_string(height) +
                                   ",rate1=30,rate2=25,clock=" + clock;
        setenv("HUDAQ_SIM", config.c_str(), 1);
        h = HudaqOpenDevice("", 1, 0);
        if (!h)
            return;
        res = HudaqGetDeviceResources(h);
        HudaqGetDMAinfo(h, &bus, &host, &size);
        bytes = width * height * 4;
    }
    ~Card()
    {
        if (h)
            HudaqCloseDevice(h);
    }

    // One transfer of the current frame, as the program makes it.
    bool transfer() const
    {
        startFrameTransfer(*res, host, bus, 0, readFrameId(*res), bytes);
        bool done = false;
        for (int waits = 0; waits < 4 && !done; ++waits) {
            HudaqWaitForIrq(h, 250, 1);
            done = frameTransferDone(*res);
        }
        endFrameTransfer(*res);
        return done;
    }

    HUDAQHANDLE h = 0;
    const DeviceResources *res = nullptr;
    uint64_t bus = 0;
    void *host = nullptr;
    uint32_t size = 0;
    uint32_t bytes = 0;
};

// The driver's part for a while of real time: what the program does.
void drive(const Card &card, bool dma, std::chrono::milliseconds time, uint64_t *frames, uint64_t *transfers)
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        HudaqWaitForIrq(card.h, 500, 1);
        const uint32_t bits = readFrameInterrupts(*card.res);
        acknowledgeFrameInterrupts(*card.res, bits);
        if (bits & IRQ_FRAME_CH1) {
            ++*frames;
            if (dma)
                *transfers += card.transfer();
        }
    }
}

void RealClock(benchmark::State &state)
{
    Card card(uint32_t(state.range(0)), uint32_t(state.range(1)), "real");
    if (!card.h) {
        state.SkipWithError("no card");
        return;
    }
    const bool dma = state.range(2) != 0;
    writeVideoControl(*card.res, videoStartWord(false));
    uint64_t frames = 0, transfers = 0;
    // The first touch of the buffers' pages is not the model's steady cost.
    drive(card, dma, std::chrono::milliseconds(500), &frames, &transfers);
    frames = transfers = 0;
    for (auto _ : state)
        drive(card, dma, std::chrono::seconds(1), &frames, &transfers);
    writeVideoControl(*card.res, videoStopWord(false));
    state.counters["frames/s"] = benchmark::Counter(double(frames) / double(state.iterations()));
    state.counters["transfers/s"] = benchmark::Counter(double(transfers) / double(state.iterations()));
}

void ManualClock(benchmark::State &state)
{
    Card card(uint32_t(state.range(0)), uint32_t(state.range(1)), "manual");
    if (!card.h) {
        state.SkipWithError("no card");
        return;
    }
    const bool dma = state.range(2) != 0;
    hudaqSimSetAutoAdvance(card.h, 1);
    writeVideoControl(*card.res, videoStartWord(false));
    auto frame = [&] {
        hudaqSimAdvanceFrames(card.h, 1, 1);
        acknowledgeFrameInterrupts(*card.res, readFrameInterrupts(*card.res));
        if (dma && !card.transfer())
            state.SkipWithError("transfer failed");
    };
    // The first touch of the buffers' pages (both picture slots, the DMA
    // buffer) is not the model's steady cost.
    for (int warm = 0; warm < 3; ++warm)
        frame();
    for (auto _ : state)
        for (uint32_t f = 0; f < FramesPerSecond; ++f)
            frame();
}

void Sizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"width", "height", "dma"});
    for (int dma : {0, 1})
        for (auto [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{4096, 3072}})
            b->Args({w, h, dma});
}

}  // namespace

// One iteration is one second of video.
BENCHMARK(RealClock)->Apply(Sizes)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ManualClock)->Apply(Sizes)->Unit(benchmark::kMillisecond);
