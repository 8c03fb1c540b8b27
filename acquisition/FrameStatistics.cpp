// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameStatistics.h"

#include "FrameTransfer.h"
#include "LogMessage.h"
#include "RunReport.h"
#include "StatisticsClock.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {

// Identifier steps of half the range or more are steps back.
constexpr uint32_t ForwardLimit = 0x80000000;
// A counted interrupt may trail the identifier read just before it.
constexpr uint64_t CountLag = 1;
// A repeat after this many channel 1 interrupts is a stuck identifier: with
// one, the interrupt may belong to the identifier itself.
constexpr uint32_t StuckAfterInterrupts = 2;
constexpr double NsPerS = 1e9;
constexpr int64_t NsPerMs = 1000000;
// A card interval is late beyond LateNumerator / LateDenominator of the
// card's period, plus the stamp's resolution of a millisecond.
constexpr uint64_t LateNumerator = 3;
constexpr uint64_t LateDenominator = 2;
constexpr uint64_t StampResolutionNs = NsPerMs;
// The median the card's intervals are judged against is taken again after
// each interval at first, then after every this many.
constexpr uint64_t MedianEvery = 64;

}  // namespace

FrameStatistics::FrameStatistics(ChannelStatistics &channel1, ChannelStatistics &channel2,
                                 const std::atomic<uint32_t> &channel1Count)
    : channels_{&channel1, &channel2}, channel1Count_(channel1Count)
{
    // -1 marks a kind that has not happened, since 0 would be a valid time at the run's very
    // start.
    for (auto &first : failureFirstNs_)
        first.store(-1, std::memory_order_relaxed);
}

// Clears what the last run left, but keeps the expected period and the record sink, which are set
// between runs.
void FrameStatistics::beginRun()
{
    for (Counter &c : counts_)
        c.store(0, std::memory_order_relaxed);
    transfer_.reset();
    cardIntervals_.reset();
    hostLatency_.reset();
    cardPeriodNs_.store(0, std::memory_order_relaxed);
    for (int k = 0; k < FailureKindCount; ++k) {
        failureCounts_[k].store(0, std::memory_order_relaxed);
        failureFirstNs_[k].store(-1, std::memory_order_relaxed);
    }
    lateLogged_.fill(false);
    haveFormat_ = false;
    frameSize_.store(0, std::memory_order_relaxed);
    haveIdentifier_ = false;
    stuckCounted_ = 0;
    identifierAdvance_ = 0;
    identifiersCountFrames_.store(true, std::memory_order_relaxed);
    lostByIdentifiers_.store(0, std::memory_order_relaxed);
    measuredPeriodNs_ = 0;
    pending_.reset();
    firstPredatesRun_ = false;
    haveCardTime_ = false;
    cardSpanNs_ = 0;
    cardSpanFrames_ = 0;
    haveOffset_ = false;
    rows_ = 0;
    previousPollNs_ = -1;
    for (ChannelStatistics *channel : channels_)
        channel->beginRun();
    const int64_t now = statisticsNow();
    startNs_.store(now, std::memory_order_relaxed);
    endNs_.store(now, std::memory_order_relaxed);
    // Stored last and with release: a thread that sees running() true through its acquire load
    // also sees the cleared counts and the new start time.
    running_.store(true, std::memory_order_release);
}

void FrameStatistics::endRun()
{
    if (!running())
        return;
    // Must come while the run is still open, so that a late interval since the last poll gets its
    // line before the summaries.
    reportPending();
    endNs_.store(statisticsNow(), std::memory_order_relaxed);
    running_.store(false, std::memory_order_release);
    // Taken after running_ is cleared, so the elapsed time comes from the fixed endNs_ and all the
    // summary lines share one set of figures.
    const StatisticsSnapshot s = snapshot();
    for (int channel = 0; channel < 2; ++channel)
        LogMessage(channelSummaryLine(s, channel).c_str(), Info).send();
    LogMessage(framesSummaryLine(s).c_str(), Info).send();
    LogMessage(timingSummaryLine(s).c_str(), Info).send();
}

void FrameStatistics::logFirst(FailureKind kind, int64_t atNs, const char *detail)
{
    LogMessage(firstFailureLine(kind, atNs, detail).c_str(), Error).send();
}

