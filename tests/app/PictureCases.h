// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the picture label's tests show and expose: a picture of distinct
// pixels, a sentinel colour none of them has, and the exposed rectangles at
// several zooms, inside, across and beside the picture.

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <ostream>

#include "PictureView.h"

inline constexpr QRgb Sentinel = 0xFFFF00FF;

inline void fillTestPicture(QImage &picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, 0x40));
}

inline QImage testPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    fillTestPicture(picture);
    return picture;
}

struct ExposedCase {
    const char *zoom;
    double scale;  // 0: fit
    QRect exposed;
};

inline void zoomTo(PictureView &view, const ExposedCase &c)
{
    if (c.scale == 0)
        view.fitToWindow();
    else
        view.setScale(c.scale);
}

inline void PrintTo(const ExposedCase &c, std::ostream *out)
{
    *out << c.zoom << " " << c.exposed.x() << "," << c.exposed.y() << " " << c.exposed.width() << "x"
         << c.exposed.height();
}

// For a 200 x 100 picture in a 400 x 300 label.
inline const auto exposedCases =
    ::testing::Values(ExposedCase{"100 %", 1.0, {120, 110, 30, 20}},   // inside the picture
                      ExposedCase{"100 %", 1.0, {90, 90, 40, 30}},     // across its corner
                      ExposedCase{"100 %", 1.0, {0, 0, 50, 50}},       // beside it
                      ExposedCase{"100 %", 1.0, {350, 250, 100, 100}}, // partly outside the label
                      ExposedCase{"400 %", 4.0, {10, 10, 33, 17}},     // scrolled, with both bars
                      ExposedCase{"1600 %", 16.0, {0, 0, 400, 300}}, ExposedCase{"fit", 0, {100, 140, 13, 7}},
                      ExposedCase{"50 %", 0.5, {140, 120, 30, 30}});
