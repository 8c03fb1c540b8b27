// SPDX-License-Identifier: GPL-3.0-or-later
// The report's thumbnails of a recording: the first failed frames with
// pixels, each the frame's block means at a size that fits the side, and
// what the report says of a recording with none, unread or not written.

#include "CheckProcess.h"
#include "FailedFrameThumbnails.h"
#include "ImagingTestSupport.h"
#include "RunReportHtml.h"
#include "ThumbnailPixels.h"
#include "kits/recording/RecordingWriter.h"

#include <gtest/gtest.h>

namespace {

// Width comes first in the brace lists below: {161, 100} is 161 wide and 100 high.
struct Size {
    uint32_t width, height;
};

TEST(FailedFrameThumbnails, FitTheSideWithTheirAspectKept)
{
    struct Case {
        Size frame, thumbnail;
    };
    // Both sides shrink by the longer side's factor and round down, and a frame that already fits
    // is not enlarged. {161, 100} gives 100 * 160 / 161 = 99.4, so 99; {4000, 1} would give a
    // height of 0 and is held at 1.
    for (const Case c : {Case{{160, 160}, {160, 160}}, Case{{161, 100}, {160, 99}}, Case{{1920, 1080}, {160, 90}},
                         Case{{100, 400}, {40, 160}}, Case{{4000, 1}, {160, 1}}, Case{{64, 48}, {64, 48}}}) {
        Size got{};
        check::thumbnailSize(c.frame.width, c.frame.height, got.width, got.height);
        EXPECT_EQ(got.width, c.thumbnail.width) << c.frame.width << " x " << c.frame.height;
        EXPECT_EQ(got.height, c.thumbnail.height) << c.frame.width << " x " << c.frame.height;
    }
}

// A frame's words: each pixel's colours differ, and from frame to frame.
std::vector<uint32_t> frameWords(Size size, uint32_t seed)
{
    // Rows follow each other without padding, so pixel (x, y) is word y * width + x, and a 0 x 0
    // size gives an empty vector. The masks keep each colour within its own byte: x = 2, y = 1,
    // seed = 1 gives 0x5A101005.
    std::vector<uint32_t> words(std::size_t(size.width) * size.height);
    for (uint32_t y = 0; y < size.height; ++y)
        for (uint32_t x = 0; x < size.width; ++x)
            words[std::size_t(y) * size.width + x] = 0x5A000000u | ((x * 7 + y + seed) & 0xff) << 16 |
                                                     ((y * 13 + seed * 3) & 0xff) << 8 | ((x * x + y) & 0xff);
    return words;
}

TEST(FailedFrameThumbnails, AreTheFirstFailedFramesWithPixelsScaledToTheirBlocksMeans)
{
    ScratchDirectory dir;
    const std::string folder = (dir / "rec").string();
    struct Row {
        const char *result;
        Size size;
        bool pixels;
    };
    // Failed rows are mixed with verified ones and with rows that have no pixels, so choosing by
    // position alone or by result alone gives the wrong thumbnails. Rows 7 and 8 have failed and
    // have pixels, but come after the four that are expected.
    const Row rows[] = {
        {"verified", {200, 100}, true},           {"torn", {400, 100}, true},
        {"time_out", {0, 0}, false},              {"verified", {50, 50}, true},
        {"size_change", {100, 400}, true},        {"wrong_frame", {160, 120}, true},
        {"identifier_mismatch", {161, 10}, true}, {"torn", {30, 20}, true},
        {"not_stamped", {30, 20}, true},          {"repeat", {30, 20}, false},
    };
    recording::RecordingWriter writer;
    ASSERT_TRUE(writer.create(folder, {{"program", "test"}})) << writer.problem();
    // The frames are kept past the writing because the expected thumbnails are computed from them
    // further down.
    std::vector<std::vector<uint32_t>> frames;
    for (uint32_t i = 0; i < std::size(rows); ++i) {
        recording::RecordedRow row;
        // The index is offset from the row's place in the table, so a thumbnail that carried its
        // place in the list instead of the recorded index would fail the check below.
        row.index = i + 40;
        row.frameId = i + 7;
        row.hostNs = 1000000 * int64_t(i);
        row.result = rows[i].result;
        row.width = rows[i].size.width;
        row.height = rows[i].size.height;
        frames.push_back(frameWords(rows[i].size, i));
        // A null pointer records the row without pixels, even where it states a size, as the last
        // row does.
        ASSERT_TRUE(writer.add(row, rows[i].pixels ? frames.back().data() : nullptr)) << writer.problem();
    }
    // The recording is finished before it is read back from the same folder.
    ASSERT_TRUE(writer.finish({})) << writer.problem();

    const check::RecordingThumbnails got = check::failedFrameThumbnails(folder);
    EXPECT_TRUE(got.written);
    EXPECT_EQ(got.problem, "");
    // The six are rows 1, 4, 5, 6, 7 and 8. The count goes beyond the thumbnails made, and rows 2
    // and 9, stored without pixels, are not in it.
    EXPECT_EQ(got.failedRows, 6u);
    const struct {
        uint32_t row;
        Size size;
    } expected[] = {{1, {160, 40}}, {4, {40, 160}}, {5, {160, 120}}, {6, {160, 9}}};
    // Stops the test on a wrong count, since the loop indexes both lists by the same n.
    ASSERT_EQ(got.thumbnails.size(), std::size(expected));
    for (std::size_t n = 0; n < std::size(expected); ++n) {
        const check::FrameThumbnail &thumbnail = got.thumbnails[n];
        // Place in the rows table, which is also the place in frames and the seed of that frame's
        // words.
        const uint32_t i = expected[n].row;
        SCOPED_TRACE(rows[i].result);
        EXPECT_EQ(thumbnail.row.index, i + 40);
        EXPECT_EQ(thumbnail.row.result, rows[i].result);
        ASSERT_EQ(thumbnail.width, expected[n].size.width);
        ASSERT_EQ(thumbnail.height, expected[n].size.height);
        // Every pixel, from the frame as written.
        const auto means = makeRaster(thumbnail.width, thumbnail.height, [&](uint32_t x, uint32_t y) {
            return blockMean(frames[i].data(), rows[i].size.width, rows[i].size.height, thumbnail.width,
                             thumbnail.height, x, y);
        });
        const Bytes bmp = expectedBmp(*means);
        // Compared inside EXPECT_TRUE so that a mismatch does not print the bitmap's raw bytes.
        EXPECT_TRUE(thumbnail.bmp == std::string(bmp.begin(), bmp.end()));
    }
}

TEST(FailedFrameThumbnails, TheReportSaysWhatARecordingWithoutThemHolds)
{
    ScratchDirectory dir;
    // This folder is never created, so reading it gives a real problem text rather than one made
    // up here.
    const std::string unread = (dir / "none").string();
    struct Case {
        const char *name;
        check::RecordingThumbnails recording;
        std::string says;
    };
    // The unread case names the folder twice: once from the report's own sentence and once from
    // the problem text it quotes. The path goes into the expected text unescaped, while the quotes
    // around it are expected as &quot;.
    const Case cases[] = {
        {"not written", {"rec", false, 0, {}, {}}, "<p>No recording was written.</p>"},
        {"no failed row", {"rec", true, 0, {}, {}}, "<p>The recording &quot;rec&quot; holds no failed frame.</p>"},
        {"failed rows without pixels", {"rec", true, 3, {}, {}},
         "<p>The recording &quot;rec&quot; holds 3 failed frames, none shown.</p>"},
        {"unread", check::failedFrameThumbnails(unread),
         "<p>The recording &quot;" + unread + "&quot; could not be read back: &quot;" + unread +
             "&quot; holds no recording (no manifest.txt).</p>"},
    };
    for (const Case &c : cases) {
        const std::string html = check::runReportHtml("{}", c.recording);
        // The section's opening and closing tags are part of the search, so the sentence must be
        // all that follows the heading.
        EXPECT_NE(html.find("<section id=\"failed-frames\">\n<h2>First failed frames</h2>\n" + c.says + "\n</section>"),
                  std::string::npos)
            << c.name << "\n" << html;
        EXPECT_EQ(html.find("<img"), std::string::npos) << c.name;
    }
    // Without --record, no section.
    EXPECT_EQ(check::runReportHtml("{}").find("failed-frames"), std::string::npos);
}

}  // namespace
