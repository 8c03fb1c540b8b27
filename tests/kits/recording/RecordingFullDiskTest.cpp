// SPDX-License-Identifier: GPL-3.0-or-later
// A recording on a disk that fills up: whole frames only, each with its
// row, and the failure named.

#include "RecordingCases.h"
#include "SmallFileSystem.h"
#include "kits/recording/RecordingReader.h"
#include "kits/recording/RecordingWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace recording;

// Adds computed frames to a recording on a small mounted disk until the writer fails, then reads
// back what is left and compares it with the same computed frames. A frame takes 60 * 50 * 4 =
// 12000 bytes, so 98304 bytes hold at most 8 of them.
constexpr std::size_t DiskBytes = 96 * 1024;
// Frames of 12 000 bytes: the disk fills in the middle of one.
constexpr uint32_t Width = 60, Height = 50;

TEST(RecordingFullDisk, AFullDiskLeavesWholeFramesEachWithItsRowAndNamesTheFailure)
{
    SmallFileSystem disk(DiskBytes);
    SKIP_UNLESS_MOUNTED(disk);
    // Declared after the disk and so destroyed before it: the folder is removed while the file
    // system is still there.
    RecordingFolder scratch(disk.path());
    RecordingWriter writer;
    ASSERT_TRUE(writer.create(scratch.recording().string(), {{"seconds", "10"}})) << writer.problem();
    uint64_t added = 0;
    // The limit of 100 frames, 1200000 bytes, only ends the loop should the disk never fill.
    while (added < 100) {
        const auto pixels = casePixels(added, Width, Height);
        if (!writer.add(caseRow(added, Width, Height, true), pixels.data()))
            break;
        ++added;
    }
    ASSERT_LT(added, 100u) << "the disk never filled";
    ASSERT_GT(added, 1u);
    EXPECT_FALSE(writer.finish({{"complete", "no"}}));
    EXPECT_NE(writer.problem().find("No space left on device"), std::string::npos) << writer.problem();
    EXPECT_EQ(writer.frames(), added);

    RecordingReader reader;
    ASSERT_TRUE(reader.open(scratch.recording().string())) << reader.problem();
    ASSERT_EQ(reader.rows().size(), added);
    // An exact size proves that no part of the failed frame is left behind.
    EXPECT_EQ(std::filesystem::file_size(scratch.recording() / FramesFile), added * Width * Height * BytesPerWord);
    for (uint64_t n = 0; n < added; ++n) {
        std::vector<uint32_t> pixels(reader.rows()[n].words());
        ASSERT_TRUE(reader.pixels(reader.rows()[n], pixels.data())) << reader.problem();
        EXPECT_EQ(pixels, casePixels(n, Width, Height)) << "frame " << n;
    }
}

}  // namespace
