// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "FileOutput.h"

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t HeaderSize = FileHeaderSize + InfoHeaderSize;
constexpr uint16_t BitsPerPixel = 24;
constexpr std::size_t FileBytesPerPixel = BitsPerPixel / 8;
constexpr std::size_t RowAlignment = 4;
constexpr uint32_t NoCompression = 0;

// The file is built in one buffer that lives as long as the thread: a new
// buffer per frame would pay the first touch of every page each time.
class FileBuffer {
public:
    // At least size bytes, or null when they cannot be had.
    uint8_t *reserve(std::size_t size)
    {
        if (size > capacity_) {
            data_.reset(new (std::nothrow) uint8_t[size]);
            capacity_ = data_ ? size : 0;
        }
        return data_.get();
    }

private:
    std::unique_ptr<uint8_t[]> data_;
    std::size_t capacity_ = 0;
};

thread_local FileBuffer fileBuffer;

uint8_t *put16(uint8_t *out, uint16_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    return out + 2;
}

uint8_t *put32(uint8_t *out, uint32_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
    return out + 4;
}

void putHeader(uint8_t *out, uint32_t width, uint32_t height, uint32_t imageSize)
{
    out = put16(out, 0x4D42);  // "BM"
    out = put32(out, uint32_t(HeaderSize) + imageSize);
    out = put16(out, 0);
    out = put16(out, 0);
    out = put32(out, uint32_t(HeaderSize));
    out = put32(out, uint32_t(InfoHeaderSize));
    out = put32(out, width);
    out = put32(out, height);  // positive: bottom-up rows
    out = put16(out, 1);       // planes
    out = put16(out, BitsPerPixel);
    out = put32(out, NoCompression);
    out = put32(out, imageSize);
    out = put32(out, 0);  // horizontal resolution
    out = put32(out, 0);  // vertical resolution
    out = put32(out, 0);  // colours used
    put32(out, 0);        // important colours
}

// Copies each pixel's first three bytes in memory order (blue, green, red).
// Each copy moves all four bytes and the next pixel overwrites the fourth, so
// the row needs one byte of room behind its last pixel.
void putRow(uint8_t *out, const uint32_t *pixels, uint32_t width, std::size_t stride)
{
    for (uint32_t x = 0; x < width; ++x)
        std::memcpy(out + x * FileBytesPerPixel, pixels + x, sizeof(uint32_t));
    const std::size_t used = width * FileBytesPerPixel;
    std::memset(out + used, 0, stride - used);
}

// Bytes of one row in the file: three per pixel, padded to RowAlignment.
uint64_t rowStride(uint32_t width)
{
    return (uint64_t(width) * FileBytesPerPixel + RowAlignment - 1) / RowAlignment * RowAlignment;
}

} // namespace

std::optional<std::size_t> bmpFileSize(uint32_t width, uint32_t height)
{
    constexpr auto maxSigned = uint32_t(std::numeric_limits<int32_t>::max());
    const uint64_t imageSize = rowStride(width) * height;
    if (width > maxSigned || height > maxSigned || HeaderSize + imageSize > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return HeaderSize + std::size_t(imageSize);
}

const uint8_t *encodeBmp(const Raster2D_8BitRGBA &raster, std::size_t &size, std::error_code &error)
{
    const uint32_t width = raster.width();
    const uint32_t height = raster.height();
    const std::optional<std::size_t> fileSize = bmpFileSize(width, height);
    if (!fileSize) {
        error = std::make_error_code(std::errc::file_too_large);
        return nullptr;
    }
    const std::size_t stride = std::size_t(rowStride(width));

    // One byte of room behind the last row for the four-byte pixel copies.
    uint8_t *const file = fileBuffer.reserve(*fileSize + 1);
    if (!file) {
        error = std::make_error_code(std::errc::not_enough_memory);
        return nullptr;
    }
    putHeader(file, width, height, uint32_t(*fileSize - HeaderSize));
    uint8_t *out = file + HeaderSize;
    for (uint32_t y = height; y-- > 0; out += stride)
        putRow(out, raster.row(y), width, stride);
    size = *fileSize;
    return file;
}

bool writeBmp(const Raster2D_8BitRGBA &raster, const char *fileName, std::error_code &error)
{
    std::size_t size = 0;
    const uint8_t *file = encodeBmp(raster, size, error);
    return file && writeWholeFile(fileName, file, size, error);
}
