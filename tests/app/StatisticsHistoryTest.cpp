// SPDX-License-Identifier: GPL-3.0-or-later
// What the statistics window plots and saves per second, from snapshots and
// interrupt times made up here.

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "StatisticsHistory.h"
#include "acquisition/StatisticsCsv.h"

namespace {

constexpr int64_t Ms = 1000000;
constexpr int64_t S = 1000 * Ms;
// Not zero, so that times into the run and times on the clock are different numbers and a mix-up
// of the two shows.
constexpr int64_t RunStart = 5 * S;

// The time is counted from startNs, and the channel counts are totals since the start, not per
// second. Fetched and verified both follow channel 1.
StatisticsSnapshot at(int64_t elapsedNs, uint64_t channel1, uint64_t channel2 = 0, int64_t startNs = RunStart)
{
    StatisticsSnapshot s;
    s.running = true;
    s.startNs = startNs;
    s.elapsedNs = elapsedNs;
    s.channels[0].interrupts = channel1;
    s.channels[1].interrupts = channel2;
    s.count(RunCounter::Fetched) = channel1;
    s.count(RunCounter::Verified) = channel1;
    return s;
}

class History : public ::testing::Test {
protected:
    void take(const StatisticsSnapshot &s, const std::vector<int64_t> &channel1 = {},
              const std::vector<int64_t> &channel2 = {})
    {
        // The spans only view the vectors, which live until this call has returned.
        history.take(s, {std::span<const int64_t>(channel1), std::span<const int64_t>(channel2)});
    }

    // Room for 64 intervals per look, far more than the spread cases below need.
    StatisticsHistory history{64};
};

TEST_F(History, WithoutARunNothingIsTaken)
{
    StatisticsSnapshot none;
    take(none);
    take(none);
    EXPECT_TRUE(history.seconds().empty());
    EXPECT_EQ(history.rowCount(), 0u);
    EXPECT_EQ(history.csv(), statisticsCsvHeader());
}

TEST_F(History, FirstLookIsARowOnlyThenEachTakeIsASecondWithItsOwnRates)
{
    // There is no earlier snapshot to subtract, so no rate can be formed yet.
    take(at(2 * S, 60, 50));
    EXPECT_TRUE(history.seconds().empty());
    EXPECT_EQ(history.rowCount(), 1u);

    take(at(3 * S, 90, 75));
    // Half a second: the rate is per second, not per take.
    take(at(3 * S + 500 * Ms, 105, 80));
    // The first second gives 90 - 60 = 30 and 75 - 50 = 25. The half second gives 15 / 0.5 = 30
    // and 5 / 0.5 = 10.
    ASSERT_EQ(history.seconds().size(), 2u);
    EXPECT_DOUBLE_EQ(history.seconds()[0].time, 3.0);
    EXPECT_DOUBLE_EQ(history.seconds()[0].fps[0], 30.0);
    EXPECT_DOUBLE_EQ(history.seconds()[0].fps[1], 25.0);
    EXPECT_DOUBLE_EQ(history.seconds()[1].time, 3.5);
    EXPECT_DOUBLE_EQ(history.seconds()[1].fps[0], 30.0);
    EXPECT_DOUBLE_EQ(history.seconds()[1].fps[1], 10.0);
    EXPECT_EQ(history.rowCount(), 3u);
}

TEST_F(History, RowsAreTheSharedCsvRowsOfEveryTake)
{
    const std::vector<StatisticsSnapshot> taken = {at(1 * S, 30), at(2 * S, 60), at(3 * S, 88)};
    std::string expected = statisticsCsvHeader();
    for (const StatisticsSnapshot &s : taken) {
        take(s);
        expected += statisticsCsvRow(s);
    }
    EXPECT_EQ(history.csv(), expected);
}

TEST_F(History, AnEndedRunAddsNothingMore)
{
    take(at(1 * S, 30));
    // The same snapshot is taken once running and twice ended, so only the running flag can
    // account for the last two adding nothing.
    StatisticsSnapshot ended = at(1 * S + 400 * Ms, 42);
    take(ended);
    ended.running = false;
    take(ended);
    take(ended);
    EXPECT_EQ(history.seconds().size(), 1u);
    EXPECT_EQ(history.rowCount(), 2u);
}

struct NewRunCase {
    const char *name;
    StatisticsSnapshot next;
};

// History already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HistoryNewRun : public History, public ::testing::WithParamInterface<NewRunCase> {};

TEST_P(HistoryNewRun, StartsAfreshWithTheNewRunsFirstRow)
{
    take(at(1 * S, 30));
    take(at(2 * S, 60));
    // By now there are two rows and one plotted second, and both must be gone after this take.
    take(GetParam().next);
    EXPECT_TRUE(history.seconds().empty());
    EXPECT_EQ(history.csv(), statisticsCsvHeader() + statisticsCsvRow(GetParam().next));
}

// Each case follows a snapshot with 60 interrupts at 2 s. The second has a later time, so only its
// 10 interrupts give the new run away; in the third both the time and the count are lower.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryNewRun,
    ::testing::Values(NewRunCase{"LaterStart", at(1 * S, 3, 0, RunStart + 10 * S)},
                      // Begun at the same moment of the clock: the counts fell.
                      NewRunCase{"SameStartFewerInterrupts", at(3 * S, 10)},
                      NewRunCase{"SameStartEarlierTime", at(500 * Ms, 15)}),
    [](const ::testing::TestParamInfo<NewRunCase> &info) { return std::string(info.param.name); });

