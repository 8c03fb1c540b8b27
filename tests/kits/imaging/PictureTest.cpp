// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "kits/imaging/Picture.h"

namespace {

// Counts its own destruction.
class CountedRaster : public Raster2D_8BitRGBA {
public:
    // Keeps a reference to the caller's counter, which must therefore outlive the last Picture
    // that shares this raster.
    explicit CountedRaster(int &destroyed) : Raster2D_8BitRGBA(2, 2), destroyed_(destroyed) {}
    ~CountedRaster() override { ++destroyed_; }

private:
    int &destroyed_;
};

TEST(Picture, CopiesShareTheRasterAndTheLastOneDeletesIt)
{
    int destroyed = 0;
    auto copy = std::make_unique<Picture>(std::make_unique<CountedRaster>(destroyed));
    const Raster2D_8BitRGBA *raster = copy->raster();
    {
        const Picture first = *copy;
        EXPECT_EQ(first.raster(), raster);
        // Destroys the Picture that was created first, so the raster now lives on through the copy
        // alone.
        copy.reset();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(first.raster()->width(), 2u);
    }
    // Exactly 1 rules out both a leak and a second deletion.
    EXPECT_EQ(destroyed, 1);
}

TEST(Raster2D_8BitRGBA, OwnedPixelsStartBlackInSeparateRows)
{
    Raster2D_8BitRGBA raster(3, 2);
    ASSERT_EQ(raster.width(), 3u);
    ASSERT_EQ(raster.height(), 2u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(raster.row(y)[x], 0u);
    // Writes the last pixel of row 0; a wrong row offset would make it show up at the start of row
    // 1.
    raster.row(0)[2] = 0xFFFFFFFF;
    EXPECT_EQ(raster.row(1)[0], 0u);
}

TEST(Raster2D_8BitRGBA, ZeroSideIsEmpty)
{
    // One zero side clears the other as well: 4 x 0 reports a width of 0.
    const Raster2D_8BitRGBA noHeight(4, 0), noWidth(0, 4);
    EXPECT_EQ(noHeight.width(), 0u);
    EXPECT_EQ(noWidth.height(), 0u);
}

} // namespace
