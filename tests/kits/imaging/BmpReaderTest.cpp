// SPDX-License-Identifier: GPL-3.0-or-later
// Written files read back by an independent reader (Qt's BMP reader) show
// the raster's pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "ImagingTestSupport.h"
#include "kits/imaging/PictureFile.h"

namespace {

// Saves rasters of several sizes with savePicture(), loads the files through QImage and compares
// every pixel, so that a layout mistake shared by the writer and the hand-made expectations would
// still show.
struct Size {
    uint32_t width, height;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Size.
void PrintTo(const Size &size, std::ostream *out)
{
    *out << size.width << " x " << size.height;
}

class BmpInQImage : public ::testing::TestWithParam<Size> {};

TEST_P(BmpInQImage, ShowsTheSamePixels)
{
    const auto [width, height] = GetParam();
    const auto pixelOf = [](uint32_t x, uint32_t y) {
        // The products wrap around, which is well defined for unsigned values. The OR keeps the
        // top byte from being zero, though the file does not store it.
        return ((x * 2246822519u) ^ (y * 3266489917u)) | 0x5A000000u;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("Frame0.bmp");
    std::error_code error;
    ASSERT_TRUE(savePicture(Picture(makeRaster(width, height, pixelOf)),
                            path.toLocal8Bit().constData(), error))
        << error.message();

    QImage image;
    ASSERT_TRUE(image.load(path, "BMP"));
    ASSERT_EQ(image.width(), int(width));
    ASSERT_EQ(image.height(), int(height));
    // Counts every wrong pixel but reports just the first five.
    int wrong = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (image.pixel(int(x), int(y)) != (0xFF000000u | (pixelOf(x, y) & 0xFFFFFFu)) &&
                ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(wrong, 0);
}

// Rows of 3, 9 and 111 bytes need 1, 3 and 1 bytes of padding; 1920 needs none.
INSTANTIATE_TEST_SUITE_P(PaddedAndUnpadded, BmpInQImage,
                         ::testing::Values(Size{1, 1}, Size{3, 2}, Size{37, 23}, Size{640, 480}),
                         [](const auto &info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