// add is a separate load and store, not one atomic increment, so only the fetching thread may
// count; other threads just read the totals.
void FrameStatistics::count(RunCounter counter, uint64_t by) { add(counts_[size_t(counter)], by); }

void FrameStatistics::fail(FailureKind kind, uint64_t by, const char *detail)
{
    Counter &failures = failureCounts_[size_t(kind)];
    // Read before the add: a zero count is what marks the first failure of this kind in the run,
    // and later ones are counted without a line.
    const bool first = failures.load(std::memory_order_relaxed) == 0;
    add(failures, by);
    if (!first)
        return;
    const int64_t at = statisticsNow() - startNs_.load(std::memory_order_relaxed);
    failureFirstNs_[size_t(kind)].store(at, std::memory_order_relaxed);
    logFirst(kind, at, detail);
}

// Counts twice, under the counter and under the failure kind its row names. The kind is
// dereferenced, so the counter must be one that has a failure kind. The detail is formatted on
// each call, even when no line is logged, and is cut to fit the buffer.
void FrameStatistics::fail(RunCounter counter, uint64_t by, const char *detailFormat, ...)
{
    count(counter, by);
    char detail[256];
    va_list args;
    va_start(args, detailFormat);
    std::vsnprintf(detail, sizeof detail, detailFormat, args);
    va_end(args);
    fail(*counterRow(counter).failure, by, detail);
}

void FrameStatistics::reportPending()
{
    // Late host intervals are the host's wake-up, not the card's: logged
    // once as information.
    const int64_t start = startNs_.load(std::memory_order_relaxed);
    for (int channel = 0; channel < 2; ++channel) {
        if (lateLogged_[size_t(channel)])
            continue;
        const LateInterval late = channels_[channel]->firstLate();
        // A negative time means the channel has seen no late interval yet, so it is looked at
        // again at the next poll.
        if (late.atNs < 0)
            continue;
        lateLogged_[size_t(channel)] = true;
        LogMessage(Info, "%s", firstLateHostLine(channel, late.atNs - start, late.intervalNs, late.medianNs).c_str())
            .send();
    }
}

void FrameStatistics::beginPoll()
{
    const int64_t now = statisticsNow();
    row_ = FrameRecord{};
    row_.index = rows_++;
    row_.hostNs = now - startNs_.load(std::memory_order_relaxed);
    row_.hostIntervalNs = previousPollNs_ < 0 ? -1 : now - previousPollNs_;
    previousPollNs_ = now;
    // Kept so that finishRow can tell a failure counted during this poll from those of earlier
    // polls.
    for (std::size_t i = 0; i < std::size(FailuresWithoutOutcome); ++i)
        countsAtPoll_[i] = counts_[size_t(FailuresWithoutOutcome[i].counter)].load(std::memory_order_relaxed);
}

// Ends the poll's row and hands it to the sink, so the row's fields must be filled before the
// call. The loop stops once the outcome is a failure, so the table's order decides: a repeat that
// counted both stuck frames and a size change is recorded as StuckIdentifier, and a torn frame
// stays Torn.
void FrameStatistics::finishRow(FrameOutcome outcome)
{
    // A failure a poll's earlier step counted (the size read, a held
    // identifier) marks a row that ends in no failure of its own.
    for (std::size_t i = 0; i < std::size(FailuresWithoutOutcome) && !cardFailed(outcome); ++i)
        if (counts_[size_t(FailuresWithoutOutcome[i].counter)].load(std::memory_order_relaxed) != countsAtPoll_[i])
            outcome = FailuresWithoutOutcome[i].outcome;
    row_.outcome = outcome;
    if (sink_)
        sink_->record(row_);
}

void FrameStatistics::noResources()
{
    fail(RunCounter::NoResources, 1, "the device library gives no resources for the card");
    finishRow(FrameOutcome::NoResources);
}

