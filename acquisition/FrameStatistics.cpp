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

}  // namespace

FrameStatistics::FrameStatistics(ChannelStatistics &channel1, ChannelStatistics &channel2,
                                 const std::atomic<uint32_t> &channel1Count)
    : channels_{&channel1, &channel2}, channel1Count_(channel1Count)
{
    for (auto &first : failureFirstNs_)
        first.store(-1, std::memory_order_relaxed);
}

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
    haveIdentifier_ = false;
    stuckCounted_ = 0;
    identifierAdvance_ = 0;
    identifiersCountFrames_.store(true, std::memory_order_relaxed);
    lostByIdentifiers_.store(0, std::memory_order_relaxed);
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
    running_.store(true, std::memory_order_release);
}

void FrameStatistics::endRun()
{
    if (!running())
        return;
    reportPending();
    endNs_.store(statisticsNow(), std::memory_order_relaxed);
    running_.store(false, std::memory_order_release);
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

void FrameStatistics::count(RunCounter counter, uint64_t by) { add(counts_[size_t(counter)], by); }

void FrameStatistics::fail(FailureKind kind, uint64_t by, const char *detail)
{
    Counter &failures = failureCounts_[size_t(kind)];
    const bool first = failures.load(std::memory_order_relaxed) == 0;
    add(failures, by);
    if (!first)
        return;
    const int64_t at = statisticsNow() - startNs_.load(std::memory_order_relaxed);
    failureFirstNs_[size_t(kind)].store(at, std::memory_order_relaxed);
    logFirst(kind, at, detail);
}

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
    for (std::size_t i = 0; i < std::size(FailuresWithoutOutcome); ++i)
        countsAtPoll_[i] = counts_[size_t(FailuresWithoutOutcome[i].counter)].load(std::memory_order_relaxed);
}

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
    if (haveFormat_ && (size.width != lastFormat_.width || size.height != lastFormat_.height))
        fail(RunCounter::SizeChanges, 1, "%ux%u became %ux%u", lastFormat_.width, lastFormat_.height, size.width,
             size.height);
    haveFormat_ = true;
    lastFormat_ = size;
}

void FrameStatistics::repeat(uint32_t frameId)
{
    count(RunCounter::Repeats);
    row_.frameId = frameId;
    if (haveIdentifier_ && frameId == previousId_) {
        // Every channel 1 interrupt past the identifier's own is a frame the
        // card did not deliver.
        const uint32_t since = channel1Count_.load(std::memory_order_relaxed) - irqCountAtId_;
        if (since >= StuckAfterInterrupts && since - 1 > stuckCounted_) {
            const uint32_t heldBack = since - 1 - stuckCounted_;
            stuckCounted_ = since - 1;
            fail(RunCounter::StuckFrames, heldBack, "identifier %X stayed while %u channel 1 interrupts came",
                 frameId, since);
            updateLostByIdentifiers();
        }
    }
    finishRow(FrameOutcome::Repeat);
}

void FrameStatistics::wrongFrame(uint32_t frameId)
{
    row_.frameId = frameId;
    fail(RunCounter::WrongFrames, 1, "identifier %X", frameId);
    finishRow(FrameOutcome::WrongFrame);
}

void FrameStatistics::newIdentifier(uint32_t frameId)
{
    row_.frameId = frameId;
    const uint32_t irqCount = channel1Count_.load(std::memory_order_relaxed);
    if (!haveIdentifier_) {
        haveIdentifier_ = true;
        firstIrqCount_ = irqCount;
    } else {
        const uint32_t step = frameId - previousId_;
        if (step == 0 || step >= ForwardLimit) {
            identifiersCountFrames_.store(false, std::memory_order_relaxed);
        } else {
            identifierAdvance_ += step;
            if (step > 1)
                count(RunCounter::IdentifierGaps, step - 1);
        }
    }
    previousId_ = frameId;
    irqCountAtId_ = irqCount;
    stuckCounted_ = 0;
    updateLostByIdentifiers();
}

