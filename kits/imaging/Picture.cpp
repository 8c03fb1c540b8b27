// SPDX-License-Identifier: GPL-3.0-or-later
#include "Picture.h"

#include <utility>

// Ownership moves from the unique_ptr to the shared_ptr; no pixels are copied.
Picture::Picture(std::unique_ptr<Raster2D_8BitRGBA> raster) : raster_(std::move(raster)) {}
