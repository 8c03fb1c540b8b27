// SPDX-License-Identifier: GPL-3.0-or-later
// The run model on its own: each counter driven by its event through the
// statistics and read back from the snapshot and the CSV under the table's
// key; the judge's parts at, below and above their thresholds on each
// channel; each part failing alone with its reason; the interrupt count
// across its 32-bit wrap. A manual statistics clock, no card.

#include "ChannelStatistics.h"
#include "FrameStatistics.h"
#include "RunReport.h"
#include "RunVerdict.h"
#include "StatisticsClock.h"
#include "StatisticsCsv.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

// The statistics count time in nanoseconds, so this is one millisecond of it. Clock values,
// transfer durations and latencies in these tests are built as multiples of it.
constexpr int64_t Ms = 1000000;

// It stands at namespace scope because the clock is installed as a plain function pointer, which
// cannot reach into a fixture. It therefore outlives each test, and SetUp has to put it back.
std::atomic<int64_t> manualNow{0};
int64_t readManual() { return manualNow.load(); }

// A FrameStatistics on two channels and a channel 1 count of its own, with
// the statistics clock in the test's hand.
class RunModel : public ::testing::Test {
protected:
    // The clock is installed for the whole process, not for one FrameStatistics object. The
    // destructor must take it out again, or later tests in the same process would go on reading
    // manualNow, which nobody advances for them. The members are already constructed when this
    // body runs, so the run itself is begun in SetUp, on the manual clock.
    RunModel() { setStatisticsClock(&readManual); }
    ~RunModel() override { setStatisticsClock(nullptr); }

    void SetUp() override
    {
        // The clock is set before beginRun, so the run starts at 1000 ms, the same instant that
        // verifiedFrame calls host time 0.
        manualNow = 1000 * Ms;
        statistics.beginRun();
    }

    // A verified frame of identifier id, its card time cardMs, polled at
    // host time hostMs after one more channel 1 interrupt.
    void verifiedFrame(uint32_t id, uint32_t cardMs, int64_t hostMs)
    {
        // The time is absolute, 1000 ms plus hostMs, and is set first so that the calls below find
        // it on the clock. They then follow the order of a real poll: interrupt, poll, identifier,
        // transfer, check. The identifier needs its interrupt counted before it, because gaps and
        // losses are worked out from both.
        manualNow = 1000 * Ms + hostMs * Ms;
        irqCount.fetch_add(1);
        statistics.beginPoll();
        statistics.newIdentifier(id);
        statistics.transferred(Ms);
        // The fields are identifier, channel, width, height and card time in milliseconds. All of
        // them agree with a frame id of channel 1, so nothing but the two times can set off a
        // counter beyond the plain ones.
        stamp::StampFields fields{id, 1, 64, 48, cardMs};
        statistics.checked(FrameCheck::Verified, id, fields);
    }

    ChannelStatistics channel1, channel2;
    std::atomic<uint32_t> irqCount{0};
    // Declared last because it is constructed from the three members above. It follows irqCount
    // itself, so a test raises interrupts simply by adding to that atomic.
    FrameStatistics statistics{channel1, channel2, irqCount};
};

// Walks the header line and the row side by side and returns the value standing under key, so a
// column written out of step with its heading is noticed. It splits at bare commas and knows no
// quoting. A missing key gives a text that equals no number, so the comparison at the caller fails
// and names the column.
std::string csvValue(const StatisticsSnapshot &s, const std::string &key)
{
    std::istringstream header(statisticsCsvHeader()), row(statisticsCsvRow(s));
    std::string line, name, value;
    std::getline(header, line);
    std::istringstream names(line);
    std::getline(row, line);
    std::istringstream values(line);
    while (std::getline(names, name, ',') && std::getline(values, value, ','))
        if (name == key)
            return value;
    return "no column " + key;
}

// One row of the counter table: what to do, and the count it must leave. The fixture is handed to
// drive for verifiedFrame, the statistics and the interrupt count because they are protected
// members a lambda could not reach.
struct CounterEvent {
    RunCounter counter;
    uint64_t expected;
    std::function<void(RunModel &, FrameStatistics &, std::atomic<uint32_t> &)> drive;
};

