// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics' parts on their own: frame verification against the card's
// stamp, the log-spaced histogram, late intervals held against the median
// of the last second, and the CSV's columns.

#include "ChannelStatistics.h"
#include "FrameVerification.h"
#include "LogHistogram.h"
#include "RunReport.h"
#include "StatisticsCsv.h"
#include "hudaq_sim_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks frame verification, the histogram, interrupt statistics and the CSV writer one at a time,
// without the acquisition running. Frames come from the simulator's renderer, so each verification
// test starts from pixels whose stamp matches, damages a few words and expects a particular
// verdict. The histogram is compared with quantiles taken from the sorted values.
// ChannelStatistics is fed invented interrupt times in nanoseconds, so no test waits on a clock.
// The CSV test splits the header and the row on commas and looks values up by column name.
constexpr uint32_t W = 64;
constexpr uint32_t H = 48;
constexpr uint32_t Id = 0x1234;

// Renders one frame through the simulator, stamped with Id and the given channel. The renderer
// takes the buffer size in bytes, hence four times the pixel count. A refusal is recorded as a
// test failure, but the zeroed pixels are still returned.
std::vector<uint32_t> cardFrame(uint32_t channel = 1, uint32_t width = W, uint32_t height = H)
{
    HudaqSimFrameInfo info{};
    info.frameId = Id;
    info.sequence = 7;
    info.channel = channel;
    info.width = width;
    info.height = height;
    std::vector<uint32_t> pixels(size_t(width) * height);
    EXPECT_EQ(hudaqSimRenderFrame(&info, pixels.data(), pixels.size() * 4), 0);
    return pixels;
}

// One damaged frame and its expected verdict. The channel goes into the stamp when the frame is
// rendered, while polledId is handed to verifyFrame, so either can disagree with the other side
// without touching a pixel.
struct VerifyCase {
    const char *name;
    std::function<void(std::vector<uint32_t> &)> change;
    uint32_t channel;
    uint32_t polledId;
    FrameCheck check;
};


}  // namespace

TEST(FrameVerification, TellsEveryKindOfFrameApart)
{
    const auto none = [](std::vector<uint32_t> &) {};
    const VerifyCase cases[] = {
        {"as the card wrote it", none, 1, Id, FrameCheck::Verified},
        {"one pixel changed", [](auto &p) { p[W * 40 + 3] ^= 1; }, 1, Id, FrameCheck::Torn},
        {"last pixel changed", [](auto &p) { p.back() ^= 0x100; }, 1, Id, FrameCheck::Torn},
        {"two rows swapped", [](auto &p) { std::swap_ranges(p.begin() + W * 20, p.begin() + W * 21, p.begin() + W * 30); },
         1, Id, FrameCheck::Torn},
        {"no stamp", [](auto &p) { std::fill_n(p.begin(), W, 0u); }, 1, Id, FrameCheck::NotStamped},
        {"another channel", none, 2, Id, FrameCheck::WrongChannel},
        {"another identifier polled", none, 1, Id + 1, FrameCheck::IdentifierMismatch},
    };
    for (const VerifyCase &c : cases) {
        // Rendered anew for each case, because change edits the pixels in place.
        std::vector<uint32_t> pixels = cardFrame(c.channel);
        c.change(pixels);
        EXPECT_EQ(verifyFrame(pixels.data(), W, H, c.polledId).check, c.check) << c.name;
    }
    // A stamp of another size: read as a frame one line shorter.
    const std::vector<uint32_t> pixels = cardFrame();
    // The buffer still holds all 48 rows, so claiming 47 stays inside it. The size in the stamp no
    // longer agrees, and that counts as Torn, not as NotStamped.
    EXPECT_EQ(verifyFrame(pixels.data(), W, H - 1, Id).check, FrameCheck::Torn);
}

