// SPDX-License-Identifier: GPL-3.0-or-later
// The card judged by its own clock, on the statistics' inputs alone: card
// intervals late against the expected period or one measured before them,
// the card's timing begun anew at every start of video, the rate from the
// stamps' card time however the host was held up, and an identifier stuck
// only when the card's time shows it held while frames were due.

#include "FrameStatistics.h"
#include "LogCapture.h"
#include "RunVerdict.h"
#include "StatisticsClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int64_t NsPerMs = 1000000;
// The host reads each frame this long after the card's time stamped it.
constexpr int64_t WakeUpNs = 2 * NsPerMs;

int64_t hostNow = 0;
int64_t hostClock() { return hostNow; }

// The interrupt thread's and the fetching thread's calls, made by the test
// at the host times it chooses, with frames stamped at the card times it
// chooses.
class CardTime : public testing::Test {
protected:
    void SetUp() override
    {
        hostNow = 0;
        setStatisticsClock(&hostClock);
    }
    void TearDown() override { setStatisticsClock(nullptr); }

public:
    void begin(std::optional<double> expectedFps = std::nullopt)
    {
        statistics.setExpectedPeriod(expectedFps ? uint64_t(1e9 / *expectedFps + 0.5) : 0);
        statistics.beginRun();
    }
    // Channel 1's interrupt as the interrupt thread counts it at host time.
    void interrupt(int64_t atNs)
    {
        hostNow = atNs;
        count.fetch_add(1);
        channel1.interrupt(atNs);
    }
    void poll(int64_t atNs)
    {
        hostNow = atNs;
        statistics.reportPending();
        statistics.beginPoll();
        statistics.frameFormat({64, 48});
    }
    // A new identifier read and its frame fetched, stamped at cardMs.
    void fetched(int64_t atNs, uint32_t frameId, uint32_t cardMs)
    {
        poll(atNs);
        statistics.newIdentifier(frameId);
        statistics.transferred(100000);
        statistics.checked(FrameCheck::Verified, frameId, {frameId, 1, 64, 48, cardMs});
    }
    // A frame of the card at cardMs, its interrupt and its fetch on time.
    void cardFrame(uint32_t frameId, uint32_t cardMs)
    {
        const int64_t at = int64_t(cardMs) * NsPerMs + WakeUpNs;
        interrupt(at);
        fetched(at, frameId, cardMs);
    }
    void repeated(int64_t atNs, uint32_t frameId)
    {
        poll(atNs);
        statistics.repeat(frameId);
    }
    StatisticsSnapshot end()
    {
        statistics.endRun();
        return statistics.snapshot();
    }

    LogCapture capture;
    ChannelStatistics channel1, channel2;
    std::atomic<uint32_t> count{0};
    FrameStatistics statistics{channel1, channel2, count};
};

struct LateCase {
    const char *name;
    std::optional<double> expectedFps;
    std::vector<uint32_t> cardMs;  // one frame each, identifiers one apart
    uint64_t late;
    uint32_t maxIntervalMs;
};

void PrintTo(const LateCase &c, std::ostream *out) { *out << c.name; }

class CardLateness : public CardTime, public testing::WithParamInterface<LateCase> {};

TEST_P(CardLateness, TheMaximumCardIntervalAndTheLateCountAgree)
{
    const LateCase &c = GetParam();
    begin(c.expectedFps);
    uint32_t id = 0x40;
    for (uint32_t ms : c.cardMs)
        cardFrame(id++, ms);
    const StatisticsSnapshot s = end();
    EXPECT_EQ(s.count(RunCounter::LateCardIntervals), c.late);
    EXPECT_EQ(s.cardIntervals.max, uint64_t(c.maxIntervalMs) * NsPerMs);
    EXPECT_EQ(s.failure(FailureKind::LateCardInterval).count, c.late);
}

