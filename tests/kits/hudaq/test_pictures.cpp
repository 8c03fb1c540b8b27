// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures: the patterns, the fourth byte, the caption, the stamp, and
// rendering at most once per frame.

#include "SimCardTest.h"
#include "kits/stamp/FrameStamp.h"
#include "kits/stamp/Prbs31.h"

#include <algorithm>
#include <vector>

namespace {

using Pictures = SimCardTest;

// Checks the simulated card's pictures by rendering them into plain memory and comparing the
// words. The pixel and stamp tests need no open card: frame() describes a picture, render() turns
// the description into pixels, and the results go to differingRows() or to the stamp reader. The
// stamp tests damage copies of one good picture and expect a particular verdict for each kind of
// damage. The last test opens a card through the fixture and counts how often transfers cause a
// picture to be rendered.
constexpr uint32_t W = 320, H = 240;
constexpr uint32_t Patterns[] = {HUDAQ_SIM_PATTERN_BARS, HUDAQ_SIM_PATTERN_RAMP, HUDAQ_SIM_PATTERN_CHECKERS,
                                 HUDAQ_SIM_PATTERN_SOLID};

// Sequence fills both leading fields, and the time is derived from it at 33333333 ns a frame, so
// two calls with neighbouring numbers describe consecutive frames. The channel is fixed at 1.
HudaqSimFrameInfo frame(uint32_t pattern, uint32_t sequence, uint32_t dualPixel = 0)
{
    return {sequence, sequence, 1, W, H, pattern, dualPixel, int64_t(sequence) * 33333333};
}

std::vector<uint32_t> render(const HudaqSimFrameInfo &info)
{
    // The cast widens the width before the multiplication, so the product is computed as size_t
    // and not in 32 bits.
    std::vector<uint32_t> pixels(size_t(info.width) * info.height);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. After a failed render the caller still gets a buffer of the full
    // size.
    EXPECT_EQ(hudaqSimRenderFrame(&info, pixels.data(), pixels.size() * 4), 0);
    return pixels;
}

// Rows that differ between two pictures of the same size.
std::vector<uint32_t> differingRows(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    // Rows are collected from top to bottom, so back() is the lowest row that differs. Both
    // pictures must hold W * H words, since the loop reads that much of each.
    std::vector<uint32_t> rows;
    for (uint32_t y = 0; y < H; ++y)
        if (!std::equal(a.begin() + y * W, a.begin() + (y + 1) * W, b.begin() + y * W))
            rows.push_back(y);
    return rows;
}

// The caption sits in the top quarter of a 320 x 240 picture.
constexpr uint32_t CaptionRows = H / 4;

}  // namespace

TEST(PicturePixels, EveryWordHasANonZeroFourthByte)
{
    for (uint32_t pattern : Patterns) {
        const std::vector<uint32_t> pixels = render(frame(pattern, 7));
        // The shift binds tighter than the comparison, so this tests the top byte of the word.
        const auto zero = std::find_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 == 0; });
        EXPECT_EQ(zero, pixels.end()) << "pattern " << pattern << ", word " << (zero - pixels.begin());
    }
}

TEST(PicturePixels, StampSumsHoldForEverySizeAndPattern)
{
    // Sizes around the caption: taller, cut through, no room at all; widths
    // that do not divide into bars or squares.
    const uint32_t sizes[][2] = {{16, 1}, {17, 3}, {16, 40}, {321, 37}, {1000, 7}, {64, 481}, {1920, 1080}};
    // 16 is the narrowest width here because 15 leaves no room for the stamp. The sequence also
    // picks the dual pixel flag: 13 % 2 sets it, 0 and 200 leave it clear.
    for (const auto &size : sizes)
        for (uint32_t pattern : Patterns)
            for (uint32_t sequence : {0u, 13u, 200u}) {
                HudaqSimFrameInfo info{sequence, sequence, 1, size[0], size[1], pattern, sequence % 2, 0};
                const std::vector<uint32_t> pixels = render(info);
                EXPECT_EQ(hudaqSimReadStamp(pixels.data(), size[0], size[1], nullptr), HUDAQ_SIM_STAMP_OK)
                    << size[0] << "x" << size[1] << ", pattern " << pattern << ", frame " << sequence;
            }
}

