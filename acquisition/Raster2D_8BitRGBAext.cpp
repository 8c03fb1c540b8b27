// SPDX-License-Identifier: GPL-3.0-or-later
#include "Raster2D_8BitRGBAext.h"

#include <cstddef>
#include <new>

Raster2D_8BitRGBAext::Raster2D_8BitRGBAext(uint32_t width, uint32_t height,
                                           const uint32_t *pixels)
{
    if (pixels == nullptr)
        return;
    rows_ = new (std::nothrow) uint32_t *[height];
    if (rows_ == nullptr)
        return;
    // The kit's row table is not const; the kit only reads through it.
    uint32_t *const first = const_cast<uint32_t *>(pixels);
    for (uint32_t y = 0; y < height; ++y)
        rows_[y] = first + std::size_t(y) * width;
    width_ = width;
    height_ = height;
}

Raster2D_8BitRGBAext::~Raster2D_8BitRGBAext()
{
    delete[] rows_;
    rows_ = nullptr;
    width_ = 0;
    height_ = 0;
}
