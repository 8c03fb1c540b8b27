// SPDX-License-Identifier: GPL-3.0-or-later
// One frame poll on the simulated card: new, repeated and wrong identifiers
// with their log lines, the picture fitted before the identifier test and
// kept while the size stays, the copy of the card's pixels, and frames that
// cannot be fetched.

#include "CardClock.h"
#include "FramePoll.h"
#include "ImagePictures.h"
#include "LogCapture.h"
#include "SimCardTest.h"

#include <QImage>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Line = LogCapture::Line;

// Each test opens a simulated card from a configuration string, moves its time forward by whole
// frames, polls, and compares the returned PolledFrame, the log lines, the count of started
// transfers and the pixels in the picture. The last identifier, the frame count and the pictures
// live in the fixture and go into each poll, so a poll builds on the one before it. openRunning
// has to come first, and lines() empties the capture, so calling it also keeps the lines of one
// poll apart from the next. Fault flags set in mid run affect the frames and calls that follow.
class FramePollTest : public SimCardTest {
protected:
    void TearDown() override
    {
        // The clock was built on the card's handle, so it goes before the base class takes the
        // card down.
        clock.reset();
        SimCardTest::TearDown();
    }

    // The card running video, transfers waiting on its clock.
    void openRunning(const std::string &config)
    {
        // A failed assertion inside open() returns only from open(); the wrapper makes this helper
        // return as well.
        ASSERT_NO_FATAL_FAILURE(open(config));
        startVideo();
        // With auto advance a wait moves the card's time itself. Without it a poll waiting for its
        // transfer would need someone else to move the clock.
        ASSERT_EQ(hudaqSimSetAutoAdvance(h, 1), 0);
        clock.emplace(h, 0);
    }

    // lastFrameId is updated by the poll, which is how the next call recognises a repeat.
    PolledFrame poll() { return pollFrame(h, lastFrameId, frameCount, &pictures); }

    // The log lines since the last call, without their prefix.
    std::vector<Line> lines() { return capture.takeTexts(); }

    // The picture shows the card's pixels of that frame (the fourth byte of
    // a pixel carries no colour).
    void expectPictureOf(uint32_t frameId) const
    {
        HudaqSimFrameInfo info{};
        ASSERT_EQ(hudaqSimFrameInfo(h, frameId, &info), 0);
        // The size is settled first because the loops below index the expected pixels with the
        // picture's own width and height.
        ASSERT_EQ(image->size(), QSize(int(info.width), int(info.height)));
        std::vector<uint32_t> expected(size_t(info.width) * info.height);
        ASSERT_EQ(hudaqSimRenderFrame(&info, expected.data(), expected.size() * 4), 0);
        for (int y = 0; y < image->height(); ++y) {
            // constScanLine reads without detaching the picture, so checking it does not make a
            // copy.
            const auto *line = reinterpret_cast<const uint32_t *>(image->constScanLine(y));
            for (int x = 0; x < image->width(); ++x)
                ASSERT_EQ(line[x] & 0xFFFFFF, expected[size_t(y) * info.width + x] & 0xFFFFFF)
                    << "frame " << frameId << " pixel " << x << "," << y;
        }
    }

    // Changes when a picture is created, not when it is written.
    static qint64 serial(const QImage &picture) { return picture.cacheKey() >> 32; }

    LogCapture capture;
    std::optional<CardClock> clock;
    // All ones stands for "nothing seen yet". A card that really reports 0xFFFFFFFF at that moment
    // is therefore taken for a repeat.
    uint32_t lastFrameId = UINT32_MAX;
    uint32_t frameCount = 0;
    ImagePictures pictures;
    // An alias of the owner inside pictures, so it shows whichever picture the last poll left
    // there. pictures must be declared above it. 512x400 differs from every frame size used here,
    // which makes an untouched picture recognisable.
    std::unique_ptr<QImage> &image = pictures.image = std::make_unique<QImage>(512, 400, QImage::Format_RGB32);
};

}  // namespace

TEST_F(FramePollTest, EachNewIdentifierLoadsOnceIntoThePicture)
{
    ASSERT_NO_FATAL_FAILURE(openRunning("width=320,height=200,rate2=0"));
    advanceFrames(1);

    PolledFrame frame = poll();
    EXPECT_TRUE(frame.toStore);
    // The pixels start behind the 32-byte descriptor at the head of the DMA buffer.
    EXPECT_EQ(frame.pixels, static_cast<char *>(host) + 32);
    EXPECT_EQ(frame.size.width, 320u);
    EXPECT_EQ(frame.size.height, 200u);
    EXPECT_EQ(lastFrameId, 1u);
    ASSERT_NO_FATAL_FAILURE(expectPictureOf(1));
    EXPECT_EQ(lines(), (std::vector<Line>{{Debug, "Loading frame #0, 320x200."}}));

    // The card's time has not moved, so identifier 1 is read a second time.
    frame = poll();
    EXPECT_FALSE(frame.toStore);
    EXPECT_EQ(frame.pixels, nullptr);
    EXPECT_EQ(lines(), (std::vector<Line>{{Info, "No new frame ready 1."}}));

    advanceFrames(1);
    // The frame count only numbers the log line: the identifier is 2 here, the line says #7.
    frameCount = 7;
    frame = poll();
    EXPECT_TRUE(frame.toStore);
    ASSERT_NO_FATAL_FAILURE(expectPictureOf(2));
    EXPECT_EQ(lines(), (std::vector<Line>{{Debug, "Loading frame #7, 320x200."}}));
    // Three polls but two transfers: the repeat did not start one.
    EXPECT_EQ(counters().dmaStarted, 2u);
}