void FrameStatistics::frameFormat(FrameSize size)
{
    // The first poll of a run has no earlier size to differ from, so it only sets one.
    if (haveFormat_ && (size.width != lastFormat_.width || size.height != lastFormat_.height))
        fail(RunCounter::SizeChanges, 1, "%ux%u became %ux%u", lastFormat_.width, lastFormat_.height, size.width,
             size.height);
    haveFormat_ = true;
    lastFormat_ = size;
    // Both halves go into one atomic word, so another thread cannot read a new width with an old
    // height.
    frameSize_.store(uint64_t(size.width) << 32 | size.height, std::memory_order_relaxed);
    row_.width = size.width;
    row_.height = size.height;
}

void FrameStatistics::repeat(uint32_t frameId)
{
    count(RunCounter::Repeats);
    row_.frameId = frameId;
    if (haveIdentifier_ && frameId == previousId_) {
        const uint32_t heldBack = framesHeldBack(frameId);
        // framesHeldBack gives a total for this identifier, not an increase. If successive polls
        // give 1, 1 and 3, the counter rises by 1, 0 and 2.
        if (heldBack > stuckCounted_) {
            const uint32_t more = heldBack - stuckCounted_;
            stuckCounted_ = heldBack;
            fail(RunCounter::StuckFrames, more, "identifier %X stayed while %u more frames were due", frameId,
                 heldBack);
            // The identifier has stood still while interrupts may have gone on, which can show
            // that the identifiers do not count frames.
            updateLostByIdentifiers();
        }
    }
    finishRow(FrameOutcome::Repeat);
}

// Prefers the card's own time, which needs a verified frame with this very identifier and a known
// period; otherwise it falls back to counting interrupts. The result is the total held back since
// the identifier was first read, 0 when nothing is overdue.
uint32_t FrameStatistics::framesHeldBack(uint32_t frameId) const
{
    const uint64_t period = judgingPeriod();
    if (haveCardTime_ && cardId_ == frameId && haveOffset_ && period != 0) {
        // The card's time now is at least the poll's time less the quickest
        // offset seen; a late poll alone holds nothing back. A frame after
        // this one is held back once it is as late as a late card interval.
        const int64_t cardNow = startNs_.load(std::memory_order_relaxed) + row_.hostNs - minOffsetNs_;
        const int64_t held = cardNow - cardNs_;
        // Scaled by LateDenominator to stay in whole numbers. With a period of 40 ms this is 122
        // ms, so nothing is held back until held passes 61 ms.
        const uint64_t lateAfter = period * LateNumerator + StampResolutionNs * LateDenominator;
        if (held <= 0 || uint64_t(held) * LateDenominator <= lateAfter)
            return 0;
        // The subtraction cannot go below zero, since the test above left only times beyond one
        // and a half periods plus the resolution, and the result is at least 1. At 40 ms, 62 ms
        // gives (62 - 1 - 20) / 40 = 1, and 101 ms gives 2.
        return uint32_t((uint64_t(held) - StampResolutionNs - period / 2) / period);
    }
    // Without the card's time, the channel 1 interrupts since the identifier
    // was first read: the first may be its own.
    const uint32_t since = channel1Count_.load(std::memory_order_relaxed) - irqCountAtId_;
    // Unsigned subtraction stays right when the interrupt count wraps. One interrupt gives 0, two
    // give 1, three give 2.
    return since >= StuckAfterInterrupts ? since - 1 : 0;
}

void FrameStatistics::wrongFrame(uint32_t frameId)
{
    row_.frameId = frameId;
    fail(RunCounter::WrongFrames, 1, "identifier %X", frameId);
    finishRow(FrameOutcome::WrongFrame);
}

// Holds the identifier's advance since the run's first one against the interrupts over the same
// span. The first identifier only sets both starting points; each later one adds its step.
void FrameStatistics::newIdentifier(uint32_t frameId)
{
    row_.frameId = frameId;
    const uint32_t irqCount = channel1Count_.load(std::memory_order_relaxed);
    if (!haveIdentifier_) {
        haveIdentifier_ = true;
        firstIrqCount_ = irqCount;
        firstId_ = frameId;
        // No interrupt counted yet means the frame was already there when the run began; cardTime
        // then leaves its stamp out of the timing.
        firstPredatesRun_ = channels_[0]->interrupts() == 0;
    } else {
        // Modulo 2^32, so FFFFFFFF to 0 is a step of 1, while 5 to 3 gives FFFFFFFE and is taken
        // as a step back.
        const uint32_t step = frameId - previousId_;
        if (step == 0 || step >= ForwardLimit) {
            // Stays false until the next beginRun: after one step back the advance no longer says
            // how many frames the card made.
            identifiersCountFrames_.store(false, std::memory_order_relaxed);
        } else {
            identifierAdvance_ += step;
            // A step of 4 means three identifiers were never read by a poll. That alone does not
            // show that the card lost them, as the polls may have been too slow.
            if (step > 1)
                count(RunCounter::IdentifierGaps, step - 1);
        }
    }
    // These follow the step's use of the old identifier, and they restart the count of held back
    // frames for the new one.
    previousId_ = frameId;
    irqCountAtId_ = irqCount;
    stuckCounted_ = 0;
    updateLostByIdentifiers();
}