TEST_F(History, ResumingStartsThePlotAfreshAndKeepsTheRows)
{
    take(at(1 * S, 30));
    take(at(2 * S, 60));
    history.resume();
    // Without the resume this would plot a point averaged over the gap, (270 - 60) / 7 s. Instead
    // it is a row only, and the next take is measured from it.
    take(at(9 * S, 270));
    EXPECT_TRUE(history.seconds().empty());
    take(at(10 * S, 300));
    ASSERT_EQ(history.seconds().size(), 1u);
    EXPECT_DOUBLE_EQ(history.seconds()[0].fps[0], 30.0);
    EXPECT_EQ(history.rowCount(), 4u);
}

TEST_F(History, KeepsTheLastSecondsAndEveryRow)
{
    // The loop makes seconds + 1 takes, the first of which is only a row. That leaves five plotted
    // seconds more than are kept.
    const int seconds = StatisticsHistory::KeptSeconds + 5;
    for (int s = 0; s <= seconds; ++s)
        take(at(s * S + S, uint64_t(30 * s)));
    ASSERT_EQ(history.seconds().size(), size_t(StatisticsHistory::KeptSeconds));
    // Plotted times begin at 2 s; the five oldest, 2 to 6 s, are dropped, so the front is 7 s.
    EXPECT_DOUBLE_EQ(history.seconds().front().time, double(seconds + 1 - StatisticsHistory::KeptSeconds + 1));
    EXPECT_DOUBLE_EQ(history.seconds().back().time, double(seconds + 1));
    EXPECT_EQ(history.rowCount(), size_t(seconds + 1));
}

struct SpreadCase {
    const char *name;
    std::vector<int64_t> times;  // milliseconds into the run
    // In the order count, min, median, p99, max, with the intervals in milliseconds.
    IntervalSpread expected;
};

class HistorySpread : public History, public ::testing::WithParamInterface<SpreadCase> {};

// The second looked at runs from 1 s (excluded) to 2 s (included).
TEST_P(HistorySpread, TheIntervalsEndingInTheSecond)
{
    // The history takes interrupt times as nanoseconds on the clock: 1020 becomes 5 s + 1020 ms.
    std::vector<int64_t> times;
    for (int64_t t : GetParam().times)
        times.push_back(RunStart + t * Ms);
    take(at(1 * S, 30));
    // Times outside the second are handed over as well, so leaving them out is up to the history.
    take(at(2 * S, 60), times);
    ASSERT_EQ(history.seconds().size(), 1u);
    const IntervalSpread &got = history.seconds()[0].intervals[0];
    const IntervalSpread &want = GetParam().expected;
    EXPECT_EQ(got.count, want.count);
    EXPECT_DOUBLE_EQ(got.min, want.min);
    EXPECT_DOUBLE_EQ(got.median, want.median);
    EXPECT_DOUBLE_EQ(got.p99, want.p99);
    EXPECT_DOUBLE_EQ(got.max, want.max);
    EXPECT_EQ(history.seconds()[0].intervals[1].count, 0u);
}

// Worked through for the lost one: the intervals 40, 40, 80, 40 sort to 40, 40, 40, 80, giving
// median 40 and p99 80. In the last case 10, 20, 30, 40 have the median 20, not the mean 25, and
// p99 is the largest value.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistorySpread,
    ::testing::Values(
        SpreadCase{"NoInterrupts", {}, {}},
        SpreadCase{"AllBeforeTheSecond", {900, 950, 1000}, {}},
        // The interval from before the second to its first interrupt counts.
        SpreadCase{"OneSpanningTheStart", {990, 1020}, {1, 30, 30, 30, 30}},
        SpreadCase{"EvenWithALostOne", {1000, 1040, 1080, 1160, 1200}, {4, 40, 40, 80, 80}},
        SpreadCase{"AfterNowLeftOut", {1900, 1950, 2000, 2100}, {2, 50, 50, 50, 50}},
        SpreadCase{"MedianIsTheLowerMiddle", {1000, 1010, 1030, 1060, 1100}, {4, 10, 20, 40, 40}}),
    [](const ::testing::TestParamInfo<SpreadCase> &info) { return std::string(info.param.name); });

TEST_F(History, NoMoreIntervalsThanTheScratchHolds)
{
    StatisticsHistory small(3);
    std::vector<int64_t> times;
    // Eleven times make ten intervals, all ending within the second looked at, against room for
    // three. Only the count is checked, not which three are used.
    for (int64_t t = 1000; t <= 1100; t += 10)
        times.push_back(RunStart + t * Ms);
    small.take(at(1 * S, 30), {});
    small.take(at(2 * S, 60), {std::span<const int64_t>(times), std::span<const int64_t>()});
    ASSERT_EQ(small.seconds().size(), 1u);
    EXPECT_EQ(small.seconds()[0].intervals[0].count, 3u);
}

}  // namespace
