// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 2-D raster of 32-bit pixels (8 bits per channel, blue in the lowest byte
// in memory), addressed through a table of row pointers so that a derived
// raster can lay its rows over memory it does not own.

#include <cstdint>

class Raster2D_8BitRGBA {
public:
    // An empty raster: 0 x 0, no row table.
    Raster2D_8BitRGBA() noexcept = default;
    // A raster that owns its pixels, all zero; empty when the memory cannot
    // be had.
    Raster2D_8BitRGBA(uint32_t width, uint32_t height);
    // Frees the row table and the pixels the raster owns.
    virtual ~Raster2D_8BitRGBA();

    Raster2D_8BitRGBA(const Raster2D_8BitRGBA &) = delete;
    Raster2D_8BitRGBA &operator=(const Raster2D_8BitRGBA &) = delete;

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // Row y (0 is the top line); y must be below height().
    uint32_t *row(uint32_t y) { return rows_[y]; }
    const uint32_t *row(uint32_t y) const { return rows_[y]; }

protected:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t **rows_ = nullptr;   // height_ entries, or null when empty
    uint32_t *pixels_ = nullptr;  // the pixels this raster owns, if any
};
