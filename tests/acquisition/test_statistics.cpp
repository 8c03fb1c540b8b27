// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's statistics and verification on the simulated card: a clean
// run counted exactly with its summary lines, each fault counted as its own
// failure with its own first-failure line and no other, and frames damaged
// or without a stamp after the card wrote them.

#include "BusyLoops.h"
#include "EngineRun.h"
#include "RegisterAccess.h"
#include "RunReport.h"
#include "RunVerdict.h"

#include <chrono>
#include <future>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tests compare this set as a whole, so a fault that also shows up as a second kind of failure is
// caught as well as one that is not counted.
std::set<FailureKind> failed(const StatisticsSnapshot &s)
{
    std::set<FailureKind> kinds;
    for (int k = 0; k < FailureKindCount; ++k)
        if (s.failures[size_t(k)].count != 0)
            kinds.insert(FailureKind(k));
    return kinds;
}

// The kinds whose first-failure line was logged, at level 2 (E).
std::set<FailureKind> firstFailureLines(const std::vector<LoggedLine> &lines)
{
    // The name is matched together with the words after it, so a kind whose name merely begins
    // like another's is not taken for it. The level and the single appearance are checked on the
    // way, so callers need only compare the set.
    std::set<FailureKind> kinds;
    for (const LoggedLine &line : lines)
        for (int k = 0; k < FailureKindCount; ++k)
            if (line.text.starts_with(std::string(FirstFailurePrefix) + failureName(FailureKind(k)) + " of this run")) {
                EXPECT_EQ(line.level, Error) << line.text;
                EXPECT_TRUE(kinds.insert(FailureKind(k)).second) << "logged twice: " << line.text;
            }
    return kinds;
}

// Calls mutate on the DMA buffer's pixels once a transfer has completed,
// before the engine reads them: the frame changed after the card wrote it.
class AfterTransfer : public RegisterObserver {
public:
    AfterTransfer(uint32_t *pixels, std::function<void(uint32_t *)> mutate)
        : pixels_(pixels), mutate_(std::move(mutate))
    {
        // There is one observer for the whole process. Setting this one replaces any other, and
        // the destructor leaves none, so two of them must not overlap. The object has to live for
        // as long as frames are to be altered.
        setRegisterObserver(this);
    }
    ~AfterTransfer() override { setRegisterObserver(nullptr); }

    void registerAccessed(RegisterAccessKind kind, volatile void *, uint32_t offset, uint32_t value) override
    {
        // The register reads zero until the transfer is done, so the engine's earlier looks at it
        // are passed over. mutate runs at each nonzero read: a second one within a frame would run
        // it again, and a change that toggles a bit would undo itself.
        if (kind == RegisterAccessKind::Read && offset == DMA_DONE && value != 0)
            mutate_(pixels_);
    }

private:
    // Not owned: the buffer belongs to the engine's side and must outlast this object.
    uint32_t *pixels_;
    std::function<void(uint32_t *)> mutate_;
};

using Statistics = EngineRun;

// Returns a copy, so it may be given a temporary Verdict. If the part is missing, the failure is
// recorded and a default part is returned, so that the caller can go on.
PartVerdict timingOfChannel1(const Verdict &verdict)
{
    for (const PartVerdict &p : verdict.parts)
        if (p.part == VerdictPart::Timing && p.channel == 1)
            return p;
    ADD_FAILURE() << "no timing part of channel 1";
    return {};
}

}  // namespace

