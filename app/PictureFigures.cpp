// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace figures {

namespace {

const uint32_t *line(const QImage &picture, int y)
{
    return reinterpret_cast<const uint32_t *>(picture.constScanLine(y));
}

bool usable(const QImage &picture)
{
    return !picture.isNull() && picture.depth() == 32;
}

}  // namespace

Histogram histogram(const QImage &picture)
{
    Histogram counts{};
    if (!usable(picture))
        return counts;
    // Neighbours mostly share their levels: counted into two tables in
    // turn, an increment need not wait for the one before it.
    Histogram odd{};
    for (int y = 0; y < picture.height(); ++y) {
        const uint32_t *words = line(picture, y);
        int x = 0;
        for (; x + 1 < picture.width(); x += 2) {
            for (int c = 0; c < Colours; ++c) {
                ++counts[size_t(c)][byteOf(words[x], c)];
                ++odd[size_t(c)][byteOf(words[x + 1], c)];
            }
        }
        if (x < picture.width())
            for (int c = 0; c < Colours; ++c)
                ++counts[size_t(c)][byteOf(words[x], c)];
    }
    for (int c = 0; c < Colours; ++c)
        for (int level = 0; level < Levels; ++level)
            counts[size_t(c)][size_t(level)] += odd[size_t(c)][size_t(level)];
    return counts;
}

RegionFigures regionFigures(const QImage &picture, const QRect &region)
{
    RegionFigures result;
    result.region = usable(picture) ? region & picture.rect() : QRect();
    if (result.region.isEmpty())
        return result;
    // Sums of the levels and of their squares: exact in 64 bits for any
    // picture Qt can hold.
    std::array<uint64_t, Colours> sums{}, squares{};
    std::array<uint8_t, Colours> least, largest{};
    least.fill(UINT8_MAX);
    const QRect &r = result.region;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint32_t *words = line(picture, y);
        for (int x = r.left(); x <= r.right(); ++x) {
            for (int c = 0; c < Colours; ++c) {
                const uint8_t level = byteOf(words[x], c);
                sums[size_t(c)] += level;
                squares[size_t(c)] += uint64_t(level) * level;
                least[size_t(c)] = std::min(least[size_t(c)], level);
                largest[size_t(c)] = std::max(largest[size_t(c)], level);
            }
        }
    }
    const uint64_t n = uint64_t(r.width()) * uint64_t(r.height());
    for (int c = 0; c < Colours; ++c) {
        ColourFigures &f = result.colours[size_t(c)];
        f.min = least[size_t(c)];
        f.max = largest[size_t(c)];
        f.mean = double(sums[size_t(c)]) / double(n);
        // n * (sum of squares) - (sum)^2, exact in 128 bits, so that a
        // large even region does not lose its deviation to rounding.
        const unsigned __int128 spread = (unsigned __int128)n * squares[size_t(c)] -
                                         (unsigned __int128)sums[size_t(c)] * sums[size_t(c)];
        f.deviation = std::sqrt(double(spread)) / double(n);
    }
    return result;
}

std::vector<Bytes> lineProfile(const QImage &picture, const QLine &line)
{
    std::vector<Bytes> profile;
    if (!usable(picture))
        return profile;
    const int steps = std::max(std::abs(line.dx()), std::abs(line.dy()));
    for (int i = 0; i <= steps; ++i) {
        // The nearest pixel to each step's point along the line.
        const double t = steps == 0 ? 0.0 : double(i) / steps;
        const QPoint at(int(std::lround(line.x1() + t * line.dx())), int(std::lround(line.y1() + t * line.dy())));
        if (!picture.rect().contains(at))
            continue;
        const uint32_t word = figures::line(picture, at.y())[at.x()];
        profile.push_back({byteOf(word, 0), byteOf(word, 1), byteOf(word, 2), byteOf(word, 3)});
    }
    return profile;
}

}  // namespace figures