// Makes verifiedFrame public for the lambdas of the table. Their static_cast from RunModel is
// valid because the test that runs them is itself a Counters.
class Counters : public RunModel {
public:
    using RunModel::verifiedFrame;
};

// A stamp that agrees with frame 7 on channel 1. Used with identifier 7 it leaves the FrameCheck
// value as the sole sign of what went wrong.
const stamp::StampFields Fields{7, 1, 64, 48, 0};

TEST_F(Counters, EachIsDrivenByItsEventAndReadBackUnderItsKey)
{
    const std::vector<CounterEvent> events = {
        {RunCounter::Fetched, 2, [](RunModel &, FrameStatistics &f, auto &) { f.transferred(Ms); f.transferred(Ms); }},
        {RunCounter::Verified, 1, [](RunModel &m, FrameStatistics &, auto &) { static_cast<Counters &>(m).verifiedFrame(1, 0, 0); }},
        {RunCounter::NotStamped, 1, [](RunModel &, FrameStatistics &f, auto &) { f.checked(FrameCheck::NotStamped, 7, {}); }},
        {RunCounter::Torn, 1, [](RunModel &, FrameStatistics &f, auto &) { f.checked(FrameCheck::Torn, 7, Fields); }},
        {RunCounter::WrongChannel, 1,
         [](RunModel &, FrameStatistics &f, auto &) { f.checked(FrameCheck::WrongChannel, 7, {7, 2, 64, 48, 0}); }},
        {RunCounter::IdentifierMismatches, 1,
         [](RunModel &, FrameStatistics &f, auto &) { f.checked(FrameCheck::IdentifierMismatch, 7, {8, 1, 64, 48, 0}); }},
        {RunCounter::IdentifierGaps, 2,
         [](RunModel &, FrameStatistics &f, auto &irq) {
             // From identifier 1 to 4 the frames 2 and 3 were passed over, hence 2. The three
             // interrupts account for frames 2, 3 and 4, so these frames were announced but not
             // fetched.
             f.newIdentifier(1);
             irq += 3;
             f.newIdentifier(4);
         }},
        {RunCounter::Repeats, 1,
         [](RunModel &, FrameStatistics &f, auto &) {
             // A repeat needs an identifier seen before it. No interrupt comes in between, so this
             // is a poll that found nothing new, not a stuck identifier.
             f.newIdentifier(1);
             f.repeat(1);
         }},
        {RunCounter::WrongFrames, 1, [](RunModel &, FrameStatistics &f, auto &) { f.wrongFrame(0xFFFF0001); }},
        {RunCounter::StuckFrames, 3,
         [](RunModel &, FrameStatistics &f, auto &irq) {
             // The allowance of one is made once per identifier, not once per repeat: four
             // interrupts in all since identifier 1, less one, give 3.
             f.newIdentifier(1);
             irq += 2;
             f.repeat(1);  // one held back (the first interrupt may be its own)
             irq += 2;
             f.repeat(1);  // two more
         }},
        {RunCounter::SizeChanges, 1,
         [](RunModel &, FrameStatistics &f, auto &) {
             // The first format only sets what later ones are compared with; the second differs
             // from it, so two calls make one change.
             f.frameFormat({64, 48});
             f.frameFormat({32, 24});
         }},
        {RunCounter::NoDmaInformation, 1, [](RunModel &, FrameStatistics &f, auto &) { f.transferFailed(7, true); }},
        {RunCounter::TimeOuts, 1, [](RunModel &, FrameStatistics &f, auto &) { f.transferFailed(7, false); }},
        {RunCounter::Refused, 1, [](RunModel &, FrameStatistics &f, auto &) { f.refused(7, {64, 48}); }},
        {RunCounter::NoResources, 1, [](RunModel &, FrameStatistics &f, auto &) { f.noResources(); }},
        {RunCounter::Stored, 1, [](RunModel &, FrameStatistics &f, auto &) { f.stored(true, 0); }},
        {RunCounter::StoreFailures, 1, [](RunModel &, FrameStatistics &f, auto &) { f.stored(false, 0); }},
        {RunCounter::LateCardIntervals, 1,
         [](RunModel &m, FrameStatistics &, auto &) {
             // The period is the mean over the run, 200 ms over three intervals, so the late
             // interval raises the very figure it is held against. That is why the gap is made so
             // wide. Host times equal card times here, which keeps host delay out of the case.
             auto &c = static_cast<Counters &>(m);
             c.verifiedFrame(1, 0, 0);
             c.verifiedFrame(2, 33, 33);
             c.verifiedFrame(3, 66, 66);
             c.verifiedFrame(4, 200, 200);  // 134 ms at a period of 66.7 ms
         }},
        {RunCounter::HostDelayed, 1,
         [](RunModel &m, FrameStatistics &, auto &) {
             // The card's intervals are an even 33 ms, so half the period is 16.5 ms. The third
             // frame has card time 66 but is polled at 90, and those 24 ms are the host's delay,
             // not the card's.
             auto &c = static_cast<Counters &>(m);
             c.verifiedFrame(1, 0, 0);
             c.verifiedFrame(2, 33, 33);
             c.verifiedFrame(3, 66, 90);  // 24 ms late, beyond half the period
         }},
        {RunCounter::PayloadBits, 4096, [](RunModel &, FrameStatistics &f, auto &) { f.payloadChecked(4096, 3); }},
        {RunCounter::BitErrors, 3, [](RunModel &, FrameStatistics &f, auto &) { f.payloadChecked(4096, 3); }},
    };
    // A counter added to the table without a row here fails at this line. The check compares
    // numbers alone, so a counter listed twice in place of another would still pass it.
    ASSERT_EQ(events.size(), size_t(RunCounterCount)) << "one event per counter of the table";
    for (const CounterEvent &event : events) {
        SCOPED_TRACE(counterRow(event.counter).key);
        // One fixture serves all rows, so each starts a run of its own. The interrupt count goes
        // back to zero before beginRun, so that it does not drop in the middle of a run. The clock
        // is left where the last row put it, which does no harm because verifiedFrame sets
        // absolute times.
        irqCount = 0;
        statistics.beginRun();
        event.drive(*this, statistics, irqCount);
        const StatisticsSnapshot s = statistics.snapshot();
        EXPECT_EQ(s.count(event.counter), event.expected);
        EXPECT_EQ(csvValue(s, counterRow(event.counter).key), std::to_string(event.expected));
        // Counters that are also failures are readable a second way, by their failure kind. Both
        // ways must give the same count and the same key; counters without a kind skip this.
        if (const auto kind = counterRow(event.counter).failure) {
            EXPECT_EQ(s.failure(*kind).count, event.expected);
            EXPECT_STREQ(failureKey(*kind), counterRow(event.counter).key) << "one spelling per counter";
        }
    }
}