TEST_F(Statistics, CleanRunCountsEveryFrameExactlyAndSaysSoInItsSummary)
{
    // Fatal failures inside a helper only leave the helper; the wrapper is what ends the test too.
    // The size matters for the transfer time checked at the end: 320 x 200 pixels of four bytes
    // are 256000 bytes.
    ASSERT_NO_FATAL_FAILURE(begin("width=320,height=200,rate1=30,rate2=25"));
    ASSERT_NO_FATAL_FAILURE(bothChannelsPolled(30, 30, 25));
    // This poll finds the last identifier again, which is the one repeat expected below.
    poll();  // nothing new

    const StatisticsSnapshot s = end();

    EXPECT_EQ(s.channels[0].interrupts, 30u);
    EXPECT_EQ(s.channels[1].interrupts, 25u);
    // Thirty interrupts enclose 29 intervals.
    EXPECT_EQ(s.channels[0].intervals.count, 29u);
    // A thirtieth of a second is no whole number of nanoseconds. Due times cut to whole ones,
    // 33333333, 66666666 and 100000000, are 33333333 or 33333334 apart.
    EXPECT_EQ(s.channels[0].intervals.min, 33333333u);
    EXPECT_EQ(s.channels[0].intervals.max, 33333334u);
    EXPECT_EQ(s.channels[1].intervals.median, 40000000u);
    EXPECT_EQ(s.channels[0].late, 0u);
    EXPECT_EQ(s.channels[0].lostByIdentifiers, 0u);
    EXPECT_EQ(s.channels[1].lostByIdentifiers, std::nullopt) << "channel 2 has no identifiers";
    EXPECT_EQ(s.count(RunCounter::Fetched), 30u);
    EXPECT_EQ(s.count(RunCounter::Verified), 30u);
    EXPECT_EQ(s.count(RunCounter::Repeats), 1u);
    // The counts are unsigned, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(s.count(RunCounter::IdentifierGaps) + s.count(RunCounter::NotStamped) + s.count(RunCounter::Torn) + s.count(RunCounter::WrongChannel) + s.count(RunCounter::IdentifierMismatches) + s.count(RunCounter::WrongFrames) +
                  s.count(RunCounter::SizeChanges) + s.count(RunCounter::StuckFrames) + s.transferFailures() + s.count(RunCounter::Stored) + s.count(RunCounter::StoreFailures),
              0u);
    // One duration per fetched frame: the repeat started no transfer.
    EXPECT_EQ(s.transfer.count, 30u);
    EXPECT_TRUE(failed(s).empty());
    EXPECT_TRUE(judge(s, {}, {}).passed());
    // The card stamps each frame at its due time: its own clock keeps the period.
    EXPECT_EQ(s.count(RunCounter::LateCardIntervals), 0u);
    // Within the stamp's millisecond over the run's 29 intervals.
    EXPECT_NEAR(double(s.cardPeriodNs), 33333333.0, 1e6 / 29);

    // The summary is the end of the log, so whatever was logged before its four lines is dropped.
    // The size is asserted first because stepping back four from the end of a shorter vector would
    // be undefined.
    std::vector<LoggedLine> logged = lines();
    ASSERT_GE(logged.size(), 4u);
    logged.erase(logged.begin(), logged.end() - 4);
    // The timing figures follow on a line of their own.
    EXPECT_TRUE(logged.back().text.starts_with("Timing: card period 33.3")) << logged.back().text;
    // The timing line was compared by its beginning alone. Once it is gone, the other three are
    // compared word for word.
    logged.pop_back();
    EXPECT_EQ(logged,
              (std::vector<LoggedLine>{
                  {Info, "Channel 1: interrupts 30, 30.00 fps, interval median 33.33 ms, p99 33.33 ms, late 0, lost 0."},
                  {Info, "Channel 2: interrupts 25, 25.00 fps, interval median 40.00 ms, p99 40.00 ms, late 0, lost 0."},
                  {Info, "Frames: fetched 30, verified 30, not stamped 0, torn 0, identifier gaps 0, repeats 1, wrong 0, "
                         "transfer failures 0 (no DMA information 0, time-out 0, refused 0), median transfer " +
                             milliseconds(s.transfer.median) + " ms, p99 " + milliseconds(s.transfer.p99) + " ms."}}));
    // The card's bandwidth of 1000 MB/s moves the 256000 bytes in 0.26 ms.
    EXPECT_EQ(milliseconds(s.transfer.median), "0.26");
}

