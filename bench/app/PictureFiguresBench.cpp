// SPDX-License-Identifier: GPL-3.0-or-later
// The picture figures window's work on the GUI thread for one new picture:
// the histogram of the whole picture, a region's figures and a line's
// profile, at 1920 x 1080 and 4096 x 3072. The window does it at most
// every 500 ms, and only while it is shown.

#include <benchmark/benchmark.h>

#include <QImage>

#include "PictureFigures.h"

namespace {

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xA5000000u | uint32_t(x % 256) << 16 | uint32_t(y % 256);
    }
    return image;
}

void Histogram(benchmark::State &state)
{
    const QImage image = picture(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(figures::histogram(image));
    state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}

// A quarter of the picture, and a line across it.
void RegionAndLine(benchmark::State &state)
{
    const QImage image = picture(int(state.range(0)), int(state.range(1)));
    const QRect region(image.width() / 4, image.height() / 4, image.width() / 2, image.height() / 2);
    const QLine line(0, image.height() / 2, image.width() - 1, image.height() / 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(figures::regionFigures(image, region));
        benchmark::DoNotOptimize(figures::lineProfile(image, line));
    }
}

BENCHMARK(Histogram)->Args({1920, 1080})->Args({4096, 3072})->Unit(benchmark::kMillisecond);
BENCHMARK(RegionAndLine)->Args({1920, 1080})->Args({4096, 3072})->Unit(benchmark::kMillisecond);

}  // namespace
