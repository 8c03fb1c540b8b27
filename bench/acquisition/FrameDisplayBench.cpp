// The GUI thread's cost of one new frame once the DMA transfer has completed:
// the copy into the picture, the pixmap, the label update and one repaint,
// at three frame sizes, against a plain memcpy of the same bytes into a
// reused buffer in the same run. "allocs", "large" (of 64 KiB or more) and
// "bytes" count the heap per frame. For comparison, the obvious code that
// writes into the picture the label still shows.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "FramePictures.h"
#include "HeapCount.h"

namespace {

// The DMA buffer's pixels of one frame: rows of 32-bit words, packed.
std::vector<uint32_t> cardPixels(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xA5000000u | uint32_t(i * 2654435761u >> 8);
    return pixels;
}

// The label as the window shows it, on screen and of the frame's size.
struct Display {
    Display(int width, int height) : pixels(cardPixels(width, height))
    {
        fitPicture(image, {uint32_t(width), uint32_t(height)});
        label.resize(width, height);
        label.show();
        QApplication::processEvents();
        // The first frame makes the second picture.
        show();
    }

    void show()
    {
        takeFrame(image, spare, pixels.data());
        label.setPixmap(QPixmap::fromImage(*image));
        label.repaint();
    }

    void showInTheShownPicture()
    {
        const int lineBytes = image->width() * 4;
        for (int i = 0; i < image->height(); ++i)
            std::memcpy(image->scanLine(i), reinterpret_cast<const uchar *>(pixels.data()) + size_t(i) * lineBytes,
                        lineBytes);
        label.setPixmap(QPixmap::fromImage(*image));
        label.repaint();
    }

    std::vector<uint32_t> pixels;
    QLabel label;
    std::unique_ptr<QImage> image;
    std::unique_ptr<QImage> spare;
};

void report(benchmark::State &state, const HeapCount &before, size_t frameBytes)
{
    const HeapCount after = heapCount();
    using C = benchmark::Counter;
    state.counters["allocs"] = C(double(after.allocations - before.allocations), C::kAvgIterations);
    state.counters["large"] = C(double(after.large - before.large), C::kAvgIterations);
    state.counters["bytes"] = C(double(after.bytes - before.bytes), C::kAvgIterations);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frameBytes));
}

void NewFrame(benchmark::State &state)
{
    Display display(int(state.range(0)), int(state.range(1)));
    const HeapCount before = heapCount();
    for (auto _ : state)
        display.show();
    report(state, before, display.pixels.size() * 4);
}

void NewFrameIntoTheShownPicture(benchmark::State &state)
{
    Display display(int(state.range(0)), int(state.range(1)));
    const HeapCount before = heapCount();
    for (auto _ : state)
        display.showInTheShownPicture();
    report(state, before, display.pixels.size() * 4);
}

void PlainMemcpy(benchmark::State &state)
{
    const std::vector<uint32_t> source = cardPixels(int(state.range(0)), int(state.range(1)));
    std::vector<uint32_t> target(source.size());
    const HeapCount before = heapCount();
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    report(state, before, source.size() * 4);
}

void frameSizes(benchmark::internal::Benchmark *b)
{
    b->Args({640, 480})->Args({1920, 1080})->Args({4096, 3072})->Unit(benchmark::kMillisecond);
}

BENCHMARK(NewFrame)->Apply(frameSizes);
BENCHMARK(NewFrameIntoTheShownPicture)->Apply(frameSizes);
BENCHMARK(PlainMemcpy)->Apply(frameSizes);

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