TEST_F(Statistics, PollsSlowerThanTheCardCountFramesNeverFetchedAgainstDelivery)
{
    ASSERT_NO_FATAL_FAILURE(begin("width=64,height=48,rate2=0"));
    // Ten rounds of two frames and one poll make 20 frames, of which 10 are fetched. The first
    // poll has no earlier identifier to compare with, so the frame before it goes unnoticed and 9
    // gaps remain.
    for (int i = 0; i < 10; ++i) {
        ASSERT_NO_FATAL_FAILURE(frame());
        ASSERT_NO_FATAL_FAILURE(frame());
        poll();
    }
    const StatisticsSnapshot s = end();
    EXPECT_EQ(s.count(RunCounter::Fetched), 10u);
    EXPECT_EQ(s.count(RunCounter::IdentifierGaps), 9u) << "one frame between two polls, the first poll's own not counted";
    EXPECT_EQ(s.channels[0].lostByIdentifiers, 0u);
    EXPECT_TRUE(failed(s).empty()) << "no failure of the card";
    // The gaps are the host's doing: all interrupts arrived, so the card part passes and delivery
    // alone fails. The parts are addressed by position here, card first and delivery second.
    const Verdict verdict = judge(s, {}, {});
    EXPECT_EQ(verdict.parts[0].outcome, Outcome::Pass) << "card";
    ASSERT_EQ(verdict.parts[1].part, VerdictPart::Delivery);
    EXPECT_EQ(verdict.parts[1].outcome, Outcome::Fail);
    EXPECT_EQ(verdict.parts[1].figure, 9);
    Thresholds allowed;
    // A limit equal to the figure passes.
    allowed.maxMissed = 9;
    EXPECT_TRUE(judge(s, allowed, {}).passed());
}

struct FaultCase {
    const char *name;
    const char *config;
    uint32_t faults;  // switched on once the run has begun
    // The exact set expected, both among the counted failures and among the logged first-failure
    // lines.
    std::set<FailureKind> kinds;
    // Checks beyond the set: how often the fault was counted and what it must not have touched.
    std::function<void(const StatisticsSnapshot &)> counts;
};

void PrintTo(const FaultCase &c, std::ostream *out) { *out << c.name; }

class StatisticsFault : public EngineRun, public testing::WithParamInterface<FaultCase> {};

TEST_P(StatisticsFault, IsCountedAsItsOwnFailureAndLoggedOnceAtItsFirst)
{
    const FaultCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(begin(c.config));
    // The fault is switched on after begin, so the start is undisturbed and the fault meets the
    // six frames that follow.
    ASSERT_EQ(hudaqSimSetFaults(h, c.faults), 0);
    ASSERT_NO_FATAL_FAILURE(framesPolled(6));

    // The run is ended before the log is compared, so a first-failure line logged at the stop
    // would be noticed too.
    const StatisticsSnapshot s = end();

    EXPECT_EQ(failed(s), c.kinds);
    EXPECT_EQ(firstFailureLines(lines()), c.kinds);
    const Verdict verdict = judge(s, {}, {});
    EXPECT_FALSE(verdict.passed());
    EXPECT_EQ(verdict.parts[0].outcome, Outcome::Fail) << "the card part";
    c.counts(s);
}

