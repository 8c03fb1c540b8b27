// SPDX-License-Identifier: GPL-3.0-or-later
#include "Raster2D_8BitRGBA.h"

#include <cstddef>
#include <new>

Raster2D_8BitRGBA::Raster2D_8BitRGBA(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return;
    // Widened before multiplying: 70000 x 70000 would wrap in 32 bits.
    const std::size_t count = std::size_t(width) * height;
    uint32_t *pixels = new (std::nothrow) uint32_t[count]();
    uint32_t **rows = pixels ? new (std::nothrow) uint32_t *[height] : nullptr;
    // Null after either allocation fails; deleting null pixels does nothing.
    if (!rows) {
        delete[] pixels;
        return;
    }
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = pixels + std::size_t(y) * width;
    // Members are set only once both blocks exist, so an early return leaves a consistent empty
    // raster.
    pixels_ = pixels;
    rows_ = rows;
    width_ = width;
    height_ = height;
}

Raster2D_8BitRGBA::~Raster2D_8BitRGBA()
{
    delete[] rows_;
    delete[] pixels_;
}
