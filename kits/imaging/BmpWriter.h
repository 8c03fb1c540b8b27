// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The BMP writer: an uncompressed 24-bit Windows BMP (BITMAPFILEHEADER and
// BITMAPINFOHEADER, little-endian), rows bottom-up and padded with zeros to a
// multiple of 4 bytes, the fourth byte of every pixel dropped, no colour
// table, resolution fields 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <system_error>

#include "Raster2D_8BitRGBA.h"

// The size of the BMP file of a width x height raster, or nothing when it
// does not fit the format's fields (signed 32-bit width and height, 32-bit
// file size).
std::optional<std::size_t> bmpFileSize(uint32_t width, uint32_t height);

// The BMP file's bytes for the raster, in a buffer of the calling thread's
// that stays valid until its next call. Null, with the reason in error, when
// the size does not fit the format or the memory cannot be had.
const uint8_t *encodeBmp(const Raster2D_8BitRGBA &raster, std::size_t &size, std::error_code &error);

// Writes the raster to fileName. False, with the reason in error, when the
// file cannot be written or its size does not fit the format's 32-bit fields.
bool writeBmp(const Raster2D_8BitRGBA &raster, const char *fileName, std::error_code &error);