// A frame of 2^20 pixels or more is summed in parts on several cores; one
// row less is summed on one. A change in any part, or rows swapped between
// parts, is found either way.
TEST(FrameVerification, WideFramesSummedInPartsGiveTheSameResult)
{
    constexpr uint32_t Wide = 2048;
    // 2048 x 511 is 1046528 pixels, just under 2^20; 2048 x 512 is exactly 2^20; 769 rows are an
    // odd number that does not divide evenly into two or four parts.
    for (const uint32_t height : {511u, 512u, 769u}) {
        SCOPED_TRACE(height);
        const size_t words = size_t(Wide) * height;
        const struct {
            const char *name;
            std::function<void(std::vector<uint32_t> &)> change;
            FrameCheck check;
        } cases[] = {
            {"as the card wrote it", [](auto &) {}, FrameCheck::Verified},
            {"first word after the stamp", [](auto &p) { p[stamp::StampWords] ^= 4; }, FrameCheck::Torn},
            {"a word of the second quarter", [&](auto &p) { p[words / 4 + 17] += 1; }, FrameCheck::Torn},
            {"a word of the last quarter", [&](auto &p) { p[words * 3 / 4 + 3] -= 1; }, FrameCheck::Torn},
            {"last word", [](auto &p) { p.back() ^= 0x10000; }, FrameCheck::Torn},
            {"two different words of the first and last parts swapped (the same sum)",
             [&](auto &p) {
                 // Starts at the second row, so the stamp at the front of the first row stays
                 // intact. The scan has no end check: it relies on the picture holding some word
                 // that differs from the last one. Swapping equal words would change nothing and
                 // the frame would rightly verify.
                 size_t i = Wide;
                 while (p[i] == p.back())
                     ++i;
                 std::swap(p[i], p.back());
             },
             FrameCheck::Torn},
        };
        // Rendered once per height and copied for each case, so damage from one case does not
        // reach the next.
        const std::vector<uint32_t> good = cardFrame(1, Wide, height);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<uint32_t> pixels = good;
            c.change(pixels);
            const VerifiedFrame verified = verifyFrame(pixels.data(), Wide, height, Id);
            EXPECT_EQ(verified.check, c.check);
            // The fields must be readable from a torn frame too. Every change above lands at or
            // after StampWords, so the stamp itself is whole.
            EXPECT_EQ(verified.fields.frameId, Id);
            EXPECT_EQ(verified.fields.height, height);
        }
    }
}

// Drives StampReader in its required order: begin with the frame's first words and size, then each
// row from the top, then finish for the verdict. The damaged word opens row 47, the last one, so a
// reader that left out the final row would report no corruption.
TEST(FrameVerification, RowByRowAsCopiedGivesTheWholeFramesResult)
{
    std::vector<uint32_t> pixels = cardFrame();
    pixels[W * 47] += 1;
    stamp::StampReader reader;
    reader.begin(pixels.data(), W, H);
    for (uint32_t y = 0; y < H; ++y)
        reader.row(y, pixels.data() + y * W);
    EXPECT_EQ(reader.finish(), stamp::StampCheck::Corrupt);
    EXPECT_EQ(reader.fields().frameId, Id);
}

// Runs copyRow in place of row and expects the same three verdicts. The copy must equal the source
// even when the frame is torn or has no stamp, so a bad frame is still delivered word for word.
TEST(FrameVerification, CopyingRowsCopiesThemExactlyAndChecksAsReadingThem)
{
    std::vector<uint32_t> stamped = cardFrame();
    std::vector<uint32_t> torn = stamped;
    torn[W * 47 + 5] += 1;
    std::vector<uint32_t> unstamped(W * H, 0x00ABCDEF);
    const std::pair<std::vector<uint32_t> *, stamp::StampCheck> cases[] = {
        {&stamped, stamp::StampCheck::Ok},
        {&torn, stamp::StampCheck::Corrupt},
        {&unstamped, stamp::StampCheck::Missing},
    };
    for (const auto &[pixels, check] : cases) {
        std::vector<uint32_t> copy(pixels->size());
        stamp::StampReader reader;
        reader.begin(pixels->data(), W, H);
        for (uint32_t y = 0; y < H; ++y)
            reader.copyRow(y, copy.data() + y * W, pixels->data() + y * W);
        EXPECT_EQ(reader.finish(), check);
        EXPECT_EQ(copy, *pixels);
    }
}

