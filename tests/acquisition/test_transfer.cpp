// SPDX-License-Identifier: GPL-3.0-or-later
// The DMA transfer of one frame on the simulated card: the pixels, the order
// of the accesses with the clean-up after every started transfer, the one
// second budget on a millisecond count that may wrap, and the failures that
// must touch nothing.

#include "AccessLog.h"
#include "CardClock.h"
#include "FrameTransfer.h"
#include "LogCapture.h"
#include "MillisecondClock.h"
#include "SimCardTest.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs transferFrame on the simulated card and judges it by the returned pixels and by the trail
// of register accesses. Each card test first calls openWithFrames, which lets frames come and
// installs a CardClock on the open card. An AccessLog made after that records the accesses of the
// transfer, and expectSequence holds them against a fixed start, a run of polls and a fixed
// clean-up. The budget cases repeat this with millisecond counts close to their wrap, while
// transferTimeLeft and millisecondClock are tested without a card.
class Transfer : public SimCardTest {
protected:
    void TearDown() override
    {
        // The clock was built on the card's handle, so it goes before the base class takes the
        // card down.
        clock.reset();
        SimCardTest::TearDown();
    }

    // Opens the card, starts video and lets n frames come; transfers then
    // wait on the card's clock, the budget counted from clockStart.
    void openWithFrames(const std::string &config, uint32_t frames, uint32_t clockStart = 0)
    {
        // An ASSERT inside open returns from open alone; this wrapper makes the helper stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(open(config));
        // Video is stopped again before the transfer, so the card time spent waiting brings no
        // further frames.
        if (frames) {
            startVideo();
            advanceFrames(frames);
            stopVideo();
        }
        ASSERT_EQ(hudaqSimSetAutoAdvance(h, 1), 0);
        // Installed last, so that the time in which the frames came does not count against
        // clockStart.
        clock.emplace(h, clockStart);
    }

    // Renders the frame a second time from the card's own record of it, giving expected pixels
    // that never went through the DMA.
    std::vector<uint32_t> rendered(uint32_t frameId) const
    {
        HudaqSimFrameInfo info{};
        EXPECT_EQ(hudaqSimFrameInfo(h, frameId, &info), 0);
        std::vector<uint32_t> pixels(size_t(info.width) * info.height);
        EXPECT_EQ(hudaqSimRenderFrame(&info, pixels.data(), pixels.size() * 4), 0);
        return pixels;
    }

    std::optional<CardClock> clock;
};

// The six accesses that must open every started transfer, in this order. The bus address is split
// into halves: 0x123456780 gives LO=23456780 and HI=1.
std::vector<std::string> startSequence(uint64_t bus)
{
    char lo[48], hi[48];
    std::snprintf(lo, sizeof lo, "W DMA_DESC_ADDR_LO=%X", uint32_t(bus));
    std::snprintf(hi, sizeof hi, "W DMA_DESC_ADDR_HI=%X", uint32_t(bus >> 32));
    return {lo, hi, "W DMA_SETUP=4", "W IRQ_SETUP=4", "W DMA_CONTROL=5", "R DMA_STATUS"};
}

// The same two writes are expected after a completed and after an abandoned transfer, the stop
// before the clearing of the status.
const std::vector<std::string> cleanUp{"W DMA_CONTROL=0", "W DMA_STATUS=FFFFFFFF"};

void expectSequence(const std::vector<std::string> &accesses, uint64_t bus, const std::string &lastDone)
{
    const std::vector<std::string> start = startSequence(bus);
    // Six start accesses, at least one poll and two clean-up writes make nine. With fewer, the
    // indexes below would leave the vector.
    ASSERT_GE(accesses.size(), start.size() + 3) << testing::PrintToString(accesses);
    EXPECT_EQ(std::vector(accesses.begin(), accesses.begin() + start.size()), start);
    // Only DMA_DONE is read while the transfer runs.
    for (size_t i = start.size(); i < accesses.size() - 2; ++i)
        EXPECT_EQ(accesses[i].rfind("R DMA_DONE=", 0), 0u) << accesses[i];
    // The last poll stands right before the clean-up: 1 if the transfer finished, 0 if it was
    // given up.
    EXPECT_EQ(accesses[accesses.size() - 3], lastDone);
    EXPECT_EQ(std::vector(accesses.end() - 2, accesses.end()), cleanUp);
}

}  // namespace

