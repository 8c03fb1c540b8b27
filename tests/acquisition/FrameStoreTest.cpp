// SPDX-License-Identifier: GPL-3.0-or-later
// The frame store: file numbering, the raster over the frame's own pixels
// and the header-only file of a failed transfer.

#include <QImage>

#include <vector>

#include "FrameStoreFixture.h"
#include "Raster2D_8BitRGBAext.h"

namespace {

TEST_F(FrameStoreTest, NumbersRunFromZeroTo1000ThenOverwriteZero)
{
    // A 1 x 1 frame whose pixel is the number it is stored under (plus one).
    uint32_t pixel = 0;
    const auto storeNext = [&] {
        pixel = frameCount + 1;
        store.storeFrame(frameCount, 1, 1, &pixel);
    };
    const auto storedPixel = [](uint32_t number) {
        const QImage image(QStringLiteral("Frame%1.bmp").arg(number), "BMP");
        return image.isNull() ? 0u : image.pixel(0, 0) & 0xFFFFFFu;
    };

    storeNext();
    EXPECT_TRUE(QFile::exists("Frame0.bmp"));
    EXPECT_EQ(frameCount, 1u);
    while (frameCount != 0)
        storeNext();
    EXPECT_EQ(QDir().entryList({"Frame*.bmp"}, QDir::Files).size(), 1001);
    EXPECT_EQ(storedPixel(0), 1u);
    EXPECT_EQ(storedPixel(999), 1000u);
    EXPECT_EQ(storedPixel(1000), 1001u);
    EXPECT_FALSE(QFile::exists("Frame1001.bmp"));

    // The next one is number 0 again, written over the first file.
    pixel = 0xABCDEF;
    store.storeFrame(frameCount, 1, 1, &pixel);
    EXPECT_EQ(frameCount, 1u);
    EXPECT_EQ(storedPixel(0), 0xABCDEFu);
}

TEST_F(FrameStoreTest, StoresTheFramesPixelsAsShown)
{
    const uint32_t width = 7, height = 3;
    std::vector<uint32_t> frame(width * height);
    for (uint32_t i = 0; i < frame.size(); ++i)
        frame[i] = 0xC0000000u | (i * 0x0A0B0Cu & 0xFFFFFFu);
    frameCount = 42;
    store.storeFrame(frameCount, width, height, frame.data());
    EXPECT_EQ(frameCount, 43u);

    const QImage image("Frame42.bmp", "BMP");
    ASSERT_EQ(image.size(), QSize(int(width), int(height)));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            EXPECT_EQ(image.pixel(int(x), int(y)), 0xFF000000u | frame[y * width + x])
                << x << "," << y;
}

TEST_F(FrameStoreTest, FailedTransferGivesTheHeaderAloneAndStillAdvances)
{
    store.storeFrame(frameCount, 640, 480, nullptr);
    EXPECT_EQ(frameCount, 1u);
    const QByteArray file = fileBytes("Frame0.bmp");
    ASSERT_EQ(file.size(), 54);
    EXPECT_EQ(file.left(6), QByteArray("BM\x36\0\0\0", 6));      // file size 54
    EXPECT_EQ(file.mid(18, 8), QByteArray(8, '\0'));              // 0 x 0
    EXPECT_EQ(file.mid(34, 4), QByteArray(4, '\0'));              // no image bytes
}
TEST(Raster2D_8BitRGBAext, RowsLieOverTheBufferWhichOutlivesTheRaster)
{
    // An owned vector: freeing its memory from the raster would be caught
    // as a double free by the sanitizer build.
    std::vector<uint32_t> buffer(5 * 4, 0x11223344);
    {
        Raster2D_8BitRGBAext raster(5, 4, buffer.data());
        ASSERT_EQ(raster.width(), 5u);
        ASSERT_EQ(raster.height(), 4u);
        for (uint32_t y = 0; y < 4; ++y)
            EXPECT_EQ(raster.row(y), buffer.data() + y * 5);
    }
    EXPECT_EQ(buffer[19], 0x11223344u);
}

TEST(Raster2D_8BitRGBAext, NullPixelsMakeAnEmptyRaster)
{
    const Raster2D_8BitRGBAext raster(640, 480, nullptr);
    EXPECT_EQ(raster.width(), 0u);
    EXPECT_EQ(raster.height(), 0u);
}

} // namespace
