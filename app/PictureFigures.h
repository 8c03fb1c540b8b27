// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures of a 32-bit picture's colours, each of its four bytes apart (red,
// green, blue and the fourth byte, which a card's word may carry): the
// histogram of the whole picture, the least, largest, mean and standard
// deviation of a region, and the pixels along a line. Pure functions of the
// picture: no widget, no clock.

#include <QImage>
#include <QLine>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

namespace figures {

inline constexpr int Colours = 4;  // red, green, blue, the fourth byte
inline constexpr int Levels = 256;

using Histogram = std::array<std::array<uint64_t, Levels>, Colours>;
using Bytes = std::array<uint8_t, Colours>;

struct ColourFigures {
    uint8_t min = 0;
    uint8_t max = 0;
    double mean = 0;
    double deviation = 0;  // of the region's pixels themselves, not an estimate
};

struct RegionFigures {
    QRect region;  // within the picture; empty when nothing of it lay there
    std::array<ColourFigures, Colours> colours{};
};

// A colour's byte of a word: red, green, blue, the fourth.
inline uint8_t byteOf(uint32_t word, int colour)
{
    constexpr int Shifts[Colours] = {16, 8, 0, 24};
    return uint8_t(word >> Shifts[colour]);
}

// Counts of each level of each colour over the whole picture (32-bit only;
// all zero otherwise).
Histogram histogram(const QImage &picture);
// The figures of region, cut to the picture.
RegionFigures regionFigures(const QImage &picture, const QRect &region);
// The pixels from line's first point to its last, both included, one per
// step of the longer direction; points outside the picture are left out.
std::vector<Bytes> lineProfile(const QImage &picture, const QLine &line);

}  // namespace figures