// 0xFFFFFFFF equals the starting lastFrameId and also lies in the wrong range from 0xFFFF0000 up.
// The test for a repeat comes first, so the line is Info and not Error.
TEST_F(FramePollTest, AllOnesRightAfterAStartIsNoNewFrameNotAWrongOne)
{
    // Frame 0xFFFF of the wrong-identifier fault carries 0xFFFFFFFF.
    ASSERT_NO_FATAL_FAILURE(openRunning("width=16,height=1,rate1=1000,rate2=0,fault=wrongid"));
    advanceFrames(0xFFFF);
    ASSERT_EQ(readFrameId(*card), 0xFFFFFFFFu);
    capture.take();

    const PolledFrame frame = poll();

    EXPECT_FALSE(frame.toStore);
    EXPECT_EQ(lines(), (std::vector<Line>{{Info, "No new frame ready FFFFFFFF."}}));
    EXPECT_EQ(counters().dmaStarted, 0u);
}

TEST_F(FramePollTest, WrongIdentifierIsLoggedOnceThenReportedAsNoNewFrame)
{
    ASSERT_NO_FATAL_FAILURE(openRunning("width=64,height=48,rate2=0"));
    advanceFrames(1);
    poll();
    lines();
    // From here the card puts 0xFFFF in the upper half of the identifier: frame 2 reads as
    // 0xFFFF0002.
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_WRONGID), 0);
    advanceFrames(1);

    PolledFrame frame = poll();
    EXPECT_FALSE(frame.toStore);
    EXPECT_EQ(lastFrameId, 0xFFFF0002u) << "remembered before the test";
    EXPECT_EQ(lines(), (std::vector<Line>{{Error, "Wrong frame FFFF0002."}}));

    frame = poll();
    EXPECT_FALSE(frame.toStore);
    EXPECT_EQ(lines(), (std::vector<Line>{{Info, "No new frame ready FFFF0002."}}));
    EXPECT_EQ(counters().dmaStarted, 1u);
    // The wrong identifier ended the poll before any transfer, so frame 1 is still in the picture.
    ASSERT_NO_FATAL_FAILURE(expectPictureOf(1));
}

TEST_F(FramePollTest, SizeChangeRecreatesThePictureEvenWithoutANewFrame)
{
    // Every other frame is half the size; the identifier stays where it is.
    ASSERT_NO_FATAL_FAILURE(openRunning("width=320,height=200,rate2=0,resizeevery=1,fault=stuckid+resize"));
    // No frame has been advanced, yet identifier 0 differs from the initial all ones and counts as
    // new.
    PolledFrame frame = poll();
    ASSERT_TRUE(frame.toStore);
    ASSERT_NO_FATAL_FAILURE(expectPictureOf(0));
    lines();

    advanceFrames(1);
    frame = poll();

    EXPECT_FALSE(frame.toStore);
    EXPECT_EQ(frame.pixels, nullptr);
    // Half of 320x200. The size is fitted before the identifier is looked at, so the repeat does
    // not prevent it.
    EXPECT_EQ(image->size(), QSize(160, 100));
    EXPECT_EQ(lines(), (std::vector<Line>{{Info, "No new frame ready 0."}}));
}

TEST_F(FramePollTest, PicturesOfANonSquareFrameAreKeptAndAlternate)
{
    ASSERT_NO_FATAL_FAILURE(openRunning("width=320,height=200,rate2=0"));
    std::vector<qint64> serials;
    // Four frames are the fewest that show both pictures being used again: A, B, A, B.
    for (uint32_t id = 1; id <= 4; ++id) {
        advanceFrames(1);
        ASSERT_NE(poll().pixels, nullptr);
        ASSERT_NO_FATAL_FAILURE(expectPictureOf(id));
        serials.push_back(serial(*image));
    }
    // Two pictures made once, written in turn: never the one just shown.
    EXPECT_NE(serials[0], serials[1]);
    EXPECT_EQ(serials[2], serials[0]);
    EXPECT_EQ(serials[3], serials[1]);
}