// One row per fault. The name becomes the suffix of the test's name, so it must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, StatisticsFault,
    testing::Values(
        FaultCase{"dmahang", "width=64,height=48", HUDAQ_SIM_FAULT_DMAHANG, {FailureKind::TimeOut},
                  [](const StatisticsSnapshot &s) {
                      // Each of the six transfers ran into the time-out. The interrupts kept
                      // coming in time nevertheless, so the failed transfers must not show up as
                      // late intervals.
                      EXPECT_EQ(s.count(RunCounter::TimeOuts), 6u);
                      EXPECT_EQ(s.count(RunCounter::Fetched), 0u);
                      EXPECT_EQ(s.channels[0].late, 0u);
                  }},
        FaultCase{"dmalate", "width=64,height=48", HUDAQ_SIM_FAULT_DMALATE, {FailureKind::TimeOut},
                  [](const StatisticsSnapshot &s) {
                      // A transfer that completes too late is treated like one that never does: it
                      // counts as a time-out, and its frame is not fetched.
                      EXPECT_EQ(s.count(RunCounter::TimeOuts), 6u);
                      EXPECT_EQ(s.count(RunCounter::Fetched), 0u);
                  }},
        FaultCase{"dmainfo", "width=64,height=48", HUDAQ_SIM_FAULT_DMAINFO, {FailureKind::NoDmaInfo},
                  [](const StatisticsSnapshot &s) {
                      // The total equals this one count, so none of the six was also booked as a
                      // time-out or as refused.
                      EXPECT_EQ(s.count(RunCounter::NoDmaInformation), 6u);
                      EXPECT_EQ(s.transferFailures(), 6u);
                  }},
        FaultCase{"wrongid", "width=64,height=48", HUDAQ_SIM_FAULT_WRONGID, {FailureKind::WrongFrame},
                  [](const StatisticsSnapshot &s) {
                      // A frame with a wrong identifier is turned away, so it does not reach the
                      // fetched count.
                      EXPECT_EQ(s.count(RunCounter::WrongFrames), 6u);
                      EXPECT_EQ(s.count(RunCounter::Fetched), 0u);
                  }},
        FaultCase{"stuckid", "width=64,height=48", HUDAQ_SIM_FAULT_STUCKID, {FailureKind::StuckIdentifier},
                  [](const StatisticsSnapshot &s) {
                      // Six frames came under one identifier: the first is fetched and the five
                      // polls after it find nothing new.
                      EXPECT_EQ(s.count(RunCounter::Fetched), 1u);
                      EXPECT_EQ(s.count(RunCounter::Repeats), 5u);
                      // Five frames held back; the first interrupt after the
                      // identifier may be its own, so four are counted.
                      EXPECT_EQ(s.count(RunCounter::StuckFrames), 4u);
                      EXPECT_EQ(s.channels[0].lostByIdentifiers, std::nullopt) << "identifiers that count no frames";
                  }},
        FaultCase{"resize", "width=64,height=48,resizeevery=1", HUDAQ_SIM_FAULT_RESIZE, {FailureKind::SizeChange},
                  [](const StatisticsSnapshot &s) {
                      // The first of the six frames has no predecessor to differ from, hence five
                      // changes. The frames themselves are sound, so all six are verified although
                      // the change of size counts as a failure.
                      EXPECT_EQ(s.count(RunCounter::SizeChanges), 5u);
                      EXPECT_EQ(s.count(RunCounter::Verified), 6u);
                  }},
        FaultCase{"oversize", "width=64,height=48,buffer=1", HUDAQ_SIM_FAULT_OVERSIZE, {FailureKind::Refused},
                  [](const StatisticsSnapshot &s) {
                      // Frames that do not fit the buffer are refused, so nothing is fetched and
                      // nothing is written past its end.
                      EXPECT_EQ(s.count(RunCounter::Refused), 6u);
                      EXPECT_EQ(s.count(RunCounter::Fetched), 0u);
                  }}),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