// Late: beyond 1.5 periods and the stamp's millisecond, 51 ms at 30 fps.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardLateness,
    testing::Values(
        LateCase{"ExpectedRate55MsLate", 30.0, {1000, 1033, 1067, 1100, 1155, 1188}, 1, 55},
        LateCase{"ExpectedRate51MsLate", 30.0, {1000, 1033, 1084, 1117}, 1, 51},
        LateCase{"ExpectedRate50MsOnTime", 30.0, {1000, 1033, 1083, 1117}, 0, 50},
        LateCase{"ExpectedRateFirstInterval", 30.0, {1000, 1055, 1088}, 1, 55},
        LateCase{"MeasuredFirstIntervalAgainstTheNext", std::nullopt, {1000, 1055, 1088, 1121, 1155}, 1, 55},
        LateCase{"MeasuredBeforeTheInterval", std::nullopt, {1000, 1033, 1067, 1100, 1155, 1188}, 1, 55},
        LateCase{"MeasuredTwoLateOfSeven", std::nullopt, {1000, 1033, 1067, 1127, 1160, 1193, 1250}, 2, 60},
        LateCase{"MeasuredCleanAt60Fps", std::nullopt, {1000, 1016, 1033, 1050, 1066, 1083, 1100}, 0, 17},
        LateCase{"OneIntervalAloneHasNothingToBeHeldAgainst", std::nullopt, {1000, 1055}, 0, 55}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CardTime, ThePeriodOfAnEarlierRunIsNotCarriedIntoTheNext)
{
    // Start, frames, stop; ten seconds later start again: the first poll
    // fetches the frame the card still holds from the first run.
    begin();
    for (uint32_t i = 0; i < 5; ++i)
        cardFrame(0x10 + i, 1000 + i * 33);
    end();
    begin();
    fetched(11000 * NsPerMs, 0x14, 1132);
    for (uint32_t i = 1; i <= 6; ++i)
        cardFrame(0x14 + i, 11000 + i * 33);

    const StatisticsSnapshot s = end();
    EXPECT_EQ(s.cardIntervals.max, 33 * NsPerMs);
    EXPECT_EQ(s.cardIntervals.count, 5u);
    EXPECT_EQ(s.cardPeriodNs, 33 * NsPerMs);
    EXPECT_EQ(s.count(RunCounter::LateCardIntervals), 0u);
    EXPECT_EQ(s.hostLatency.max, 0u) << "the held frame's ten seconds are not the host's wake-up";
    EXPECT_EQ(s.count(RunCounter::Verified), 7u) << "the held frame is still fetched and verified";
}

struct HeldCase {
    const char *name;
    // After five frames on time at 30 fps, the polls that read frame 5 again.
    std::function<void(CardTime &)> polls;
    uint64_t stuckFrames;
};

void PrintTo(const HeldCase &c, std::ostream *out) { *out << c.name; }

class CardHeld : public CardTime, public testing::WithParamInterface<HeldCase> {};

constexpr int64_t CardMsOf(uint32_t n) { return (1000 + int64_t(n) * 100 / 3) * NsPerMs; }

