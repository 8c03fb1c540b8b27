// SPDX-License-Identifier: GPL-3.0-or-later
// The GUI thread's cost of one new frame once the DMA transfer has completed:
// the copy into the picture and the repaint of the picture's part of the
// window's label (on X11 put from the picture's own shared memory, else
// drawn from the picture into the backing store), at three
// frame sizes, against a plain memcpy of the same bytes into a reused buffer
// in the same run, and beside it a memcpy of a frame that is in none of the
// processor's caches, as a frame the card has just written is not. "allocs",
// "large" (of 64 KiB or more) and "bytes" count the heap per frame. Beside
// it: the frame fitted into a 1280 x 1024 label, the copy alone, the obvious
// code that writes into the picture on display, and the way frames were
// shown before (a pixmap made from the picture, set on a plain label). With
// statistics: the same frame verified against its stamp while it is copied,
// and counted, as the engine does once a run has begun.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FrameStatistics.h"
#include "FrameVerification.h"
#include "HeapCount.h"
#include "ImagePictures.h"
#include "PictureView.h"

namespace {

constexpr uint32_t FrameId = 1;

// The DMA buffer's pixels of one frame: rows of 32-bit words, packed, with
// the simulated card's stamp, so that verifying it does all its work.
std::vector<uint32_t> cardPixels(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xA5000000u | uint32_t(i * 2654435761u >> 8);
    stamp::stampFrame(pixels.data(), {FrameId, FetchedChannel, uint32_t(width), uint32_t(height), 0});
    return pixels;
}

// A run's statistics, as the engine keeps them.
struct RunStatistics {
    RunStatistics() { statistics.beginRun(); }
    ChannelStatistics channel1, channel2;
    std::atomic<uint32_t> channel1Count{0};
    FrameStatistics statistics{channel1, channel2, channel1Count};
};

// The window's label at 100 %, on screen and of the frame's size, or of the
// given size with the frame fitted into it.
struct Display {
    Display(int width, int height, QSize labelSize = {}) : pixels(cardPixels(width, height))
    {
        fitPicture(image, {uint32_t(width), uint32_t(height)}, view.pictureMemory());
        view.resize(labelSize.isEmpty() ? QSize(width, height) : labelSize);
        if (!labelSize.isEmpty())
            view.fitToWindow();
        view.show();
        QApplication::processEvents();
        // The first frame makes the second picture.
        show();
        betweenFrames();
    }

    // What the window does with a new frame.
    void show()
    {
        takeFrame(image, spare, pixels.data(), nullptr, view.pictureMemory());
        repaint();
    }

    // With statistics and verification on.
    void showVerified()
    {
        stamp::StampReader reader;
        reader.begin(pixels.data(), uint32_t(image->width()), uint32_t(image->height()));
        if (!takeFrame(image, spare, pixels.data(), &reader, view.pictureMemory()))
            std::abort();
        const FrameCheck check = frameCheck(reader.finish(), reader.fields(), FrameId);
        if (check != FrameCheck::Verified)
            std::abort();
        run.statistics.transferred(250000);
        run.statistics.checked(check, FrameId, reader.fields());
        repaint();
    }

    // The obvious code: the frame written into the picture on display.
    void showInTheShownPicture()
    {
        const int lineBytes = image->width() * 4;
        for (int i = 0; i < image->height(); ++i)
            std::memcpy(image->scanLine(i), reinterpret_cast<const uchar *>(pixels.data()) + size_t(i) * lineBytes,
                        lineBytes);
        repaint();
    }

    // As frames were shown before: a pixmap of the picture on a plain label.
    void showThroughAPixmap()
    {
        takeFrame(image, spare, pixels.data());
        label.setPixmap(QPixmap::fromImage(*image));
        label.repaint();
    }

    // The label is given the picture, which asks for a paint of the
    // picture's part; here that paint is done at once.
    void repaint()
    {
        view.setPicture(*image);
        view.repaint(view.pictureRect());
    }

    // Between two frames the display server takes what was flushed and the
    // event loop runs; that is not the frame's cost.
    static void betweenFrames() { QApplication::sync(); }

    std::vector<uint32_t> pixels;
    PictureView view;
    QLabel label;
    std::unique_ptr<QImage> image;
    std::unique_ptr<QImage> spare;
    RunStatistics run;
};

void report(benchmark::State &state, const HeapCount &perRun, size_t frameBytes)
{
    using C = benchmark::Counter;
    state.counters["allocs"] = C(double(perRun.allocations), C::kAvgIterations);
    state.counters["large"] = C(double(perRun.large), C::kAvgIterations);
    state.counters["bytes"] = C(double(perRun.bytes), C::kAvgIterations);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frameBytes));
}

// The fitted label: about the window's at 1280 x 1024.
constexpr QSize FittedLabel(1280, 1024);