TEST_F(Transfer, PixelsOfTheAskedFrameLandBehindTheDescriptorAtTheBufferStart)
{
    ASSERT_NO_FATAL_FAILURE(openWithFrames("width=320,height=200,rate2=0", 3));
    // Read before the AccessLog exists, so that this access is not counted as part of the
    // transfer.
    const uint32_t frameId = readFrameId(*card);
    AccessLog accesses(*card);

    const void *pixels = transferFrame(h, 0, frameId, 320 * 200 * 4);

    // The descriptor's eight words take the first 32 bytes of the buffer, and the picture follows
    // them.
    ASSERT_EQ(pixels, static_cast<char *>(host) + 32);
    const std::vector<uint32_t> expected = rendered(frameId);
    EXPECT_EQ(std::memcmp(pixels, expected.data(), expected.size() * 4), 0);
    expectSequence(accesses.take(), bus, "R DMA_DONE=1");
    const HudaqSimDescriptorRecord d = lastDescriptor();
    EXPECT_EQ(d.busAddress, bus);
    const uint64_t dest = bus + 32;
    // Length is 320 x 200 x 4 = 256000 bytes; the destination is the bus address behind the
    // descriptor, again split into halves.
    const uint32_t words[8] = {DMA_DESCRIPTOR_TAG, 320 * 200 * 4, frameId, 0, uint32_t(dest), uint32_t(dest >> 32), 0, 0};
    EXPECT_EQ(std::memcmp(d.words, words, sizeof words), 0);
    EXPECT_EQ(d.outcome, HUDAQ_SIM_DMA_COMPLETED);
}

TEST_F(Transfer, CompletionBeforeTheFirstWaitStillGivesThePixelsAfterTheCleanUp)
{
    ASSERT_NO_FATAL_FAILURE(openWithFrames("width=64,height=48", 1));
    AccessLog accesses(*card);
    // The card completes right after the start command, before any wait.
    accesses.onAccess = [this](const std::string &access) {
        // This read is the last access of the start sequence, so the transfer is done before the
        // first poll.
        if (access == "R DMA_STATUS")
            hudaqSimAdvance(h, 5 * NsPerMs);
    };

    const void *pixels = transferFrame(h, 0, 1, 64 * 48 * 4);

    EXPECT_EQ(pixels, static_cast<char *>(host) + 32);
    const std::vector<std::string> seen = accesses.take();
    // DMA_DONE must still be read once, even though the card has already finished.
    expectSequence(seen, bus, "R DMA_DONE=1");
    EXPECT_EQ(hudaqSimReadStamp(pixels, 64, 48, nullptr), HUDAQ_SIM_STAMP_OK);
}

struct BudgetCase {
    const char *name;
    const char *config;
    uint32_t clockStart;  // the millisecond count at the start command
    bool completes;
    int64_t elapsedNs;  // card time from the start command to the return
};

// gtest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const BudgetCase &c, std::ostream *out) { *out << c.name; }

class TransferBudget : public Transfer, public testing::WithParamInterface<BudgetCase> {};

TEST_P(TransferBudget, EndsAfterOneSecondOfTheMillisecondCountWrappedOrNot)
{
    const BudgetCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openWithFrames(c.config, 1, c.clockStart));
    AccessLog accesses(*card);
    const int64_t start = hudaqSimNow(h);

    const void *pixels = transferFrame(h, 0, 1, 320 * 240 * 4);

    // Exact equality works because the wait runs on the card's clock, not on real time.
    EXPECT_EQ(hudaqSimNow(h) - start, c.elapsedNs);
    EXPECT_EQ(pixels != nullptr, c.completes);
    expectSequence(accesses.take(), bus, c.completes ? "R DMA_DONE=1" : "R DMA_DONE=0");
    // Read back through the card: the DMA stopped and its status cleared.
    EXPECT_EQ(stats(1, DMA_CONTROL).lastValue, DMA_CONTROL_STOP);
    EXPECT_EQ(stats(1, DMA_STATUS).lastValue, DMA_STATUS_CLEAR);
    // Reads 0 after a completed transfer too, once the clean-up has run.
    EXPECT_EQ(reg1(DMA_DONE), 0u);
    EXPECT_EQ(lastDescriptor().outcome, c.completes ? HUDAQ_SIM_DMA_COMPLETED : HUDAQ_SIM_DMA_ABORTED);
}

constexpr int64_t Second = 1000 * int64_t(NsPerMs);
// 320 x 240 x 4 bytes at 1 MB/s.
constexpr int64_t SlowCompletion = 307200 * int64_t(1000);