TEST(PicturePixels, PatternsMoveAndSolidStaysWhileTheCaptionChanges)
{
    for (uint32_t pattern : Patterns) {
        SCOPED_TRACE(pattern);
        const std::vector<uint32_t> rows = differingRows(render(frame(pattern, 10)), render(frame(pattern, 11)));
        // Must stop the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(rows.empty());
        // Since back() is the lowest differing row, a value under 60 proves that nothing below the
        // caption changed, while 60 or more proves that at least one row there did.
        if (pattern == HUDAQ_SIM_PATTERN_SOLID)
            EXPECT_LT(rows.back(), CaptionRows) << "only the caption and stamp change";
        else
            EXPECT_GE(rows.back(), CaptionRows) << "the pattern moves below the caption";
    }
}

TEST(PicturePixels, DualPixelShowsInTheCaptionOnly)
{
    const std::vector<uint32_t> rows =
        differingRows(render(frame(HUDAQ_SIM_PATTERN_BARS, 3, 0)), render(frame(HUDAQ_SIM_PATTERN_BARS, 3, 1)));
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back(), CaptionRows);
}

TEST(PicturePixels, RenderingRefusesTooSmallBuffersAndInvalidFrames)
{
    HudaqSimFrameInfo info = frame(HUDAQ_SIM_PATTERN_BARS, 1);
    std::vector<uint32_t> pixels(size_t(W) * H);
    // The size is given in bytes: the picture needs 320 * 240 * 4 = 307200, and 307199 is refused.
    EXPECT_EQ(hudaqSimRenderFrame(&info, pixels.data(), pixels.size() * 4 - 1), -1);
    // The buffer is now larger than this picture needs, so the refusal can come only from the
    // width.
    info.width = 15;  // no room for the stamp
    EXPECT_EQ(hudaqSimRenderFrame(&info, pixels.data(), pixels.size() * 4), -1);
    // Starting again from a full-width frame leaves the pattern number as the reason for the
    // refusal.
    info = frame(7, 1);
    EXPECT_EQ(hudaqSimRenderFrame(&info, pixels.data(), pixels.size() * 4), -1);
}

TEST(FrameStamp, TellsGoodFramesFromDamagedOnes)
{
    const HudaqSimFrameInfo info = frame(HUDAQ_SIM_PATTERN_RAMP, 0x1234);
    const std::vector<uint32_t> good = render(info);
    const std::vector<uint32_t> next = render(frame(HUDAQ_SIM_PATTERN_RAMP, 0x1235));

    HudaqSimStamp stamp{};
    ASSERT_EQ(hudaqSimReadStamp(good.data(), W, H, &stamp), HUDAQ_SIM_STAMP_OK);
    EXPECT_EQ(stamp.frameId, 0x1234u);
    EXPECT_EQ(stamp.channel, 1u);
    EXPECT_EQ(stamp.width, W);
    EXPECT_EQ(stamp.height, H);
    // Sequence 0x1234 is 4660, which gives 155333331780 ns and, with the fraction cut off, 155333
    // ms in the stamp.
    EXPECT_EQ(stamp.timeMs, uint32_t(info.timeNs / 1000000));

    struct Case {
        const char *damage;
        // A plain function pointer is enough because the lambdas below capture nothing; the second
        // argument is the following frame, which the torn case copies from.
        void (*apply)(std::vector<uint32_t> &, const std::vector<uint32_t> &);
        HudaqSimStampCheck check;
    };
    // The verdict depends on where the damage lies. Changes from row 100 down leave the stamp
    // readable but break its sums, while changes in row 0 hit the stamp itself and make it count
    // as missing. Swapping two rows keeps the same set of words, so the sums must depend on
    // position. Clearing a fourth byte alters the picture only because that byte is never zero.
    const Case cases[] = {
        {"one byte changed", [](auto &p, auto &) { p[W * H / 2] ^= 0x100; }, HUDAQ_SIM_STAMP_CORRUPT},
        {"fourth byte dropped", [](auto &p, auto &) { p[W * 100 + 7] &= 0xFFFFFF; }, HUDAQ_SIM_STAMP_CORRUPT},
        {"two rows swapped",
         [](auto &p, auto &) { std::swap_ranges(p.begin() + W * 100, p.begin() + W * 101, p.begin() + W * 200); },
         HUDAQ_SIM_STAMP_CORRUPT},
        {"torn: lower half of the next frame",
         [](auto &p, auto &n) { std::copy(n.begin() + W * H / 2, n.end(), p.begin() + W * H / 2); },
         HUDAQ_SIM_STAMP_CORRUPT},
        {"no stamp", [](auto &p, auto &) { std::fill_n(p.begin(), W, 0u); }, HUDAQ_SIM_STAMP_MISSING},
        {"stamp field damaged", [](auto &p, auto &) { p[1] ^= 0x10000; }, HUDAQ_SIM_STAMP_MISSING},
    };
    for (const Case &c : cases) {
        // A fresh copy for every case keeps one kind of damage from adding to the next.
        std::vector<uint32_t> pixels = good;
        c.apply(pixels, next);
        EXPECT_EQ(hudaqSimReadStamp(pixels.data(), W, H, nullptr), c.check) << c.damage;
    }
    // Swapping the sides keeps the number of words at 76800, so the read stays inside the buffer
    // and only the stamped size disagrees.
    EXPECT_EQ(hudaqSimReadStamp(good.data(), H, W, nullptr), HUDAQ_SIM_STAMP_WRONG_SIZE);
}