void FrameStatistics::updateLostByIdentifiers()
{
    if (!identifiersCountFrames_.load(std::memory_order_relaxed))
        return;
    // Taken modulo 2^32, so a wrap of the interrupt count between the two readings does no harm.
    const uint64_t irqAdvance = uint32_t(channel1Count_.load(std::memory_order_relaxed) - firstIrqCount_);
    if (irqAdvance > identifierAdvance_ + CountLag) {
        // More interrupts than identifiers: these identifiers do not count frames.
        identifiersCountFrames_.store(false, std::memory_order_relaxed);
        return;
    }
    // Within CountLag the two counts are taken as equal. An advance of 10 against 9 interrupts
    // loses nothing; 10 against 7 loses 3.
    const uint64_t lost = identifierAdvance_ > irqAdvance + CountLag ? identifierAdvance_ - irqAdvance : 0;
    const uint64_t before = lostByIdentifiers_.load(std::memory_order_relaxed);
    // The loss only grows within a run: interrupts that catch up later do not take it back, and
    // only the increase is passed to fail, so no frame is counted twice.
    if (lost <= before)
        return;
    lostByIdentifiers_.store(lost, std::memory_order_relaxed);
    char detail[160];
    std::snprintf(detail, sizeof detail, "the identifiers advanced by %" PRIu64 " against %" PRIu64 " channel 1 interrupts",
                  identifierAdvance_, irqAdvance);
    fail(FailureKind::LostByIdentifiers, lost - before, detail);
}

void FrameStatistics::refused(uint32_t frameId, FrameSize size)
{
    fail(RunCounter::Refused, 1, "frame %X of %ux%u pixels does not fit", frameId, size.width, size.height);
    finishRow(FrameOutcome::Refused);
}

void FrameStatistics::transferFailed(uint32_t frameId, bool dmaInfoFailed)
{
    if (dmaInfoFailed) {
        fail(RunCounter::NoDmaInformation, 1, "frame %X not fetched, the device library gives no DMA information",
             frameId);
        finishRow(FrameOutcome::NoDmaInformation);
    } else {
        fail(RunCounter::TimeOuts, 1, "frame %X not transferred within %u ms", frameId, TransferBudgetMs);
        finishRow(FrameOutcome::TimeOut);
    }
}

// Leaves the row open, unlike transferFailed: checked ends it once the pixels are compared with
// the stamp.
void FrameStatistics::transferred(uint64_t ns)
{
    count(RunCounter::Fetched);
    transfer_.record(ns);
    row_.transferNs = int64_t(ns);
}

void FrameStatistics::judgeInterval(const CardInterval &interval, uint64_t periodNs)
{
    // Both sides of the test are multiplied out to avoid division. At a period of 40 ms, one frame
    // is late beyond 61 ms and an interval spanning two frames beyond 122 ms, so skipped
    // identifiers do not by themselves make an interval late.
    const uint64_t lateAfter = periodNs * LateNumerator + StampResolutionNs * LateDenominator;
    if (interval.ns * LateDenominator > lateAfter * interval.frames)
        fail(RunCounter::LateCardIntervals, 1,
             "frame %X came %s ms after frame %X, %" PRIu32 " frames at a period of %s ms", interval.frameId,
             milliseconds(interval.ns).c_str(), interval.previousId, interval.frames, milliseconds(periodNs).c_str());
}