template <void (Display::*showFrame)()>
void frames(benchmark::State &state, QSize labelSize = {})
{
    Display display(int(state.range(0)), int(state.range(1)), labelSize);
    HeapCount allocated;
    std::chrono::steady_clock::duration server{};
    for (auto _ : state) {
        const HeapCount start = heapCount();
        (display.*showFrame)();
        allocated += heapCountSince(start);
        state.PauseTiming();
        const auto waited = std::chrono::steady_clock::now();
        Display::betweenFrames();
        server += std::chrono::steady_clock::now() - waited;
        state.ResumeTiming();
    }
    report(state, allocated, display.pixels.size() * 4);
    // What the display server still had to do with the frame (putting it on
    // its screen, scaling it), not timed above: the wait for its answer.
    state.counters["server_ms"] = benchmark::Counter(
        std::chrono::duration<double, std::milli>(server).count(), benchmark::Counter::kAvgIterations);
}

void NewFrame(benchmark::State &state) { frames<&Display::show>(state); }

void NewFrameWithStatistics(benchmark::State &state) { frames<&Display::showVerified>(state); }

void NewFrameIntoTheShownPicture(benchmark::State &state) { frames<&Display::showInTheShownPicture>(state); }

void NewFrameFitted(benchmark::State &state) { frames<&Display::show>(state, FittedLabel); }

void NewFrameThroughAPixmap(benchmark::State &state)
{
    // The label of the frame's size, on screen instead of the picture label.
    Display display(int(state.range(0)), int(state.range(1)));
    display.view.hide();
    // Sharing no picture, as the label did not before.
    display.view.setPicture(QImage());
    display.label.setAttribute(Qt::WA_OpaquePaintEvent);
    display.label.resize(display.image->size());
    display.label.show();
    QApplication::processEvents();
    HeapCount allocated;
    for (auto _ : state) {
        const HeapCount start = heapCount();
        display.showThroughAPixmap();
        allocated += heapCountSince(start);
        state.PauseTiming();
        Display::betweenFrames();
        state.ResumeTiming();
    }
    report(state, allocated, display.pixels.size() * 4);
}

// The program's own part of it: the copy into the picture not on display.
void FrameCopyOnly(benchmark::State &state)
{
    Display display(int(state.range(0)), int(state.range(1)));
    // Without a label update both pictures would take turns on display.
    display.view.setPicture(QImage());
    const HeapCount start = heapCount();
    for (auto _ : state)
        takeFrame(display.image, display.spare, display.pixels.data(), nullptr, display.view.pictureMemory());
    report(state, heapCountSince(start), display.pixels.size() * 4);
}

void PlainMemcpy(benchmark::State &state)
{
    const std::vector<uint32_t> source = cardPixels(int(state.range(0)), int(state.range(1)));
    std::vector<uint32_t> target(source.size());
    const HeapCount start = heapCount();
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    report(state, heapCountSince(start), source.size() * 4);
}

// More than the processor's last-level cache holds (32 MiB here), so that
// frames cycled through it come from memory, not from the cache.
constexpr size_t UncachedBytes = size_t(96) << 20;

// The same copy from buffers the processor has not just read or written:
// sources and targets are taken in turn from a set larger than the cache,
// as a frame comes from the card's DMA buffer into a picture not on display.
void PlainMemcpyUncached(benchmark::State &state)
{
    const std::vector<uint32_t> frame = cardPixels(int(state.range(0)), int(state.range(1)));
    const size_t bytes = frame.size() * 4;
    const size_t count = std::max<size_t>(2, (UncachedBytes / 2 + bytes - 1) / bytes);
    std::vector<std::vector<uint32_t>> sources(count, frame);
    std::vector<std::vector<uint32_t>> targets(count, std::vector<uint32_t>(frame.size()));
    const HeapCount start = heapCount();
    size_t next = 0;
    for (auto _ : state) {
        std::memcpy(targets[next].data(), sources[next].data(), bytes);
        benchmark::DoNotOptimize(targets[next].data());
        benchmark::ClobberMemory();
        next = (next + 1) % count;
    }
    report(state, heapCountSince(start), bytes);
}

void frameSizes(benchmark::internal::Benchmark *b)
{
    b->Args({640, 480})->Args({1920, 1080})->Args({4096, 3072})->Unit(benchmark::kMillisecond);
}

BENCHMARK(NewFrame)->Apply(frameSizes);
BENCHMARK(NewFrameWithStatistics)->Apply(frameSizes);
BENCHMARK(FrameCopyOnly)->Apply(frameSizes);
BENCHMARK(NewFrameIntoTheShownPicture)->Apply(frameSizes);
BENCHMARK(NewFrameFitted)->Apply(frameSizes);
BENCHMARK(NewFrameThroughAPixmap)->Apply(frameSizes);
BENCHMARK(PlainMemcpy)->Apply(frameSizes);
BENCHMARK(PlainMemcpyUncached)->Apply(frameSizes);

}  // namespace

int main(int argc, char **argv)
{
    // The platform the tests use, unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