TEST_F(FramePollTest, FailedTransferKeepsThePictureButIsStillToBeStored)
{
    ASSERT_NO_FATAL_FAILURE(openRunning("width=64,height=48,rate2=0"));
    advanceFrames(1);
    ASSERT_NE(poll().pixels, nullptr);
    // A deep copy, so that a later write into the picture could not change what it is compared
    // with.
    const QImage before = image->copy();
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_DMAHANG), 0);
    advanceFrames(1);
    lines();

    const PolledFrame frame = poll();

    // toStore says that the identifier was new, pixels whether the data arrived. A caller has to
    // look at both.
    EXPECT_TRUE(frame.toStore);
    EXPECT_EQ(frame.pixels, nullptr);
    EXPECT_EQ(*image, before);
    EXPECT_EQ(lines(), (std::vector<Line>{{Debug, "Loading frame #0, 64x48."}}));
}

TEST_F(FramePollTest, FrameBeyondTheDmaBufferIsRefusedOnceWithItsSize)
{
    // 64 pixels wide: 4096 lines are the fewest that do not fit behind the
    // descriptor in 1 MiB.
    ASSERT_NO_FATAL_FAILURE(openRunning("width=64,height=48,buffer=1,rate2=0,fault=oversize"));
    // 64 * 4096 * 4 is 1048576 bytes, the whole buffer, but only 1048544 remain behind the
    // descriptor.
    const qint64 picture = serial(*image);

    PolledFrame frame = poll();

    EXPECT_TRUE(frame.toStore);
    EXPECT_EQ(frame.pixels, nullptr);
    EXPECT_EQ(frame.size.height, 4096u);
    EXPECT_EQ(serial(*image), picture) << "no picture made for it";
    EXPECT_EQ(lines(), (std::vector<Line>{{Error, "Frame 0 of 64x4096 pixels not fetched: its 1048576 bytes do "
                                                  "not fit in the DMA buffer of 1048576 bytes."}}));
    HudaqSimDescriptorRecord records[1];
    EXPECT_EQ(hudaqSimDescriptors(h, records, 1), 0) << "no transfer started";

    // The refused identifier was remembered, so the error line is not repeated at every poll.
    frame = poll();
    EXPECT_FALSE(frame.toStore);
    EXPECT_EQ(lines(), (std::vector<Line>{{Info, "No new frame ready 0."}}));
}

TEST_F(FramePollTest, NoResourcesEndsThePollSilently)
{
    ASSERT_NO_FATAL_FAILURE(openRunning("width=64,height=48,rate2=0"));
    advanceFrames(1);
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_NORESOURCES), 0);

    const PolledFrame frame = poll();

    EXPECT_FALSE(frame.toStore);
    // Left as it was, so a later poll can still take the waiting frame as new.
    EXPECT_EQ(lastFrameId, UINT32_MAX);
    EXPECT_EQ(image->size(), QSize(512, 400));
    EXPECT_TRUE(lines().empty());
}

// A frame needs width * height * 4 bytes. The result is that number when it fits in 32 bits and in
// the buffer less 32 bytes, otherwise nullopt.
TEST(FetchableBytes, FitIn32BitsAndBehindTheDescriptorInTheBuffer)
{
    struct Case {
        uint32_t width, height;
        // nullopt is a buffer of unknown size; only the 32-bit limit applies then.
        std::optional<uint32_t> buffer;
        std::optional<uint32_t> bytes;
    };
    // In 1 MiB, 1048544 bytes are usable: 8x32767 takes exactly that, 1x262137 needs 1048548. The
    // 16-byte buffer is smaller than the descriptor, so subtracting 32 from it without a check
    // would wrap. In the last row 4294901760 bytes pass the 32-bit limit but exceed the 4293918720
    // of the buffer.
    const Case cases[] = {
        {640, 480, 64u << 20, 640 * 480 * 4},
        {64, 4095, 1u << 20, 64 * 4095 * 4},                // 1048320 of 1048544
        {8, 32767, 1u << 20, 8 * 32767 * 4},                // exactly what fits: 1048544
        {1, 262137, 1u << 20, std::nullopt},                // one pixel more
        {1, 1, 32, std::nullopt},                           // no room behind the descriptor
        {0, 0, 16, 0u},                                     // nothing to fetch fits anywhere
        {65535, 16384, std::nullopt, 65535u * 16384 * 4},   // 4294901760, in 32 bits
        {32768, 32768, std::nullopt, std::nullopt},         // 2^32
        {65535, 65535, std::nullopt, std::nullopt},
        {65535, 16384, 4095u << 20, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fetchableBytes({c.width, c.height}, c.buffer), c.bytes)
            << c.width << "x" << c.height << " in " << (c.buffer ? std::to_string(*c.buffer) : "unknown");
}