void FrameStatistics::cardTime(uint32_t frameId, uint32_t cardMs)
{
    row_.stamped = true;
    row_.cardMs = cardMs;
    // The card's timing begins with this run's frames.
    if (firstPredatesRun_ && frameId == firstId_)
        return;
    const uint32_t step = frameId - cardId_;
    if (!haveCardTime_ || step == 0 || step >= ForwardLimit) {
        // A first frame, or identifiers that do not count frames: a new start.
        cardNs_ = int64_t(cardMs) * NsPerMs;
    } else {
        // From FFFFFFF0 to 10 (hex) gives 32 ms.
        const uint32_t deltaMs = cardMs - cardMs_;  // the stamp's 32 bits wrap
        const uint64_t deltaNs = uint64_t(deltaMs) * NsPerMs;
        row_.cardIntervalMs = deltaMs;
        cardNs_ += int64_t(deltaNs);
        cardSpanNs_ += deltaNs;
        cardSpanFrames_ += step;
        // The mean over the run, published for snapshots. Lateness is judged by judgingPeriod
        // instead, whose median a few long intervals hardly move.
        cardPeriodNs_.store(cardSpanNs_ / cardSpanFrames_, std::memory_order_relaxed);
        // Judged against a period known before it, never one that holds it;
        // the run's first interval, before any, against the one after it.
        const CardInterval interval{deltaNs, step, frameId, cardId_};
        // Must be read before measuredPeriodNs_ is updated below, or the interval would help to
        // set the period it is judged against.
        const uint64_t period = judgingPeriod();
        if (period == 0) {
            pending_ = interval;
        } else {
            if (pending_) {
                // The second interval's time per frame serves as the period. After a first
                // interval of 100 ms for one frame, a second of 40 ms makes the first late, as it
                // is beyond 61 ms.
                judgeInterval(*pending_, deltaNs / step);
                pending_.reset();
            }
            judgeInterval(interval, period);
        }
        cardIntervals_.record(deltaNs / step);
        const uint64_t recorded = cardIntervals_.count();
        // Updates the median after intervals 1 to 63, then at 64, 128 and so on, so a long run
        // does not work it out for each frame.
        if (recorded < MedianEvery || recorded % MedianEvery == 0)
            measuredPeriodNs_ = cardIntervals_.quantile(0.5);
    }
    haveCardTime_ = true;
    cardId_ = frameId;
    cardMs_ = cardMs;

    // The host's wake-up: poll time less card time, against the quickest.
    const int64_t pollNs = startNs_.load(std::memory_order_relaxed) + row_.hostNs;
    // The two clocks have unrelated zero points, so the offset means nothing by itself; only its
    // excess over the smallest one seen is read as delay.
    const int64_t offset = pollNs - cardNs_;
    if (!haveOffset_ || offset < minOffsetNs_) {
        minOffsetNs_ = offset;
        haveOffset_ = true;
    }
    // Cannot be negative, since the minimum was lowered first; the quickest frame so far records
    // 0.
    const uint64_t latency = uint64_t(offset - minOffsetNs_);
    hostLatency_.record(latency);
    const uint64_t period = judgingPeriod();
    // Delayed means more than half a period behind the quickest: beyond 20 ms at a period of 40
    // ms.
    if (period != 0 && latency * 2 > period)
        count(RunCounter::HostDelayed);
}

// Counts the result and ends the row. An unstamped frame is counted without being a failure; the
// last three cases also go through fail.
void FrameStatistics::checked(FrameCheck check, uint32_t frameId, const stamp::StampFields &fields)
{
    switch (check) {
    case FrameCheck::Verified:
        count(RunCounter::Verified);
        // Before finishRow, because it fills the row's card times. Only a verified frame gets
        // here, so a stamp that failed its check cannot disturb the card's timing.
        cardTime(frameId, fields.timeMs);
        finishRow(FrameOutcome::Verified);
        break;
    case FrameCheck::NotStamped:
        count(RunCounter::NotStamped);
        finishRow(FrameOutcome::NotStamped);
        break;
    case FrameCheck::Torn:
        fail(RunCounter::Torn, 1, "frame %X does not match its stamp", frameId);
        finishRow(FrameOutcome::Torn);
        break;
    case FrameCheck::WrongChannel:
        fail(RunCounter::WrongChannel, 1, "frame %X is stamped for channel %u", frameId, fields.channel);
        finishRow(FrameOutcome::WrongChannel);
        break;
    case FrameCheck::IdentifierMismatch:
        fail(RunCounter::IdentifierMismatches, 1, "frame %X is stamped %X", frameId, fields.frameId);
        finishRow(FrameOutcome::IdentifierMismatch);
        break;
    }
}

