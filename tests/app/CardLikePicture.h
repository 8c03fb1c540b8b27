// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture to save: words as a card writes them, with a fourth byte that
// is no colour.

#include <QImage>

#include <cstdint>

inline QImage cardLikePicture()
{
    QImage picture(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = 0xA5000000u | uint32_t(x * 7) << 16 | uint32_t(y * 11) << 8 | uint32_t(x ^ y);
    }
    return picture;
}
