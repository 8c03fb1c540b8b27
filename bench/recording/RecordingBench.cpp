// SPDX-License-Identifier: GPL-3.0-or-later
// The flight recorder's costs, each on its own:
//
// Fetch: what the fetch path does per frame with --record on and nothing
// written (the frame copied into the ring while the stamp is checked, and
// its row), against the stamp check alone, which reads the frame once
// anyway. The difference times the rate is the CPU --record adds.
//
// Write: a recording of frames written to a folder (the page cache of the
// temporary directory), as the recorder's thread writes it: bytes per second
// and the time of 10 seconds of video.
//
// Replay: a recorded frame read back, as the simulated card reads it for
// each transfer of a replay on the manual clock: frames per second.

#include "FrameVerification.h"
#include "RecordingRing.h"
#include "kits/recording/RecordingReader.h"
#include "kits/recording/RecordingWriter.h"
#include "kits/stamp/FrameStamp.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr uint64_t RecordMemory = 512ull << 20;

// A stamped frame, as the card delivers it.
std::vector<uint32_t> stampedFrame(uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels(std::size_t(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xA5000000u | uint32_t(i * 2654435761u >> 8);
    stamp::StampFields fields{};
    fields.frameId = 7;
    fields.channel = 1;
    fields.width = width;
    fields.height = height;
    stamp::stampFrame(pixels.data(), fields);
    return pixels;
}

std::filesystem::path scratch(const char *name)
{
    return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
}

void VerifyOnly(benchmark::State &state)
{
    const auto width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
    // Frames the cache cannot hold, as at 60 per second.
    std::vector<std::vector<uint32_t>> frames(8, stampedFrame(width, height));
    std::size_t k = 0;
    for (auto _ : state) {
        const VerifiedFrame verified = verifyFrame(frames[k++ % frames.size()].data(), width, height, 7);
        benchmark::DoNotOptimize(verified);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}
BENCHMARK(VerifyOnly)->Args({1920, 1080})->Args({640, 480})->Unit(benchmark::kMicrosecond);

void VerifyIntoTheRing(benchmark::State &state)
{
    const auto width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
    std::vector<std::vector<uint32_t>> frames(8, stampedFrame(width, height));
    check::RecordingRing ring(10s, RecordMemory);
    FrameRecord row;
    row.width = width;
    row.height = height;
    uint64_t n = 0;
    for (auto _ : state) {
        const uint32_t *pixels = frames[n % frames.size()].data();
        ring.fit({width, height});
        stamp::StampReader reader;
        reader.begin(pixels, width, height);
        if (!ring.take(pixels, &reader))
            state.SkipWithError("the ring took no frame");
        benchmark::DoNotOptimize(reader.finish());
        row.index = n;
        row.hostNs = int64_t(n++) * 16666667;
        ring.record(row);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}
BENCHMARK(VerifyIntoTheRing)->Args({1920, 1080})->Args({640, 480})->Unit(benchmark::kMicrosecond);

// Frames: 10 s at 30 per second of 640 x 480; at 1080p what 512 MB holds.
void WriteRecording(benchmark::State &state)
{
    const auto width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
    const auto frames = uint64_t(state.range(2));
    const auto pixels = stampedFrame(width, height);
    const auto folder = scratch("quorvel-bench-write");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
        recording::RecordingWriter writer;
        writer.create(folder.string(), {{"seconds", "10"}});
        recording::RecordedRow row;
        row.result = "verified";
        row.width = width;
        row.height = height;
        for (uint64_t n = 0; n < frames; ++n) {
            row.index = n;
            writer.add(row, pixels.data());
        }
        if (!writer.finish({{"complete", "yes"}}))
            state.SkipWithError(writer.problem().c_str());
    }
    std::filesystem::remove_all(folder);
    state.SetBytesProcessed(int64_t(state.iterations() * frames) * width * height * 4);
}
BENCHMARK(WriteRecording)->Args({640, 480, 300})->Args({1920, 1080, 61})->Unit(benchmark::kMillisecond);

void ReplayRead(benchmark::State &state)
{
    const auto width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
    constexpr uint64_t Frames = 60;
    const auto folder = scratch("quorvel-bench-replay");
    std::filesystem::remove_all(folder);
    {
        const auto pixels = stampedFrame(width, height);
        recording::RecordingWriter writer;
        writer.create(folder.string(), {});
        recording::RecordedRow row;
        row.result = "verified";
        row.width = width;
        row.height = height;
        for (uint64_t n = 0; n < Frames; ++n)
            writer.add(row, pixels.data());
        writer.finish({});
    }
    recording::RecordingReader reader;
    if (!reader.open(folder.string()))
        state.SkipWithError(reader.problem().c_str());
    std::vector<uint32_t> out(std::size_t(width) * height);
    uint64_t n = 0;
    for (auto _ : state) {
        if (!reader.pixels(reader.rows()[n++ % Frames], out.data()))
            state.SkipWithError(reader.problem().c_str());
        benchmark::DoNotOptimize(out.data());
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}
BENCHMARK(ReplayRead)->Args({1920, 1080})->Args({640, 480})->Unit(benchmark::kMicrosecond);

}  // namespace