TEST_F(Statistics, LostInterruptsShowAsLateHostIntervalsAndFailDeliveryByTheIdentifiers)
{
    ASSERT_NO_FATAL_FAILURE(begin("width=64,height=48,rate2=0"));
    // A second of frames gives the median the late intervals are held against.
    ASSERT_NO_FATAL_FAILURE(framesPolled(31));
    // Of the 20 frames made under this fault, half raise no interrupt. They are not polled, so the
    // host's interrupt times and the identifiers must show the loss.
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_LOSTIRQ), 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_NO_FATAL_FAILURE(frame());
    ASSERT_EQ(hudaqSimSetFaults(h, 0), 0);
    // One frame with its interrupt closes the last interval, and its identifier, once polled,
    // reveals all the frames that came before it.
    ASSERT_NO_FATAL_FAILURE(frame());
    poll();

    const StatisticsSnapshot s = end();

    const HudaqSimCounters card = counters();
    // The card made 31 + 20 + 1 = 52 frames and the host counted 42 interrupts.
    const uint64_t lost = card.frames1 - s.channels[0].interrupts;
    EXPECT_EQ(lost, 10u);
    EXPECT_EQ(s.channels[0].lostByIdentifiers, lost);
    // Each lost interrupt leaves one interval of twice the period, so ten losses make ten late
    // intervals, and each of these stands for one missing frame.
    EXPECT_EQ(s.channels[0].late, 10u);
    EXPECT_EQ(s.channels[0].lostByTiming, 10u);
    // Identifiers and timing are two views of the same loss, so the result is 10 and not their
    // sum.
    EXPECT_EQ(s.channels[0].lost(), 10u);
    // The card's own clock kept time: the host intervals are late, the card's are not.
    EXPECT_EQ(s.count(RunCounter::LateCardIntervals), 0u);
    EXPECT_EQ(failed(s), (std::set{FailureKind::LostByIdentifiers}));
    EXPECT_EQ(firstFailureLines(lines()), (std::set{FailureKind::LostByIdentifiers}));
    // Stamped frames: the card's clock passes timing; every frame the
    // identifiers show produced but never fetched fails delivery.
    const Verdict verdict = judge(s, {}, {});
    EXPECT_EQ(timingOfChannel1(verdict).outcome, Outcome::Pass);
    ASSERT_EQ(verdict.parts[1].part, VerdictPart::Delivery);
    EXPECT_EQ(verdict.parts[1].outcome, Outcome::Fail);
    // The identifiers jump from the last polled frame, the 31st, to the 52nd, passing over 20. The
    // ten lost interrupts are among these and are not added on top.
    EXPECT_EQ(verdict.parts[1].figure, 20);
    // 31 frames polled one by one, and the one after the pause.
    EXPECT_EQ(s.count(RunCounter::Fetched), 32u);
    EXPECT_EQ(s.count(RunCounter::IdentifierGaps), 20u) << "the polls paused, which only informs";
}

TEST_F(Statistics, AFrameWhoseSizeChangesBetweenItsReadsIsNeverVerified)
{
    // The fault is part of the configuration here, so the size already alternates from the start
    // of the run.
    ASSERT_NO_FATAL_FAILURE(begin("width=64,height=48,resizeevery=1,fault=resize"));
    ASSERT_NO_FATAL_FAILURE(framesPolled(1));
    // Right after FRAME_FORMAT is read, the card moves on to a frame of the
    // other size, which FRAME_ID then names.
    struct NextFrameAfterFormat : RegisterObserver {
        HUDAQHANDLE card;
        void registerAccessed(RegisterAccessKind kind, volatile void *, uint32_t offset, uint32_t) override
        {
            // The frame is advanced from inside the engine's own register read, which places it
            // exactly between the two reads without any timing between threads.
            if (kind == RegisterAccessKind::Read && offset == FRAME_FORMAT)
                hudaqSimAdvanceFrames(card, 1, 1);
        }
    } observer;
    observer.card = h;
    setRegisterObserver(&observer);
    // No frame is made before this poll, as the observer supplies it. The engine then holds the
    // format of the old frame and the identifier of the new one, and the stamp cannot agree with
    // both.
    const PolledFrame frame = poll();
    // The observer is a local object and would advance the card at each further read of the
    // format, so it is removed right after the one poll.
    setRegisterObserver(nullptr);
    // That frame did not come through frame(), so the interrupt thread's return to its wait is
    // awaited here before the run is ended.
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());

    // A torn frame is still handed to the caller, marked by its check; it is not withheld.
    ASSERT_NE(frame.pixels, nullptr);
    EXPECT_EQ(frame.check, FrameCheck::Torn);
    const StatisticsSnapshot s = end();
    EXPECT_EQ(s.count(RunCounter::Verified), 1u);
    EXPECT_EQ(s.count(RunCounter::Torn), 1u);
}

