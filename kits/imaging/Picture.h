// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture made from a raster. Copies of a picture share the raster through
// a reference count; the last one released deletes it.

#include <memory>

#include "Raster2D_8BitRGBA.h"

class Picture {
public:
    // Takes the raster over; a null raster makes a picture without pixels.
    explicit Picture(std::unique_ptr<Raster2D_8BitRGBA> raster);

    // The picture's raster, or null.
    const Raster2D_8BitRGBA *raster() const { return raster_.get(); }

private:
    std::shared_ptr<const Raster2D_8BitRGBA> raster_;
};
