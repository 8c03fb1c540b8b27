// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the imaging tests share: whole files as bytes, rasters filled from a
// pixel function, and the BMP layout written out by hand from the format's
// field table, independently of the writer.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kits/imaging/Raster2D_8BitRGBA.h"

using Bytes = std::vector<uint8_t>;

inline Bytes readFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename PixelOf>
std::unique_ptr<Raster2D_8BitRGBA> makeRaster(uint32_t width, uint32_t height, PixelOf pixelOf)
{
    auto raster = std::make_unique<Raster2D_8BitRGBA>(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            raster->row(y)[x] = pixelOf(x, y);
    return raster;
}

inline void appendLittleEndian(Bytes &out, uint32_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline uint32_t bmpStride(uint32_t width)
{
    return (3 * width + 3) / 4 * 4;
}

// The 54 header bytes of a 24-bit bottom-up BMP of width x height.
inline Bytes bmpHeader(uint32_t width, uint32_t height)
{
    const uint32_t imageSize = bmpStride(width) * height;
    const struct {
        uint32_t value;
        int size;
    } fields[] = {
        {0x4D42, 2}, {54 + imageSize, 4}, {0, 2}, {0, 2}, {54, 4},   // file header
        {40, 4}, {width, 4}, {height, 4}, {1, 2}, {24, 2}, {0, 4},  // info header
        {imageSize, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 4},
    };
    Bytes header;
    for (const auto &field : fields)
        appendLittleEndian(header, field.value, field.size);
    return header;
}

// The whole file the writer must produce for raster: the header, then the
// rows from the last line up, blue, green and red of each pixel, zero-padded.
inline Bytes expectedBmp(const Raster2D_8BitRGBA &raster)
{
    Bytes file = bmpHeader(raster.width(), raster.height());
    for (uint32_t y = raster.height(); y-- > 0;) {
        for (uint32_t x = 0; x < raster.width(); ++x)
            appendLittleEndian(file, raster.row(y)[x], 3);
        file.resize(file.size() + bmpStride(raster.width()) - 3 * raster.width(), 0);
    }
    return file;
}