TEST_F(Statistics, OnePixelChangedAfterTheCardWroteItMakesTheFrameTorn)
{
    ASSERT_NO_FATAL_FAILURE(begin("width=64,height=48,rate2=0"));
    ASSERT_NO_FATAL_FAILURE(framesPolled(2));
    {
        // The pixel lies in row 30, column 17, well away from the first 16 pixels that hold the
        // stamp. The stamp stays readable, so the frame must come out torn and not as one without
        // a stamp. The inner block ends the damage before the run is ended.
        const AfterTransfer damage(static_cast<uint32_t *>(transferredPixels(host, 0)),
                                   [](uint32_t *pixels) { pixels[64 * 30 + 17] ^= 0x000100; });
        ASSERT_NO_FATAL_FAILURE(framesPolled(1));
    }
    const StatisticsSnapshot s = end();
    EXPECT_EQ(s.count(RunCounter::Verified), 2u);
    EXPECT_EQ(s.count(RunCounter::Torn), 1u);
    EXPECT_EQ(failed(s), std::set{FailureKind::Torn});
    const Verdict verdict = judge(s, {}, {});
    // Under default thresholds not a single failed frame is allowed, and the line names the kind
    // that made up the figure.
    EXPECT_EQ(partLine(verdict.parts[0]), "card: FAIL, failed frames 1, at most 0 (torn 1)");
    EXPECT_EQ(firstFailureLines(lines()), std::set{FailureKind::Torn});
}

TEST_F(Statistics, FramesWithoutAStampAreNotStampedAndNoFailure)
{
    ASSERT_NO_FATAL_FAILURE(begin("width=64,height=48,rate2=0"));
    // Clearing the first 16 pixels, 64 bytes, wipes out the stamp. The observer stays in place for
    // the whole test, so all three frames lose theirs.
    const AfterTransfer unstamp(static_cast<uint32_t *>(transferredPixels(host, 0)),
                                [](uint32_t *pixels) { std::memset(pixels, 0, 16 * 4); });
    ASSERT_NO_FATAL_FAILURE(framesPolled(3));

    const StatisticsSnapshot s = end();

    EXPECT_EQ(s.count(RunCounter::NotStamped), 3u);
    EXPECT_EQ(s.count(RunCounter::Verified), 0u);
    EXPECT_TRUE(failed(s).empty());
    // A card that stamps nothing can still pass; its timing is then judged by the identifiers
    // alone.
    EXPECT_TRUE(judge(s, {}, {}).passed());
    EXPECT_EQ(timingOfChannel1(judge(s, {}, {})).reason, Reason::IdentifiersOnly) << "no card time without a stamp";
}

TEST_F(Statistics, FetchingOnEachInterruptFetchesEveryFrameOnItsOwnThread)
{
    // The environment is set before the engine starts video, since that is when the simulated card
    // is opened.
    setenv("HUDAQ_SIM", "clock=manual,width=64,height=48,rate2=0", 1);
    engine = std::make_unique<Acquisition>(nullptr, nullptr);
    ASSERT_TRUE(engine->startVideo(false, Acquisition::FetchMode::OnInterrupt));
    // The test starts the engine itself and not through begin, so the handle that the fixture's
    // helpers use has to be filled in here.
    h = engine->device;
    // The interrupt thread, and the fetch thread in a transfer.
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, 2), 0);
    ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
    for (uint64_t i = 1; i <= 10; ++i) {
        ASSERT_NO_FATAL_FAILURE(frame());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The next frame waits until this one has been fetched. Made without waiting, two frames
        // could fall to one fetch and show as a gap. The deadline turns a lost wake-up into a
        // failure instead of an endless loop.
        while (engine->statistics().snapshot().count(RunCounter::Fetched) < i)
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "frame " << i << " not fetched";
    }
    engine->stopVideo(false);

    const StatisticsSnapshot s = engine->statistics().snapshot();
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.count(RunCounter::Fetched), 10u);
    EXPECT_EQ(s.count(RunCounter::Verified), 10u);
    EXPECT_EQ(s.count(RunCounter::IdentifierGaps), 0u);
    EXPECT_EQ(s.count(RunCounter::Repeats), 0u);
    EXPECT_EQ(s.channels[0].interrupts, 10u);
    // Stopping must leave the stop word as the last one written to the control register, with
    // nothing written after it.
    EXPECT_EQ(stats(0, VIDEO_CONTROL_A).lastValue, videoStopWord(false));
}