TEST_F(Pictures, EachFrameIsRenderedOnceAndOnlyWhenTransferred)
{
    ASSERT_NO_FATAL_FAILURE(open("width=64,height=48"));
    startVideo();
    advanceFrames(30);
    EXPECT_EQ(counters().framesRendered, 0u) << "no transfer, no picture";
    const uint32_t id = readFrameId(*card);
    ASSERT_NE(transfer(id, 64 * 48 * 4), nullptr);
    ASSERT_NE(transfer(id, 64 * 48 * 4), nullptr);
    EXPECT_EQ(counters().framesRendered, 1u) << "the same frame twice";
    // Going back one frame and forward again adds one rendering, not two, so both pictures must be
    // kept at the same time.
    ASSERT_NE(transfer(id - 1, 64 * 48 * 4), nullptr);
    ASSERT_NE(transfer(id, 64 * 48 * 4), nullptr);
    EXPECT_EQ(counters().framesRendered, 2u) << "two frames taken in turns";
}

// The prbs pattern: behind the stamp and its extension, the PRBS-31 stream
// of the seed the extension names; every frame a seed of its own.
TEST(PicturePixels, PrbsPayloadFollowsTheSeedItsStampCarries)
{
    uint32_t previousSeed = 0;
    for (uint32_t sequence : {5u, 6u}) {
        const std::vector<uint32_t> pixels = render(frame(HUDAQ_SIM_PATTERN_PRBS, sequence));
        stamp::StampFields fields;
        ASSERT_EQ(stamp::readStamp(pixels.data(), W, H, &fields), stamp::StampCheck::Ok);
        ASSERT_TRUE(fields.extended);
        EXPECT_EQ(fields.flags, stamp::StampPrbsPayload);
        EXPECT_NE(fields.seed, previousSeed);
        previousSeed = fields.seed;
        const size_t words = size_t(W) * H - stamp::StampExtendedWords;
        EXPECT_EQ(stamp::prbsBitErrors(pixels.data() + stamp::StampExtendedWords, words, fields.seed), 0u);
    }
}

// The other patterns carry the dual-pixel state in the extension, and no seed.
TEST(PicturePixels, StampExtensionShowsDualPixel)
{
    for (uint32_t pattern : Patterns)
        for (uint32_t dual : {0u, 1u}) {
            stamp::StampFields fields;
            ASSERT_EQ(stamp::readStamp(render(frame(pattern, 3, dual)).data(), W, H, &fields),
                      stamp::StampCheck::Ok);
            EXPECT_TRUE(fields.extended);
            EXPECT_EQ(fields.flags, dual ? stamp::StampDualPixel : 0u) << "pattern " << pattern;
            EXPECT_EQ(fields.seed, 0u);
        }
}
