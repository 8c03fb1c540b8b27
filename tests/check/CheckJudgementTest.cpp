// SPDX-License-Identifier: GPL-3.0-or-later
// How the check reads its command line's durations and holds a run's
// counts against its thresholds: the boundaries, where an off-by-one would
// pass a failed run or fail a good one.

#include "CheckOptions.h"
#include "CheckVerdict.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace std::chrono_literals;

struct DurationCase {
    const char *text;
    std::optional<std::chrono::milliseconds> expected;
};

class Duration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(Duration, IsAWholePositiveNumberWithItsUnit)
{
    EXPECT_EQ(check::parseDuration(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Duration,
    ::testing::Values(DurationCase{"60s", 60s}, DurationCase{"5m", 5min}, DurationCase{"2h", 2h},
                      DurationCase{"1s", 1s}, DurationCase{"0s", std::nullopt}, DurationCase{"0", std::nullopt},
                      DurationCase{"60", std::nullopt}, DurationCase{"s", std::nullopt},
                      DurationCase{"", std::nullopt}, DurationCase{"1.5m", std::nullopt},
                      DurationCase{"-5s", std::nullopt}, DurationCase{"5 s", std::nullopt},
                      DurationCase{"5ms", std::nullopt}, DurationCase{"5d", std::nullopt},
                      DurationCase{"99999999999999999h", std::nullopt},
                      DurationCase{"18446744073709551616s", std::nullopt}));

StatisticsSnapshot runWith(uint64_t late, uint64_t timeOuts, double fps1)
{
    StatisticsSnapshot snapshot;
    snapshot.fetched = 100;
    snapshot.channels[0].late = late;
    snapshot.channels[0].fps = fps1;
    snapshot.failures[size_t(FailureKind::LateChannel1)].count = late;
    snapshot.failures[size_t(FailureKind::TimeOut)].count = timeOuts;
    return snapshot;
}

struct VerdictCase {
    const char *name;
    uint64_t late, timeOuts;
    double fps1;
    uint64_t maxLate, maxFailures;
    std::optional<double> rate1;
    int exitCode;
};

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, FailsOnlyBeyondItsThresholds)
{
    const VerdictCase &c = GetParam();
    check::CheckOptions options;
    options.maxLate = c.maxLate;
    options.maxFailures = c.maxFailures;
    options.rate1 = c.rate1;
    const check::CheckVerdict verdict = check::checkVerdict(runWith(c.late, c.timeOuts, c.fps1), options);
    EXPECT_EQ(verdict.exitCode, c.exitCode);
    EXPECT_EQ(verdict.reasons.empty(), c.exitCode == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, Verdict,
    ::testing::Values(VerdictCase{"clean", 0, 0, 30, 0, 0, std::nullopt, 0},
                      // Late intervals count against --max-late alone, not as failures too.
                      VerdictCase{"late_at_threshold", 2, 0, 30, 2, 0, std::nullopt, 0},
                      VerdictCase{"late_beyond", 3, 0, 30, 2, 0, std::nullopt, 1},
                      VerdictCase{"failures_at_threshold", 0, 4, 30, 0, 4, std::nullopt, 0},
                      VerdictCase{"failures_beyond", 0, 5, 30, 0, 4, std::nullopt, 1},
                      VerdictCase{"rate_within_two_percent", 0, 0, 29.41, 0, 0, 30.0, 0},
                      VerdictCase{"rate_below", 0, 0, 29.39, 0, 0, 30.0, 1},
                      VerdictCase{"rate_above", 0, 0, 30.61, 0, 0, 30.0, 1},
                      VerdictCase{"rate_wrong_card", 0, 0, 25.0, 0, 0, 30.0, 1}),
    [](const ::testing::TestParamInfo<VerdictCase> &info) { return std::string(info.param.name); });

TEST(Verdict, NothingFetchedFails)
{
    StatisticsSnapshot snapshot;
    EXPECT_EQ(check::checkVerdict(snapshot, check::CheckOptions{}).exitCode, 1);
}

}  // namespace