class StatisticsCleanCheck : public EngineRun, public testing::WithParamInterface<int> {};

constexpr auto BusyPatience = std::chrono::minutes(2);

TEST_P(StatisticsCleanCheck, ACleanCardPassesEveryPartBesideBusyLoops)
{
    const int rate1 = GetParam();
    constexpr int Rate2 = 25;
    // Lives to the end of the test, so the load covers the start, the frames and the stop alike.
    const BusyLoops busy;
    ASSERT_NO_FATAL_FAILURE(
        beginFetchingOnInterrupt("width=64,height=48,rate1=" + std::to_string(rate1) + ",rate2=25", rate1));
    // A second of both channels, each frame at its own time, each frame
    // of channel 1 fetched by the thread its interrupt wakes.
    const auto due = [](int n, int rate) { return int64_t(n) * 1000000000 / rate; };
    int n1 = 0, n2 = 0;
    while (n1 < rate1) {
        // The channel whose next frame is due first goes next. On a tie this is false and channel
        // 1 is advanced, which brings channel 2's frame along at the same instant.
        const bool second = due(n2 + 1, Rate2) < due(n1 + 1, rate1);
        ASSERT_NO_FATAL_FAILURE(frame(second ? 2 : 1));
        if (second) {
            ++n2;
            // Channel 2's frames are counted by their interrupts and not fetched, so there is
            // nothing to wait for.
            continue;
        }
        // Adds 1 on a tie, such as the 6th frame at 30 fps and the 5th at 25, both due at 200 ms.
        // It has to come before n1 moves on. The last frames of both channels tie at one second,
        // so the loop ends with n2 at 25.
        n2 += due(n2 + 1, Rate2) == due(n1 + 1, rate1);
        ++n1;
        // Beside a busy loop on every core (and under Wine, beside other
        // tests doing the same) a fetch may wait long for a core: the bound
        // only ends a lost wake-up, and the loop leaves its core to others.
        const auto deadline = std::chrono::steady_clock::now() + BusyPatience;
        while (engine->statistics().snapshot().count(RunCounter::Fetched) < uint64_t(n1)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "frame " << n1 << " not fetched";
            std::this_thread::yield();
        }
    }
    engine->stopVideo(false);

    const StatisticsSnapshot s = engine->statistics().snapshot();
    Thresholds thresholds;
    thresholds.rates = {double(rate1), double(Rate2)};
    const Verdict verdict = judge(s, thresholds, {});
    // Goes through the parts one by one so that a failing part is reported with its own line;
    // passed() alone would not say which it was.
    for (const PartVerdict &part : verdict.parts)
        EXPECT_NE(part.outcome, Outcome::Fail) << partLine(part);
    EXPECT_TRUE(verdict.passed());
    EXPECT_EQ(s.count(RunCounter::Verified), uint64_t(n1));
    EXPECT_EQ(s.channels[1].interrupts, uint64_t(n2));
}

// The rates give test names such as At30Fps. At 240 fps the card's frames are little more than 4
// ms apart.
INSTANTIATE_TEST_SUITE_P(Rates, StatisticsCleanCheck, testing::Values(30, 60, 240),
                         [](const auto &info) { return "At" + std::to_string(info.param) + "Fps"; });