TEST_F(RunModel, TheInterruptCountWrapsAt32BitsWithoutLossOrStuckFrames)
{
    // Four interrupts bring the count to UINT32_MAX, the fifth to 0 and the tenth to 5.
    // Differences must therefore be taken modulo 2^32; taken in a wider type, the step from
    // UINT32_MAX to 0 would look like a huge negative number.
    irqCount = UINT32_MAX - 4;
    statistics.beginPoll();
    statistics.newIdentifier(100);
    for (uint32_t id = 101; id <= 110; ++id) {
        irqCount.fetch_add(1);  // wraps after the fifth
        statistics.beginPoll();
        statistics.newIdentifier(id);
    }
    const StatisticsSnapshot s = statistics.snapshot();
    EXPECT_EQ(s.channels[0].lostByIdentifiers, 0u);
    EXPECT_EQ(s.count(RunCounter::IdentifierGaps), 0u);
    // Identifier 110 already had its own interrupt. Of the three that follow, one is held back as
    // possibly belonging to it, which leaves 2.
    irqCount.fetch_add(3);
    statistics.repeat(110);
    EXPECT_EQ(statistics.snapshot().count(RunCounter::StuckFrames), 2u) << "three interrupts on identifier 110";
}

// ---- the judge ----

RunEnding endedBy(RunEnd end)
{
    RunEnding ending;
    ending.end = end;
    return ending;
}