// The sums are vector code over lanes of words with a scalar tail; held
// against their definition at every tail length and with words whose sums
// wrap.
TEST(FrameVerification, RowSumsMatchTheirDefinitionAtEveryWidth)
{
    std::vector<uint32_t> row(2000);
    // The cast keeps the low 32 bits, which spreads the values over the whole word range, so sums
    // overflow after a few words.
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint32_t(0x9E3779B9u * (i + 1));
    std::vector<uint32_t> widths;
    // Forty consecutive widths leave every possible remainder for any lane count up to 40. The
    // first, together with from equal to StampWords, is an empty range whose sums must be zero.
    for (uint32_t w = stamp::StampWords; w < stamp::StampWords + 40; ++w)
        widths.push_back(w);
    widths.push_back(1920);
    widths.push_back(1999);
    for (const uint32_t width : widths) {
        for (const uint32_t from : {0u, stamp::StampWords}) {
            stamp::StampSums expected;
            for (uint32_t x = from; x < width; ++x) {
                expected.sum += row[x];
                // The weight counts from the start of the row, not from the first word summed:
                // starting at StampWords, the first weight is StampWords + 1. The product wraps at
                // 32 bits.
                expected.weighted += (x + 1) * row[x];
            }
            const stamp::StampSums sums = stamp::rowSums(row.data(), from, width);
            std::vector<uint32_t> copy(width, 0);
            const stamp::StampSums copied = stamp::copyRowSums(copy.data(), row.data(), from, width);
            EXPECT_EQ(sums.sum, expected.sum) << width << " from " << from;
            EXPECT_EQ(sums.weighted, expected.weighted) << width << " from " << from;
            EXPECT_EQ(copied.sum, expected.sum) << width << " from " << from;
            EXPECT_EQ(copied.weighted, expected.weighted) << width << " from " << from;
            // Compared from word 0 even when the sums start later: from limits what is summed, not
            // what is copied.
            EXPECT_TRUE(std::equal(copy.begin(), copy.end(), row.begin())) << width << " from " << from;
        }
    }
}

TEST(LogHistogram, BucketsAreContiguousAndAtMostAnEighthOfAnOctaveWide)
{
    EXPECT_EQ(LogHistogram::bucketOf(0), 0);
    EXPECT_EQ(LogHistogram::bucketOf(7), 7);
    for (int b = 1; b < LogHistogram::BucketCount; ++b) {
        const uint64_t floor = LogHistogram::bucketFloor(b);
        // A bucket's floor belongs to it and the value one below belongs to the bucket before, so
        // there is neither gap nor overlap. ASSERT stops at the first bad bucket, since one shift
        // would make all later ones fail too.
        ASSERT_EQ(LogHistogram::bucketOf(floor), b) << floor;
        ASSERT_EQ(LogHistogram::bucketOf(floor - 1), b - 1) << floor;
        // Integer division makes the limit 1 for floors below 16; at a floor of 16 the bucket
        // before it may be 2 wide, at 800 it may be 100.
        ASSERT_LE(floor - LogHistogram::bucketFloor(b - 1), std::max<uint64_t>(1, floor / 8)) << b;
    }
    // The largest possible value must land in the last bucket and not index past it.
    EXPECT_EQ(LogHistogram::bucketOf(UINT64_MAX), LogHistogram::BucketCount - 1);
}

struct PercentileCase {
    const char *name;
    std::vector<uint64_t> values;
};

// The exact value at fraction q: the ceil(q n)-th smallest.
uint64_t exactQuantile(std::vector<uint64_t> values, double q)
{
    std::sort(values.begin(), values.end());
    // For 100 values and q 0.99 the rank is 99, which is index 98. The lower clamp keeps q 0 from
    // giving index -1; values must not be empty.
    const size_t rank = std::clamp<size_t>(size_t(std::ceil(q * double(values.size()))), 1, values.size());
    return values[rank - 1];
}

