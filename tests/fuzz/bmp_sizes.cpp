// SPDX-License-Identifier: GPL-3.0-or-later
// The BMP writer's sizes: any width and height are refused exactly when the
// file would not fit the format, and a file that fits is laid out as its
// header says. Input: width and height, four bytes each, little-endian.

#include "FuzzCheck.h"
#include "kits/imaging/BmpWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The largest file built in full; beyond it only the sizes are checked.
constexpr uint64_t MaxBuiltFile = 64u << 10;

// All rows over one row of pixels, as a frame's raster lies over memory it
// does not own.
class SharedRowRaster : public Raster2D_8BitRGBA {
public:
    SharedRowRaster(uint32_t width, uint32_t height) : row_(width, 0x00A0B0C0u), table_(height)
    {
        for (uint32_t *&row : table_)
            row = row_.data();
        width_ = width;
        height_ = height;
        rows_ = table_.data();
    }
    ~SharedRowRaster() override { rows_ = nullptr; }

private:
    std::vector<uint32_t> row_;
    std::vector<uint32_t *> table_;
};

uint32_t read32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 8)
        return 0;
    const uint32_t width = read32(data);
    const uint32_t height = read32(data + 4);

    const unsigned __int128 stride = (uint64_t(width) * 3 + 3) / 4 * 4;
    const unsigned __int128 expected = 54 + stride * height;
    const bool fits = width <= uint32_t(std::numeric_limits<int32_t>::max()) &&
                      height <= uint32_t(std::numeric_limits<int32_t>::max()) &&
                      expected <= std::numeric_limits<uint32_t>::max();
    const std::optional<std::size_t> fileSize = bmpFileSize(width, height);
    FUZZ_CHECK(fileSize.has_value() == fits);
    // A zero width still has a row table of `height` entries.
    if (!fits || expected > MaxBuiltFile || (uint64_t(width) + 1) * (uint64_t(height) + 1) > MaxBuiltFile)
        return 0;
    FUZZ_CHECK(*fileSize == expected);

    const SharedRowRaster raster(width, height);
    std::size_t bytes = 0;
    std::error_code error;
    const uint8_t *file = encodeBmp(raster, bytes, error);
    FUZZ_CHECK(file != nullptr && bytes == *fileSize);
    FUZZ_CHECK(file[0] == 'B' && file[1] == 'M');
    FUZZ_CHECK(read32(file + 2) == bytes && read32(file + 10) == 54);
    FUZZ_CHECK(read32(file + 18) == width && read32(file + 22) == height);
    FUZZ_CHECK(read32(file + 34) == bytes - 54);
    // Every row's padding is zero.
    const std::size_t rowBytes = std::size_t(stride);
    for (uint32_t y = 0; y < height; ++y)
        for (std::size_t x = std::size_t(width) * 3; x < rowBytes; ++x)
            FUZZ_CHECK(file[54 + y * rowBytes + x] == 0);
    return 0;
}