StatisticsSnapshot cleanRun()
{
    // The figures agree with one another: 100 interrupts, 100 fetched, 100 verified and none lost.
    // A case that changes one of them must move those that depend on it, or a second part of the
    // verdict may fail too. Channel 2's loss by identifiers stays unset, as in a real run.
    StatisticsSnapshot s;
    s.count(RunCounter::Fetched) = 100;
    s.count(RunCounter::Verified) = 100;
    s.channels[0].interrupts = 100;
    s.channels[0].lostByIdentifiers = 0;
    s.channels[0].fps = 30;
    s.channels[1].interrupts = 80;
    s.channels[1].fps = 25;
    return s;
}

const PartVerdict &partOf(const Verdict &v, VerdictPart part, int channel = 0)
{
    for (const PartVerdict &p : v.parts)
        if (p.part == part && p.channel == channel)
            return p;
    static const PartVerdict none{VerdictPart::Info, 0, Outcome::NotJudged, Reason::NoLimit, 0, 0, {}};
    ADD_FAILURE() << "no part " << partKey(part) << " " << channel;
    return none;
}

struct ThresholdCase {
    const char *name;
    VerdictPart part;
    int channel;
    // Writes the figure under test together with any other count that must move with it for the
    // run to stay consistent.
    std::function<void(StatisticsSnapshot &, uint64_t)> set;  // the figure
    std::function<void(Thresholds &, uint64_t)> limit;
    Reason reason;
};

// Without this, GoogleTest would print the parameter as raw bytes.
void PrintTo(const ThresholdCase &c, std::ostream *out) { *out << c.name; }

class PartThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(PartThreshold, PassesAtAndBelowAndFailsAboveAloneWithItsReason)
{
    const ThresholdCase &c = GetParam();
    constexpr uint64_t Limit = 3;
    // The figures are 2, 3 and 4 against a limit of 3: a limit is the most that is still allowed,
    // so 3 passes and 4 fails. The reason is the same in all three, as it names what was judged
    // and not how it ended.
    for (const uint64_t figure : {Limit - 1, Limit, Limit + 1}) {
        SCOPED_TRACE(figure);
        StatisticsSnapshot s = cleanRun();
        c.set(s, figure);
        Thresholds t;
        c.limit(t, Limit);
        const Verdict v = judge(s, t, {});
        // Must stay a reference into v.parts, since the loop below recognises the part by its
        // address.
        const PartVerdict &p = partOf(v, c.part, c.channel);
        EXPECT_EQ(p.reason, c.reason);
        EXPECT_EQ(p.figure, double(figure));
        EXPECT_EQ(p.limit, double(Limit));
        const bool fails = figure > Limit;
        EXPECT_EQ(p.outcome, fails ? Outcome::Fail : Outcome::Pass);
        EXPECT_EQ(v.passed(), !fails);
        // It fails alone: every other part passes or is not judged.
        for (const PartVerdict &other : v.parts) {
            if (&other == &p)
                continue;
            EXPECT_NE(other.outcome, Outcome::Fail) << partLine(other);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, PartThreshold,
    ::testing::Values(
        ThresholdCase{"card_torn", VerdictPart::Card, 0,
                      [](StatisticsSnapshot &s, uint64_t n) { s.count(RunCounter::Torn) = n; },
                      [](Thresholds &t, uint64_t n) { t.maxFailures = n; }, Reason::FailedFrames},
        ThresholdCase{"card_stuck", VerdictPart::Card, 0,
                      [](StatisticsSnapshot &s, uint64_t n) {
                          // Frames held back under a stuck identifier still raise interrupts, and
                          // such identifiers no longer count frames, so the loss is unset. With n
                          // of 4 there are 104 interrupts for 100 fetched frames, yet delivery
                          // must not fail as well: those four are already charged to the card.
                          s.count(RunCounter::StuckFrames) = n;
                          s.channels[0].interrupts += n;
                          s.channels[0].lostByIdentifiers.reset();
                      },
                      [](Thresholds &t, uint64_t n) { t.maxFailures = n; }, Reason::FailedFrames},
        ThresholdCase{"delivery_missed", VerdictPart::Delivery, 0,
                      [](StatisticsSnapshot &s, uint64_t n) {
                          // The interrupts rise along with the gaps, because these frames were
                          // announced and then not fetched.
                          s.count(RunCounter::IdentifierGaps) = n;
                          s.channels[0].interrupts += n;
                      },
                      [](Thresholds &t, uint64_t n) { t.maxMissed = n; }, Reason::FramesMissed},
        ThresholdCase{"delivery_missed_without_identifiers", VerdictPart::Delivery, 0,
                      [](StatisticsSnapshot &s, uint64_t n) {
                          // With no identifiers to go by, the missed frames are what the
                          // interrupts exceed the fetched frames by, less one. For n of 4 that is
                          // 105 - 100 - 1 = 4.
                          s.channels[0].lostByIdentifiers.reset();
                          s.channels[0].interrupts += n + 1;  // one may trail the last identifier
                      },
                      [](Thresholds &t, uint64_t n) { t.maxMissed = n; }, Reason::FramesMissed},
        ThresholdCase{"timing_channel1_card", VerdictPart::Timing, 1,
                      [](StatisticsSnapshot &s, uint64_t n) { s.count(RunCounter::LateCardIntervals) = n; },
                      [](Thresholds &t, uint64_t n) { t.maxLate = n; }, Reason::CardTime},
        ThresholdCase{"delivery_lost_interrupts_stamped", VerdictPart::Delivery, 0,
                      [](StatisticsSnapshot &s, uint64_t n) {
                          // The same n frames appear both as lost interrupts and as identifier
                          // gaps. The figure expected is n and not 2n, so they must not be added
                          // up. Timing passes meanwhile, as stamped frames are judged by the
                          // card's time.
                          s.channels[0].lostByIdentifiers = n;
                          s.count(RunCounter::IdentifierGaps) = n;
                      },
                      [](Thresholds &t, uint64_t n) { t.maxMissed = n; }, Reason::FramesMissed},
        ThresholdCase{"timing_channel1_not_stamped", VerdictPart::Timing, 1,
                      [](StatisticsSnapshot &s, uint64_t n) {
                          // With no frame stamped there is no card time, and the loss by
                          // identifiers is held against maxLate instead. The gaps stay at 0, so
                          // delivery does not fail along with it.
                          s.count(RunCounter::Verified) = 0;
                          s.count(RunCounter::NotStamped) = s.count(RunCounter::Fetched);
                          s.channels[0].lostByIdentifiers = n;
                      },
                      [](Thresholds &t, uint64_t n) { t.maxLate = n; }, Reason::IdentifiersOnly},
        ThresholdCase{"latency", VerdictPart::Latency, 0,
                      [](StatisticsSnapshot &s, uint64_t n) {
                          // The count must not be zero, or there would be no latency to judge. The
                          // maximum is in nanoseconds and the limit in milliseconds: 4 times Ms is
                          // reported as a figure of 4.
                          s.hostLatency.count = 100;
                          s.hostLatency.max = n * Ms;
                      },
                      [](Thresholds &t, uint64_t n) { t.maxLatencyMs = double(n); }, Reason::HostLatency}),
    [](const ::testing::TestParamInfo<ThresholdCase> &info) { return std::string(info.param.name); });

TEST(Judge, RatesHoldTheirFigureAgainstTheToleranceOnTheirOwnChannel)
{
    // At, inside and beyond the tolerance on each channel.
    StatisticsSnapshot s = cleanRun();
    Thresholds t;
    // The first rate belongs to channel 1, the second to channel 2. The cases put the tolerance at
    // 2 percent either way: 0.6 for 30 fps, so 29.41 passes while 29.39 and 30.61 fail, and 0.5
    // for 25 fps, so 25.5 just passes and 24.49 fails.
    t.rates = {30.0, 25.0};
    for (const auto &[fps1, fps2, pass1, pass2] :
         {std::tuple{30.0, 25.0, true, true}, std::tuple{29.41, 25.0, true, true}, std::tuple{29.39, 25.0, false, true},
          std::tuple{30.61, 25.0, false, true}, std::tuple{30.0, 24.49, true, false}, std::tuple{30.0, 25.5, true, true}}) {
        s.channels[0].fps = fps1;
        s.channels[1].fps = fps2;
        const Verdict v = judge(s, t, {});
        SCOPED_TRACE(fps1);
        EXPECT_EQ(partOf(v, VerdictPart::Rates, 1).outcome, pass1 ? Outcome::Pass : Outcome::Fail) << fps1;
        EXPECT_EQ(partOf(v, VerdictPart::Rates, 2).outcome, pass2 ? Outcome::Pass : Outcome::Fail) << fps2;
        EXPECT_EQ(partOf(v, VerdictPart::Rates, 2).figure, fps2);
    }
}

TEST(Judge, NothingFetchedFailsDeliveryAndARunThatDidNotEndWellNeverPasses)
{
    // An empty run has no failure to count, so it must be failed expressly for having fetched
    // nothing.
    EXPECT_EQ(partOf(judge(StatisticsSnapshot{}, {}, {}), VerdictPart::Delivery).reason, Reason::NothingFetched);
    for (const RunEnd end : {RunEnd::GoalNotReached, RunEnd::Interrupted, RunEnd::DeviceLibraryStuck, RunEnd::NoCard}) {
        RunEnding ending = endedBy(end);
        ending.stuckCall = "HudaqWaitForIrq";
        // The figures are those of a clean run, so nothing but the ending can make it fail.
        const Verdict v = judge(cleanRun(), {}, ending);
        EXPECT_FALSE(v.passed()) << int(end);
    }
    RunEnding stuck = endedBy(RunEnd::DeviceLibraryStuck);
    stuck.stuckCall = "HudaqWaitForIrq";
    EXPECT_EQ(endingText(judge(cleanRun(), {}, stuck), cleanRun()),
              "device library did not return from HudaqWaitForIrq");
    EXPECT_STREQ(verdictWord(judge(cleanRun(), {}, stuck)), "FAIL");
    RunEnding goal = endedBy(RunEnd::GoalNotReached);
    // The text takes the 100 frames from the snapshot, and the goal and the bound from the ending:
    // 30 * 1000 * Ms nanoseconds are the 30.000 s.
    goal.goalFrames = 1000;
    goal.boundNs = 30 * 1000 * Ms;
    EXPECT_EQ(endingText(judge(cleanRun(), {}, goal), cleanRun()), "goal not reached: 100 of 1000 frames in 30.000 s");
    // The counter-check to the failures above: the same figures with a default ending pass.
    EXPECT_TRUE(judge(cleanRun(), {}, {}).passed());
}

TEST(Judge, ChannelTwoTimingIsNotJudgedAndAResultFileFailureFails)
{
    // Not const, because a result file is written after the judging and its failure is added to
    // the finished verdict, which must then turn from passed to failed.
    Verdict v = judge(cleanRun(), {}, {});
    EXPECT_EQ(partOf(v, VerdictPart::Timing, 2).outcome, Outcome::NotJudged);
    EXPECT_EQ(partOf(v, VerdictPart::Latency).outcome, Outcome::NotJudged) << "reported only";
    EXPECT_TRUE(v.passed());
    addResultFailure(v, "cannot write \"run.csv\": No space left on device");
    EXPECT_FALSE(v.passed());
    EXPECT_EQ(partOf(v, VerdictPart::Results).outcome, Outcome::Fail);
}

TEST(Judge, AskedForLatencyWithoutAStampedFrameFails)
{
    StatisticsSnapshot s = cleanRun();
    s.count(RunCounter::Verified) = 0;
    // All frames were fetched but none carried a stamp, so hostLatency stays empty. Its zero
    // maximum would lie under the limit of 5 ms; the limit that was asked for must fail for want
    // of a figure and not pass on that zero.
    s.count(RunCounter::NotStamped) = s.count(RunCounter::Fetched);
    Thresholds t;
    t.maxLatencyMs = 5;
    EXPECT_EQ(partOf(judge(s, t, {}), VerdictPart::Latency).reason, Reason::NoLatencyFigure);
    EXPECT_FALSE(judge(s, t, {}).passed());
}

}  // namespace