TEST_P(CardHeld, AStuckIdentifierIsOneTheCardsTimeShowsHeldWhileFramesWereDue)
{
    const HeldCase &c = GetParam();
    begin();
    for (uint32_t n = 1; n <= 5; ++n)
        cardFrame(n, uint32_t(CardMsOf(n) / NsPerMs));
    c.polls(*this);
    const StatisticsSnapshot s = end();
    EXPECT_EQ(s.count(RunCounter::StuckFrames), c.stuckFrames);
    EXPECT_EQ(s.failure(FailureKind::StuckIdentifier).count, c.stuckFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CardHeld,
    testing::Values(
        // The poll reads frame 5 again 18 ms after the card made it, and is
        // then held up while frames 6 and 7 come and are counted.
        HeldCase{"LatePollAfterItsRead",
                 [](CardTime &t) {
                     t.poll(CardMsOf(5) + 18 * NsPerMs);
                     t.interrupt(CardMsOf(6) + WakeUpNs);
                     t.interrupt(CardMsOf(7) + WakeUpNs);
                     t.statistics.repeat(5);
                 },
                 0},
        // The card holds frame 5 while it raises the interrupts of four
        // more: one period on, two, three and four.
        HeldCase{"CardHoldsItsIdentifier",
                 [](CardTime &t) {
                     for (uint32_t k = 1; k <= 4; ++k) {
                         t.interrupt(CardMsOf(5 + k) + WakeUpNs);
                         t.repeated(CardMsOf(5 + k) + WakeUpNs, 5);
                     }
                 },
                 3}),
    [](const auto &info) { return std::string(info.param.name); });

struct RateCase {
    const char *name;
    double cardFps;
    uint32_t frames;
    // Frame n's card time and the time the host sees it: frames the host
    // sees at one time come to it as one, the last of them fetched.
    std::function<int64_t(uint32_t n)> cardAt;
    std::function<int64_t(int64_t cardNs)> hostAt;
    bool cardKeptItsRate;
    Outcome outcome;
};

void PrintTo(const RateCase &c, std::ostream *out) { *out << c.name; }

class CardRate : public CardTime, public testing::WithParamInterface<RateCase> {};

std::string twoDecimals(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

TEST_P(CardRate, ARateIsTheCardsWhereFramesAreStampedTheHostsViewBesideIt)
{
    const RateCase &c = GetParam();
    begin(c.cardFps);
    for (uint32_t n = 1; n <= c.frames; ++n) {
        const int64_t card = c.cardAt(n), host = c.hostAt(card);
        if (n < c.frames && c.hostAt(c.cardAt(n + 1)) == host)
            continue;
        interrupt(host);
        fetched(host, n, uint32_t(card / NsPerMs));
    }
    const StatisticsSnapshot s = end();
    Thresholds thresholds;
    thresholds.rates = {c.cardFps, std::nullopt};
    const Verdict verdict = judge(s, thresholds, {});
    const PartVerdict &rates = verdict.parts[verdict.parts.size() - 2];
    ASSERT_EQ(rates.part, VerdictPart::Rates);
    ASSERT_EQ(rates.channel, 1);
    EXPECT_EQ(rates.outcome, c.outcome) << partLine(rates);
    EXPECT_TRUE(s.channels[0].fpsFromCardTime);
    EXPECT_EQ(rateWithinTolerance(s.channels[0].fps, c.cardFps), c.cardKeptItsRate) << s.channels[0].fps;
    EXPECT_FALSE(rateWithinTolerance(s.channels[0].hostFps, c.cardFps)) << "the host's view " << s.channels[0].hostFps;
    EXPECT_NE(partLine(rates).find("host " + twoDecimals(s.channels[0].hostFps) + " fps"), std::string::npos)
        << partLine(rates);
}

constexpr int64_t At30Fps(uint32_t n) { return int64_t(n) * 1000000000 / 30; }

INSTANTIATE_TEST_SUITE_P(
    Cases, CardRate,
    testing::Values(
        // SIGSTOP for 8 s at 10 s, then SIGCONT: the frames of the stall
        // reach the host at once; the identifiers and card times went on.
        RateCase{"HostStoppedFor8s", 30.0, 900, At30Fps,
                 [](int64_t card) {
                     constexpr int64_t Stop = 10000 * NsPerMs, Cont = 18000 * NsPerMs;
                     return card >= Stop && card < Cont ? Cont : card + WakeUpNs;
                 },
                 true, Outcome::Pass},
        // 1000 fps on a busy host, which sleeps 5 ms of every 10.
        RateCase{"BusyHostAt1000Fps", 1000.0, 3000, [](uint32_t n) { return int64_t(n) * NsPerMs; },
                 [](int64_t card) {
                     const int64_t slot = card / (10 * NsPerMs) * (10 * NsPerMs);
                     return card - slot < 5 * NsPerMs ? slot + 5 * NsPerMs + WakeUpNs : card + WakeUpNs;
                 },
                 true, Outcome::Pass},
        // The card itself stopped for 8 s: its clock shows it, the rate fails.
        RateCase{"CardStoppedFor8s", 30.0, 900,
                 [](uint32_t n) { return At30Fps(n) + (n > 300 ? 8000 * NsPerMs : 0); },
                 [](int64_t card) { return card + WakeUpNs; }, false, Outcome::Fail}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