void FrameStatistics::updateLostByIdentifiers()
{
    if (!identifiersCountFrames_.load(std::memory_order_relaxed))
        return;
    const uint64_t irqAdvance = uint32_t(channel1Count_.load(std::memory_order_relaxed) - firstIrqCount_);
    if (irqAdvance > identifierAdvance_ + CountLag) {
        // More interrupts than identifiers: these identifiers do not count frames.
        identifiersCountFrames_.store(false, std::memory_order_relaxed);
        return;
    }
    const uint64_t lost = identifierAdvance_ > irqAdvance + CountLag ? identifierAdvance_ - irqAdvance : 0;
    const uint64_t before = lostByIdentifiers_.load(std::memory_order_relaxed);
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

void FrameStatistics::transferred(uint64_t ns)
{
    count(RunCounter::Fetched);
    transfer_.record(ns);
    row_.transferNs = int64_t(ns);
}

void FrameStatistics::cardTime(uint32_t frameId, uint32_t cardMs)
{
    row_.stamped = true;
    row_.cardMs = cardMs;
    const uint32_t step = frameId - cardId_;
    if (!haveCardTime_ || step == 0 || step >= ForwardLimit) {
        // A first frame, or identifiers that do not count frames: a new start.
        cardNs_ = int64_t(cardMs) * NsPerMs;
    } else {
        const uint32_t deltaMs = cardMs - cardMs_;  // the stamp's 32 bits wrap
        const uint64_t deltaNs = uint64_t(deltaMs) * NsPerMs;
        row_.cardIntervalMs = deltaMs;
        cardNs_ += int64_t(deltaNs);
        cardSpanNs_ += deltaNs;
        cardSpanFrames_ += step;
        const uint64_t period = cardSpanNs_ / cardSpanFrames_;
        cardPeriodNs_.store(period, std::memory_order_relaxed);
        cardIntervals_.record(deltaNs / step);
        if (deltaNs * LateDenominator > (period * LateNumerator + StampResolutionNs * LateDenominator) * step)
            fail(RunCounter::LateCardIntervals, 1, "frame %X came %" PRIu32 " ms after frame %X, %" PRIu32
                 " frames at a period of %s ms", frameId, deltaMs, cardId_, step, milliseconds(period).c_str());
    }
    haveCardTime_ = true;
    cardId_ = frameId;
    cardMs_ = cardMs;

    // The host's wake-up: poll time less card time, against the quickest.
    const int64_t pollNs = startNs_.load(std::memory_order_relaxed) + row_.hostNs;
    const int64_t offset = pollNs - cardNs_;
    if (!haveOffset_ || offset < minOffsetNs_) {
        minOffsetNs_ = offset;
        haveOffset_ = true;
    }
    const uint64_t latency = uint64_t(offset - minOffsetNs_);
    hostLatency_.record(latency);
    const uint64_t period = cardPeriodNs_.load(std::memory_order_relaxed);
    if (period != 0 && latency * 2 > period)
        count(RunCounter::HostDelayed);
}

void FrameStatistics::checked(FrameCheck check, uint32_t frameId, const stamp::StampFields &fields)
{
    switch (check) {
    case FrameCheck::Verified:
        count(RunCounter::Verified);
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

void FrameStatistics::stored(bool written, uint32_t fileNumber)
{
    if (written)
        count(RunCounter::Stored);
    else
        fail(RunCounter::StoreFailures, 1, "frame file number %u", fileNumber);
}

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
        const int64_t span = source.lastNs() - source.firstNs();
        if (c.interrupts > 1 && span > 0)
            c.fps = double(c.interrupts - 1) * NsPerS / double(span);
    }
    if (identifiersCountFrames_.load(std::memory_order_relaxed))
        s.channels[0].lostByIdentifiers = lostByIdentifiers_.load(std::memory_order_relaxed);

    for (int c = 0; c < RunCounterCount; ++c)
        s.counts[size_t(c)] = counts_[size_t(c)].load(std::memory_order_relaxed);
    s.transfer = transfer_.summary();
    transfer_.bucketCounts(s.transferBuckets);
    s.cardIntervals = cardIntervals_.summary();
    s.hostLatency = hostLatency_.summary();
    s.cardPeriodNs = cardPeriodNs_.load(std::memory_order_relaxed);
    for (int k = 0; k < FailureKindCount; ++k)
        s.failures[size_t(k)] = {failureCounts_[k].load(std::memory_order_relaxed),
                                 failureFirstNs_[k].load(std::memory_order_relaxed)};
    return s;
}

uint32_t FrameStatistics::interruptTimes(int channel, int64_t *times, uint32_t max) const
{
    return channels_[size_t(channel)]->interruptTimes(times, max);
}