// The start counts place the wrap within the wait: 0xFFFFFED4 is 300 ms before it, 0xFFFFFFFF 1
// ms, 0xFFFFFC18 exactly the 1000 ms of the budget, 0xFFFFFE0C 500 ms. 0xFFFFFF9C wraps after 100
// ms, well ahead of the completion at 307.2 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferBudget,
    testing::Values(
        BudgetCase{"NeverCompleting", "width=320,height=240,fault=dmahang", 0, false, Second},
        BudgetCase{"NeverCompletingWrapDuringTheWait", "width=320,height=240,fault=dmahang", 0xFFFFFED4, false, Second},
        BudgetCase{"NeverCompletingWrapRightAfterTheStart", "width=320,height=240,fault=dmahang", 0xFFFFFFFF, false, Second},
        BudgetCase{"NeverCompletingWrapAtTheBudgetEnd", "width=320,height=240,fault=dmahang", 0xFFFFFC18, false, Second},
        BudgetCase{"TooLate", "width=320,height=240,fault=dmalate", 0xFFFFFE0C, false, Second},
        BudgetCase{"SlowCompletionAfterTheWrap", "width=320,height=240,bandwidth=1", 0xFFFFFF9C, true, SlowCompletion}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TransferTimeLeft, IsTheBudgetMinusTheElapsedCountModulo2To32)
{
    struct Case {
        uint32_t start, now;
        int32_t left;
    };
    // From 0xFFFFFF9C to 0x32 is 100 ms up to the wrap and 50 after it, leaving 850. The result is
    // signed, so an overrun turns negative instead of huge. A count 1000 before the start reads as
    // -1000 elapsed and leaves 2000.
    for (const Case c : {Case{0, 0, 1000}, Case{0, 999, 1}, Case{0, 1000, 0}, Case{0, 1001, -1},
                         Case{0xFFFFFF9C, 0xFFFFFF9C, 1000}, Case{0xFFFFFF9C, 0x32, 850},
                         Case{0xFFFFFF9C, 0x384, 0}, Case{0xFFFFFF9C, 0x385, -1},
                         Case{0xFFFFFFFF, 0x3E7, 0}, Case{1000, 0, 2000}})
        EXPECT_EQ(transferTimeLeft(c.start, c.now), c.left) << std::hex << c.start << " -> " << c.now;
}

TEST_F(Transfer, FailingDmaInfoGivesNullWithoutAnyWrite)
{
    ASSERT_NO_FATAL_FAILURE(openWithFrames("width=64,height=48", 1));
    // Set once the card is open and has its frame, so that it is the transfer that meets the
    // fault.
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_DMAINFO), 0);
    AccessLog accesses(*card);
    // Fills the descriptor's place with a pattern, so that a descriptor written there would show.
    std::memset(host, 0x5A, 32);

    EXPECT_EQ(transferFrame(h, 0, 1, 64 * 48 * 4), nullptr);

    EXPECT_TRUE(accesses.take().empty());
    HudaqSimDescriptorRecord records[1];
    EXPECT_EQ(hudaqSimDescriptors(h, records, 1), 0);
    EXPECT_EQ(static_cast<unsigned char *>(host)[0], 0x5A) << "no descriptor written";
}

TEST_F(Transfer, NoResourcesGivesNullLoggedWithoutTouchingTheCard)
{
    // Capturing starts before the card is opened, so the single line expected below also means
    // that opening and video logged nothing.
    LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(openWithFrames("width=64,height=48", 1));
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_NORESOURCES), 0);
    AccessLog accesses(*card);

    EXPECT_EQ(transferFrame(h, 0, 0x2A, 64 * 48 * 4), nullptr);

    EXPECT_TRUE(accesses.take().empty());
    const auto lines = capture.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Error);
    EXPECT_NE(lines[0].text.find("Frame 2A not fetched"), std::string::npos) << lines[0].text;
}

TEST(MillisecondClock, CountsMillisecondsOfTheSteadyClockUnlessReplaced)
{
    using namespace std::chrono;
    const auto ms = [] { return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()); };
    const uint32_t before = ms();
    const uint32_t count = millisecondClock();
    const uint32_t after = ms();
    // Unsigned differences from before, so the comparison also holds if the 32-bit count wraps in
    // between.
    EXPECT_LE(count - before, after - before);

    setMillisecondSource([] { return uint32_t(0xFFFFFFF0); });
    EXPECT_EQ(millisecondClock(), 0xFFFFFFF0u);
    // Null brings back the steady clock; otherwise the fixed count would stay in place for later
    // tests of the program.
    setMillisecondSource(nullptr);
    EXPECT_LE(millisecondClock() - before, ms() - before);
}
