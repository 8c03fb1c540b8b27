// SPDX-License-Identifier: GPL-3.0-or-later
// A frame copied into the window's pictures: the picture holds it exactly,
// verified or not, whether its stamp is summed, missing or of another size,
// and the two pictures take turns.

#include "kits/stamp/FrameStamp.h"
#include "ImagePictures.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// Puts five frames, differing in stamp and expected check, three times each through one
// ImagePictures; after each take the current picture must equal the source and be another object
// than before.
constexpr uint32_t W = 100;
constexpr uint32_t H = 30;

std::vector<uint32_t> stampedFrame(uint32_t stampedHeight)
{
    std::vector<uint32_t> pixels(size_t(W) * H);
    // The odd multiplier, kept to 24 bits, gives all 3000 pixels different values before stamping,
    // so a misplaced row shows.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(0x9E3779B9u * (i + 1)) & 0xFFFFFF;
    // With H - 1 the stamp says 29 rows while the buffer still has 30.
    stamp::stampFrame(pixels.data(), {5, 1, W, stampedHeight, 0});
    return pixels;
}

bool holds(const QImage &picture, const std::vector<uint32_t> &pixels)
{
    for (int y = 0; y < picture.height(); ++y)
        if (std::memcmp(picture.constScanLine(y), pixels.data() + size_t(y) * W, W * 4) != 0)
            return false;
    return true;
}

struct CopyCase {
    const char *name;
    std::vector<uint32_t> pixels;
    // The reader's check; none when the frame is copied without one.
    std::optional<stamp::StampCheck> check;
};

}  // namespace

TEST(ImagePictures, FrameIsCopiedExactlyWithOrWithoutItsVerification)
{
    std::vector<uint32_t> torn = stampedFrame(H);
    // Flips one bit in column 3 of row 17, pixel 1703, after the stamp was made.
    torn[W * 17 + 3] ^= 1;
    const CopyCase cases[] = {
        {"unverified", stampedFrame(H), std::nullopt},
        {"stamped", stampedFrame(H), stamp::StampCheck::Ok},
        {"torn", torn, stamp::StampCheck::Corrupt},
        {"unstamped", std::vector<uint32_t>(size_t(W) * H, 0x00ABCDEF), stamp::StampCheck::Missing},
        {"another size", stampedFrame(H - 1), stamp::StampCheck::WrongSize},
    };
    for (const CopyCase &c : cases) {
        ImagePictures pictures;
        ASSERT_TRUE(pictures.fit({W, H}));
        for (int frame = 0; frame < 3; ++frame) {
            std::vector<uint32_t> pixels = c.pixels;
            // Adds 0, 1, then 2, so a picture left over from an earlier take fails the comparison.
            pixels.back() += uint32_t(frame);
            const QImage *before = pictures.image.get();
            stamp::StampReader reader;
            reader.begin(pixels.data(), W, H);
            ASSERT_TRUE(pictures.take(pixels.data(), c.check ? &reader : nullptr)) << c.name;
            EXPECT_TRUE(holds(*pictures.image, pixels)) << c.name << " frame " << frame;
            EXPECT_NE(pictures.image.get(), before) << c.name << ": the picture shown was written";
            // Later frames carry a last pixel changed after stamping, so the expected check holds
            // for frame 0 alone.
            if (c.check && frame == 0) {
                EXPECT_EQ(reader.finish(), *c.check) << c.name;
            }
        }
    }
}