// Gives count values in even steps with both ends included, so count must be at least 2 or the
// division is by zero. Multiplying before dividing keeps the steps exact: spread(1, 300, 300)
// yields 1, 2, 3 up to 300.
std::vector<uint64_t> spread(uint64_t from, uint64_t to, int count)
{
    std::vector<uint64_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(from + (to - from) * uint64_t(i) / uint64_t(count - 1));
    return values;
}

TEST(LogHistogram, PercentilesAreWithinOnePercentAndMinAndMaxExact)
{
    std::vector<uint64_t> transfers1080p = spread(9000000, 12970000, 1000);  // 9 ms to 12.97 ms, evenly
    // With 98 equal values and two outliers, the median is 1000000 and the 99th of 100 values is
    // 5000000, so p99 must find the smaller outlier and not the maximum.
    std::vector<uint64_t> twoValues(98, 1000000);
    twoValues.push_back(5000000);
    twoValues.push_back(9000000);
    const PercentileCase cases[] = {
        {"even_1080p_transfers", transfers1080p},
        {"two_values_and_outliers", twoValues},
        {"small_ns", spread(1, 300, 300)},
        {"wide", spread(1000, 4000000000ull, 5000)},
    };
    for (const PercentileCase &c : cases) {
        LogHistogram h;
        for (uint64_t v : c.values)
            h.record(v);
        const DurationSummary s = h.summary();
        EXPECT_EQ(s.count, c.values.size()) << c.name;
        EXPECT_EQ(s.min, *std::min_element(c.values.begin(), c.values.end())) << c.name;
        EXPECT_EQ(s.max, *std::max_element(c.values.begin(), c.values.end())) << c.name;
        for (const auto &[q, got] : {std::pair{0.5, s.median}, std::pair{0.99, s.p99}}) {
            const double exact = double(exactQuantile(c.values, q));
            // Tighter than the eighth a bucket may span, so a quantile cannot simply be any value
            // from its bucket. For small_ns the exact median is 150, which allows an error of 1.5.
            EXPECT_LE(std::fabs(double(got) - exact), exact / 100) << c.name << " q " << q << ": " << got
                                                                   << " against " << exact;
        }
    }
    LogHistogram h;
    EXPECT_EQ(h.summary().median, 0u);
    h.record(5);
    h.reset();
    EXPECT_EQ(h.summary().count, 0u);
}

TEST(ChannelStatistics, LateIntervalsAreHeldAgainstTheMedianOfTheLastSecond)
{
    constexpr int64_t Ms = 1000000;
    ChannelStatistics channel;
    channel.beginRun();
    int64_t t = 0;
    // Forty interrupts 30 ms apart span 1.17 s, enough to fill the one-second window with a single
    // pace.
    for (int i = 0; i < 40; ++i)
        channel.interrupt(t += 30 * Ms);
    EXPECT_EQ(channel.late(), 0u);
    channel.interrupt(t += 44 * Ms);  // within 1.5 x 30 ms
    EXPECT_EQ(channel.late(), 0u);
    channel.interrupt(t += 91 * Ms);  // three intervals: two lost
    EXPECT_EQ(channel.late(), 1u);
    EXPECT_EQ(channel.lostByTiming(), 2u);
    const LateInterval first = channel.firstLate();
    // The late interval is dated by the interrupt that ended it, and the median kept with it is
    // still 30 ms: the single 44 ms interval does not move it.
    EXPECT_EQ(first.atNs, t);
    EXPECT_EQ(first.intervalNs, uint64_t(91 * Ms));
    EXPECT_EQ(first.medianNs, uint64_t(30 * Ms));

    // The card slows down for good: after a second the new pace is the median.
    for (int i = 0; i < 20; ++i)
        channel.interrupt(t += 60 * Ms);
    // The first 60 ms intervals exceed 45 ms and may count as late until the median follows.
    // Twenty of them last 1.2 s, which pushes the old pace out of the window, so only the count
    // from here on must stand still.
    const uint64_t lateBefore = channel.late();
    for (int i = 0; i < 20; ++i)
        channel.interrupt(t += 60 * Ms);
    EXPECT_EQ(channel.late(), lateBefore);

    // A new run starts from nothing at its first interrupt.
    channel.beginRun();
    // The counters must read zero already here, before the new run's first interrupt has come.
    EXPECT_EQ(channel.interrupts(), 0u);
    EXPECT_EQ(channel.late(), 0u);
    // The 500 ms since the previous run's last interrupt is not an interval of this run, so none
    // is recorded.
    channel.interrupt(t += 500 * Ms);
    EXPECT_EQ(channel.interrupts(), 1u);
    EXPECT_EQ(channel.intervals().count, 0u);
}

