// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A raster laid over pixels it does not own, such as the DMA buffer: only the
// row table is allocated, no pixel is copied, and the pixels are never freed.

#include <cstdint>

#include "kits/imaging/Raster2D_8BitRGBA.h"

class Raster2D_8BitRGBAext : public Raster2D_8BitRGBA {
public:
    // Row i starts at pixels + i * width. Empty (0 x 0) for null pixels or
    // when the row table cannot be allocated. The pixels are only read
    // through the raster; they must outlive it.
    Raster2D_8BitRGBAext(uint32_t width, uint32_t height, const uint32_t *pixels);
    // Frees the row table only, and leaves the base nothing to free.
    ~Raster2D_8BitRGBAext() override;
};
