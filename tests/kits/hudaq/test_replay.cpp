// SPDX-License-Identifier: GPL-3.0-or-later
// Replay (HUDAQ_SIM=replay=DIR): channel 1 plays a recording back frame by
// frame, at the recorded times after the start of video, with the recorded
// identifiers, formats and pixels, and the fault of a poll that failed
// without pixels; the recorded card's faults are not played again.

#include "SimCardTest.h"
#include "kits/recording/RecordingWriter.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

class Replay : public SimCardTest {
protected:
    void closeCard()
    {
        lib.closeDevice(h);
        h = 0;
    }
};
using recording::RecordedRow;

constexpr uint32_t Width = 64, Height = 48;
constexpr uint32_t SmallWidth = 32, SmallHeight = 24;

struct Poll {
    uint32_t frameId;
    int64_t hostMs;
    const char *result;
    uint32_t width, height;
    bool pixels;
};
// A fetched frame, a repeat, a transfer that timed out, a torn frame of
// another size: every figure its own.
const Poll Polls[] = {
    {5, 10, "verified", Width, Height, true},
    {5, 43, "repeat", Width, Height, false},
    {7, 81, "time_out", Width, Height, false},
    {8, 126, "torn", SmallWidth, SmallHeight, true},
};
// The first frame comes one recorded interval after the start.
constexpr int64_t LeadMs = 43 - 10;

std::vector<uint32_t> pixelsOf(std::size_t k, const Poll &p)
{
    std::vector<uint32_t> words(std::size_t(p.width) * p.height);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = uint32_t(0xA5000000u | (k << 20) | i);
    return words;
}

class RecordingOnDisk {
public:
    explicit RecordingOnDisk(const std::string &hudaqSim)
        : folder_(std::filesystem::temp_directory_path() / ("quorvel-replay-" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(folder_);
        recording::RecordingWriter writer;
        EXPECT_TRUE(writer.create(folder_.string(), {{"hudaq_sim", hudaqSim}})) << writer.problem();
        for (std::size_t k = 0; k < std::size(Polls); ++k) {
            const Poll &p = Polls[k];
            RecordedRow row;
            row.index = k;
            row.frameId = p.frameId;
            row.hostNs = p.hostMs * int64_t(NsPerMs);
            row.result = p.result;
            row.width = p.width;
            row.height = p.height;
            const auto words = pixelsOf(k, p);
            EXPECT_TRUE(writer.add(row, p.pixels ? words.data() : nullptr)) << writer.problem();
        }
        EXPECT_TRUE(writer.finish({}));
    }
    // The card must be closed first: its replay holds the files open, which
    // Windows does not let go.
    ~RecordingOnDisk()
    {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        EXPECT_FALSE(error) << error.message();
    }
    std::string folder() const { return folder_.string(); }

private:
    std::filesystem::path folder_;
};

}  // namespace

TEST_F(Replay, RecordedPollsComeBackAtTheirTimesWithTheirIdentifiersFormatsPixelsAndFaults)
{
    const RecordingOnDisk recorded("width=64,height=48,rate2=0,fault=lostirq,buffer=2");
    ASSERT_NO_FATAL_FAILURE(open("replay=" + recorded.folder()));
    EXPECT_EQ(hudaqSimFaults(h), 0) << "the recorded card's faults are in its recording already";
    EXPECT_EQ(bufferSize, 2u << 20) << "the recorded card's settings";
    startVideo();
    const int64_t start = nowMs();

    advanceFrames(1);
    EXPECT_EQ(nowMs() - start, LeadMs);
    EXPECT_EQ(readFrameId(*card), 5u);
    EXPECT_EQ(reg0(FRAME_FORMAT), Width << 16 | Height);
    const uint32_t *pixels = transfer(5, Width * Height * 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(std::equal(pixels, pixels + Width * Height, pixelsOf(0, Polls[0]).begin()));

    advanceFrames(1);
    EXPECT_EQ(nowMs() - start, LeadMs + 43 - 10);
    EXPECT_EQ(readFrameId(*card), 5u) << "a repeat leaves the identifier";

    advanceFrames(1);
    EXPECT_EQ(readFrameId(*card), 7u);
    EXPECT_EQ(hudaqSimFaults(h), int64_t(HUDAQ_SIM_FAULT_DMAHANG));
    EXPECT_EQ(transfer(7, Width * Height * 4, 20), nullptr) << "the recorded time-out";

    advanceFrames(1);
    EXPECT_EQ(nowMs() - start, LeadMs + 126 - 10);
    EXPECT_EQ(hudaqSimFaults(h), 0);
    EXPECT_EQ(reg0(FRAME_FORMAT), SmallWidth << 16 | SmallHeight);
    pixels = transfer(8, SmallWidth * SmallHeight * 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(std::equal(pixels, pixels + SmallWidth * SmallHeight, pixelsOf(3, Polls[3]).begin()));

    EXPECT_EQ(hudaqSimAdvanceFrames(h, 1, 1), -3) << "no frame after the last";
    EXPECT_EQ(counters().frames1, std::size(Polls));
    closeCard();
}

TEST_F(Replay, KeysGivenBesideReplayOverrideTheRecordedOnes)
{
    const RecordingOnDisk recorded("width=64,height=48,rate2=0,buffer=2");
    ASSERT_NO_FATAL_FAILURE(open("replay=" + recorded.folder() + ",buffer=3,fault=lostirq+dmahang"));
    constexpr int64_t Given = HUDAQ_SIM_FAULT_LOSTIRQ | HUDAQ_SIM_FAULT_DMAHANG;
    EXPECT_EQ(hudaqSimFaults(h), Given);
    EXPECT_EQ(bufferSize, 3u << 20);
    // A fault given stays through frames recorded without it.
    startVideo();
    advanceFrames(1);
    EXPECT_EQ(hudaqSimFaults(h), Given);
    closeCard();
}

TEST_F(Replay, AFolderWithoutARecordingGivesOneLineAndNoCard)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "quorvel-no-recording-here").string();
    setenv("HUDAQ_SIM", ("replay=" + folder).c_str(), 1);
    testing::internal::CaptureStderr();
    h = lib.openDevice("", 1, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(err, "hudaq_sim: HUDAQ_SIM: replay: \"" + folder + "\" holds no recording (no manifest.txt)\n");
}