TEST_F(Statistics, TheFetchLimitReachedWakesTheFrontEndThatAwaitsIt)
{
    setenv("HUDAQ_SIM", "clock=manual,width=64,height=48,rate2=0", 1);
    engine = std::make_unique<Acquisition>(nullptr, nullptr);
    // The limit is set before video starts, so the first frame already counts towards it.
    engine->setFetchLimit(3);
    ASSERT_TRUE(engine->startVideo(false, Acquisition::FetchMode::OnInterrupt));
    h = engine->device;
    ASSERT_EQ(hudaqSimSetAutoAdvance(h, 2), 0);
    // With a wait of zero this returns at once and shows that the limit does not count as reached
    // from the start.
    EXPECT_FALSE(engine->awaitFetchLimit(std::chrono::milliseconds(0))) << "nothing fetched yet";
    // Frames come until the third is fetched; the awaiting ends with it,
    // long before an hour.
    auto frames = std::async(std::launch::async, [this] {
        // This loop does not wait for fetches, so it may make more than three frames before it
        // sees the limit. The count of exactly 3 below therefore shows that the engine itself
        // stops fetching.
        while (!engine->fetchLimitReached())
            frame();
    });
    EXPECT_TRUE(engine->awaitFetchLimit(std::chrono::hours(1)));
    // Joins the producing thread before the engine is stopped, as its loop still uses the engine
    // and the card.
    frames.get();
    EXPECT_EQ(engine->statistics().snapshot().count(RunCounter::Fetched), 3u);
    engine->stopVideo(false);
}

TEST_F(Statistics, StoppingVideoLetsTheInterruptThreadLeaveItsWaitWithoutItsTimeOut)
{
    // On the manual clock without auto-advance a wait's time-out never comes:
    // the thread can leave only because the card ended its wait at the stop.
    setenv("HUDAQ_SIM", "clock=manual,width=64,height=48,rate1=30,rate2=0", 1);
    engine = std::make_unique<Acquisition>(nullptr, nullptr);
    // In this mode fetching is left to a timer's polls, and the test makes none, so the three
    // frames are counted by the interrupt thread but not fetched.
    ASSERT_TRUE(engine->startVideo(false, Acquisition::FetchMode::OnTimer));
    h = engine->device;
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(frame());

    engine->stopVideo(false);
    // What the card thread does within a millisecond with the real clock.
    hudaqSimSync(h);
    // Patience merely bounds the wait for a thread that would not leave; the thread's end and its
    // exit code are what is tested.
    ASSERT_TRUE(engine->irqThread.waitFor(Patience)) << "the thread still waits";
    EXPECT_TRUE(engine->end().allEnded);
    EXPECT_EQ(engine->irqThread.exitCode(), IRQ_THREAD_STOPPED);
    EXPECT_EQ(engine->frame0Count.load(), 3u);
    // Done last, since the checks above read the engine's members. The handle must be cleared
    // afterwards so that the fixture does not use a device already closed.
    engine.reset();
    h = 0;  // closed by the engine
}

TEST_F(Statistics, AStartWithoutACardSaysSoInTheLog)
{
    setenv("HUDAQ_SIM", "clock=manual,fault=nocard", 1);
    engine = std::make_unique<Acquisition>(nullptr, nullptr);

    EXPECT_FALSE(engine->startVideo(false, Acquisition::FetchMode::OnInterrupt));

    // A failed start leaves no trace of a run: no device handle is held and the statistics are not
    // running.
    EXPECT_EQ(engine->device, 0u);
    EXPECT_FALSE(engine->statistics().running());
    // The whole log is compared, so the missing card is reported by this one line, with no summary
    // of a run that did not take place.
    EXPECT_EQ(lines(), (std::vector<LoggedLine>{
                           {Error, "Start Video: no HUDAQ device found by the device library " + lib.name() + "."}}));
}