TEST(ChannelStatistics, KeepsTheTimesOfTheLastInterruptsInItsRing)
{
    ChannelStatistics channel;
    channel.beginRun();
    // The times are simply 1, 2, 3 and so on. Ten more than the ring holds overwrite times 1 to
    // 10, which leaves 11 as the oldest.
    for (int64_t i = 1; i <= ChannelStatistics::RingSize + 10; ++i)
        channel.interrupt(i);
    std::vector<int64_t> times(ChannelStatistics::RingSize + 5);
    ASSERT_EQ(channel.interruptTimes(times.data(), uint32_t(times.size())), ChannelStatistics::RingSize);
    EXPECT_EQ(times[0], 11);
    EXPECT_EQ(times[ChannelStatistics::RingSize - 1], int64_t(ChannelStatistics::RingSize) + 10);
    // Asked for fewer than it holds, the ring gives the newest ones, still oldest first: here
    // RingSize + 9 and then RingSize + 10.
    ASSERT_EQ(channel.interruptTimes(times.data(), 2), 2u);
    EXPECT_EQ(times[0], int64_t(ChannelStatistics::RingSize) + 9);
}

TEST(StatisticsCsv, OneColumnPerHeaderFieldAndTheCountersInThem)
{
    StatisticsSnapshot s;
    s.elapsedNs = 2500000000;
    s.channels[0].interrupts = 75;
    s.count(RunCounter::Fetched) = 70;
    s.count(RunCounter::Verified) = 69;
    s.count(RunCounter::Torn) = 1;
    s.count(RunCounter::TimeOuts) = 2;
    s.transfer.median = 1250000;
    const std::string header = statisticsCsvHeader();
    const std::string row = statisticsCsvRow(s);
    ASSERT_EQ(header.back(), '\n');
    ASSERT_EQ(row.back(), '\n');
    std::vector<std::string> names, values;
    std::string field;
    // The newline is cut off first, or it would become part of the last column's name.
    for (std::istringstream in(header.substr(0, header.size() - 1)); std::getline(in, field, ',');)
        names.push_back(field);
    for (std::istringstream in(row.substr(0, row.size() - 1)); std::getline(in, field, ',');)
        values.push_back(field);
    // Must stop the test on a mismatch, because the lookup below uses an index from names in
    // values.
    ASSERT_EQ(names.size(), values.size());
    const auto value = [&](const std::string &name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return values[i];
        ADD_FAILURE() << "no column " << name;
        return std::string();
    };
    // 2500000000 ns is written as seconds with three decimals, while the 1250000 ns median below
    // becomes 1.25 ms without a padding zero.
    EXPECT_EQ(value("time_s"), "2.500");
    EXPECT_EQ(value("ch1_interrupts"), "75");
    EXPECT_EQ(value("fetched"), "70");
    EXPECT_EQ(value("verified"), "69");
    EXPECT_EQ(value("torn"), "1");
    EXPECT_EQ(value("time_outs"), "2");
    EXPECT_EQ(value("transfer_p50_ms"), "1.25");
}

