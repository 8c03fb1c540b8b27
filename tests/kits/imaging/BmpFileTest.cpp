// SPDX-License-Identifier: GPL-3.0-or-later
// Exact bytes of whole BMP files as the writer leaves them on disk.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ImagingTestSupport.h"
#include "kits/imaging/PictureFile.h"

namespace {

// Blue, green and red differ per line and column, so that a swapped, shifted
// or mirrored byte shows; the fourth byte is set so that it would show too.
uint32_t smallPixel(uint32_t x, uint32_t y)
{
    const uint32_t blue = 0x10 * (y + 1) + x;
    const uint32_t green = 0x50 + 0x10 * y + x;
    const uint32_t red = 0x90 + 0x10 * y + x;
    return 0xEE000000 | red << 16 | green << 8 | blue;
}

class BmpFile : public ::testing::Test {
protected:
    Bytes save(std::unique_ptr<Raster2D_8BitRGBA> raster)
    {
        const std::string path = dir.filePath("Frame.bmp").toStdString();
        std::error_code error;
        EXPECT_TRUE(savePicture(Picture(std::move(raster)), path.c_str(), error))
            << error.message();
        return readFileBytes(path);
    }

    QTemporaryDir dir;
};

TEST_F(BmpFile, HeaderOfOneByTwoIsTheFormatsTable)
{
    const Bytes header = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // type, size, reserved, offset
        40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,            // info size, width, height
        1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,            // planes, bits, compression, image size
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // resolution, colours
    };
    EXPECT_EQ(bmpHeader(1, 2), header);
    const Bytes file = save(makeRaster(1, 2, smallPixel));
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), header);
}

struct SmallCase {
    uint32_t width;
    Bytes rows;  // as in the file: the frame's second line first, then its first line
};

void PrintTo(const SmallCase &c, std::ostream *out)
{
    *out << "width " << c.width;
}

class BmpSmallWidths : public BmpFile, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(BmpSmallWidths, WholeFileIsHeaderThenPaddedRowsBottomUp)
{
    const SmallCase &c = GetParam();
    Bytes expected = bmpHeader(c.width, 2);
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(save(makeRaster(c.width, 2, smallPixel)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    PaddingOneTwoThreeNone, BmpSmallWidths,
    ::testing::Values(
        SmallCase{1, {0x20, 0x60, 0xA0, 0,
                      0x10, 0x50, 0x90, 0}},
        SmallCase{2, {0x20, 0x60, 0xA0, 0x21, 0x61, 0xA1, 0, 0,
                      0x10, 0x50, 0x90, 0x11, 0x51, 0x91, 0, 0}},
        SmallCase{3, {0x20, 0x60, 0xA0, 0x21, 0x61, 0xA1, 0x22, 0x62, 0xA2, 0, 0, 0,
                      0x10, 0x50, 0x90, 0x11, 0x51, 0x91, 0x12, 0x52, 0x92, 0, 0, 0}},
        SmallCase{4, {0x20, 0x60, 0xA0, 0x21, 0x61, 0xA1, 0x22, 0x62, 0xA2, 0x23, 0x63, 0xA3,
                      0x10, 0x50, 0x90, 0x11, 0x51, 0x91, 0x12, 0x52, 0x92, 0x13, 0x53, 0x93}}),
    [](const auto &info) { return "Width" + std::to_string(info.param.width); });

TEST_F(BmpFile, SixForty480IsHeaderAnd480RowsOf1920Bytes)
{
    auto raster = makeRaster(640, 480, [](uint32_t x, uint32_t y) {
        return (x * 2654435761u) ^ (y * 40503u) ^ (x + y) << 24;
    });
    const Bytes expected = expectedBmp(*raster);
    ASSERT_EQ(expected.size(), 54u + 480u * 1920u);
    const Bytes file = save(std::move(raster));
    ASSERT_EQ(file.size(), expected.size());
    EXPECT_TRUE(file == expected);
}

TEST_F(BmpFile, EmptyRasterGivesTheHeaderAlone)
{
    const Bytes file = save(std::make_unique<Raster2D_8BitRGBA>());
    EXPECT_EQ(file, bmpHeader(0, 0));
    EXPECT_EQ(file.size(), 54u);
}

TEST_F(BmpFile, FirstLineOfTheFrameIsTheLastRowOfTheFile)
{
    // Line 0 white, every other line black: only the file's last row is white.
    const uint32_t width = 5, height = 7, stride = bmpStride(width);
    const Bytes file = save(makeRaster(width, height, [](uint32_t, uint32_t y) {
        return y == 0 ? 0x00FFFFFFu : 0u;
    }));
    ASSERT_EQ(file.size(), 54u + stride * height);
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t i = 0; i < stride; ++i)
            EXPECT_EQ(file[54 + row * stride + i],
                      row == height - 1 && i < 3 * width ? 0xFF : 0x00)
                << "file row " << row << " byte " << i;
}

class BmpFourthByte : public BmpFile, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(BmpFourthByte, NeverReachesTheFile)
{
    // Width 5 leaves a padding byte after every row's last pixel.
    const uint32_t fourth = GetParam();
    const auto colour = [](uint32_t x, uint32_t y) { return (x * 0x3B1F07u + y * 0x0105A3u) & 0xFFFFFF; };
    auto reference = makeRaster(5, 3, colour);
    const Bytes expected = expectedBmp(*reference);
    EXPECT_EQ(save(makeRaster(5, 3, [&](uint32_t x, uint32_t y) {
                  return fourth << 24 | colour(x, y);
              })),
              expected);
}

INSTANTIATE_TEST_SUITE_P(AnyValue, BmpFourthByte, ::testing::Values(0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF));

} // namespace