// Adds to the run's totals only; the poll's row and the failure kinds are not touched.
void FrameStatistics::payloadChecked(uint64_t bits, uint64_t errors)
{
    count(RunCounter::PayloadBits, bits);
    count(RunCounter::BitErrors, errors);
}

// A failed write is a failure of the run, but it does not change the row, whose outcome tells of
// the card.
void FrameStatistics::stored(bool written, uint32_t fileNumber)
{
    if (written)
        count(RunCounter::Stored);
    else
        fail(RunCounter::StoreFailures, 1, "frame file number %u", fileNumber);
}

// Reads each value on its own without a lock, so a snapshot taken during a poll may hold some
// counts from before it and some from after.
StatisticsSnapshot FrameStatistics::snapshot() const
{
    StatisticsSnapshot s;
    s.running = running();
    s.startNs = startNs_.load(std::memory_order_relaxed);
    s.elapsedNs = (s.running ? statisticsNow() : endNs_.load(std::memory_order_relaxed)) - s.startNs;
    for (int channel = 0; channel < 2; ++channel) {
        const ChannelStatistics &source = *channels_[channel];
        ChannelSnapshot &c = s.channels[size_t(channel)];
        c.interrupts = source.interrupts();
        c.intervals = source.intervals();
        c.late = source.late();
        c.lostByTiming = source.lostByTiming();
        // N interrupts enclose N - 1 intervals: 101 of them over 4 s give 25 frames per second.
        // With fewer than two, or no time between them, the rate is not set here.
        const int64_t span = source.lastNs() - source.firstNs();
        if (c.interrupts > 1 && span > 0)
            c.hostFps = double(c.interrupts - 1) * NsPerS / double(span);
        c.fps = c.hostFps;
    }
    s.cardPeriodNs = cardPeriodNs_.load(std::memory_order_relaxed);
    // Once verified frames have given a card period, it replaces channel 1's host rate, which
    // carries the jitter of the host's wake-ups; hostFps keeps the other figure.
    if (s.cardPeriodNs != 0) {
        s.channels[0].fps = NsPerS / double(s.cardPeriodNs);
        s.channels[0].fpsFromCardTime = true;
    }
    // Given only while the identifiers still count frames; otherwise the field keeps its initial
    // value.
    if (identifiersCountFrames_.load(std::memory_order_relaxed))
        s.channels[0].lostByIdentifiers = lostByIdentifiers_.load(std::memory_order_relaxed);

    for (int c = 0; c < RunCounterCount; ++c)
        s.counts[size_t(c)] = counts_[size_t(c)].load(std::memory_order_relaxed);
    s.transfer = transfer_.summary();
    transfer_.bucketCounts(s.transferBuckets);
    s.cardIntervals = cardIntervals_.summary();
    cardIntervals_.bucketCounts(s.cardIntervalBuckets);
    s.hostLatency = hostLatency_.summary();
    hostLatency_.bucketCounts(s.hostLatencyBuckets);
    const FrameSize size = frameSize();
    s.frameWidth = size.width;
    s.frameHeight = size.height;
    for (int k = 0; k < FailureKindCount; ++k)
        s.failures[size_t(k)] = {failureCounts_[k].load(std::memory_order_relaxed),
                                 failureFirstNs_[k].load(std::memory_order_relaxed)};
    return s;
}

FrameSize FrameStatistics::frameSize() const
{
    const uint64_t size = frameSize_.load(std::memory_order_relaxed);
    // The narrowing cast drops the width and leaves the height from the low 32 bits.
    return {uint32_t(size >> 32), uint32_t(size)};
}

uint32_t FrameStatistics::interruptTimes(int channel, int64_t *times, uint32_t max) const
{
    return channels_[size_t(channel)]->interruptTimes(times, max);
}
