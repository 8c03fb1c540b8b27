#pragma once
// The BMP writer: an uncompressed 24-bit Windows BMP (BITMAPFILEHEADER and
// BITMAPINFOHEADER, little-endian), rows bottom-up and padded with zeros to a
// multiple of 4 bytes, the fourth byte of every pixel dropped, no colour
// table, resolution fields 0.

#include <system_error>

#include "Raster2D_8BitRGBA.h"

// Writes the raster to fileName. False, with the reason in error, when the
// file cannot be written or its size does not fit the format's 32-bit fields.
bool writeBmp(const Raster2D_8BitRGBA &raster, const char *fileName, std::error_code &error);
