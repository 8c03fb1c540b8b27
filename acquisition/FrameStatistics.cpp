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
    for (Counter *c : {&fetched_, &verified_, &notStamped_, &torn_, &wrongChannel_, &mismatches_, &gaps_, &repeats_,
                       &wrongFrames_, &sizeChanges_, &stuck_, &noDmaInfo_, &timeOuts_, &refused_, &noResources_,
                       &stored_, &storeFailures_})
        c->store(0, std::memory_order_relaxed);
    transfer_.reset();
    for (int k = 0; k < FailureKindCount; ++k) {
        failureCounts_[k].store(0, std::memory_order_relaxed);
        failureFirstNs_[k].store(-1, std::memory_order_relaxed);
    }
    lateLogged_.fill(false);
    haveFormat_ = false;
    haveIdentifier_ = false;
    stuckCounted_ = false;
    identifierAdvance_ = 0;
    identifiersCountFrames_.store(true, std::memory_order_relaxed);
    lostByIdentifiers_.store(0, std::memory_order_relaxed);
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
}

void FrameStatistics::logFirst(FailureKind kind, int64_t atNs, const char *detail)
{
    LogMessage(firstFailureLine(kind, atNs, detail).c_str(), Error).send();
}

void FrameStatistics::fail(FailureKind kind, uint64_t by, const char *detailFormat, ...)
{
    Counter &count = failureCounts_[size_t(kind)];
    const bool first = count.load(std::memory_order_relaxed) == 0;
    add(count, by);
    if (!first)
        return;
    const int64_t at = statisticsNow() - startNs_.load(std::memory_order_relaxed);
    failureFirstNs_[size_t(kind)].store(at, std::memory_order_relaxed);
    char detail[256];
    va_list args;
    va_start(args, detailFormat);
    std::vsnprintf(detail, sizeof detail, detailFormat, args);
    va_end(args);
    logFirst(kind, at, detail);
}

void FrameStatistics::reportPending()
{
    const int64_t start = startNs_.load(std::memory_order_relaxed);
    for (int channel = 0; channel < 2; ++channel) {
        const FailureKind kind = channel == 0 ? FailureKind::LateChannel1 : FailureKind::LateChannel2;
        if (lateLogged_[size_t(kind)])
            continue;
        const LateInterval late = channels_[channel]->firstLate();
        if (late.atNs < 0)
            continue;
        lateLogged_[size_t(kind)] = true;
        char detail[160];
        std::snprintf(detail, sizeof detail, "an interval of %s ms against a median of %s ms",
                      milliseconds(late.intervalNs).c_str(), milliseconds(late.medianNs).c_str());
        logFirst(kind, late.atNs - start, detail);
    }
}

void FrameStatistics::noResources()
{
    add(noResources_);
    fail(FailureKind::NoResources, 1, "the device library gives no resources for the card");
}

void FrameStatistics::frameFormat(FrameSize size)
{
    if (haveFormat_ && (size.width != lastFormat_.width || size.height != lastFormat_.height)) {
        add(sizeChanges_);
        fail(FailureKind::SizeChange, 1, "%ux%u became %ux%u", lastFormat_.width, lastFormat_.height, size.width,
             size.height);
    }
    haveFormat_ = true;
    lastFormat_ = size;
}

void FrameStatistics::repeat(uint32_t frameId)
{
    add(repeats_);
    if (!haveIdentifier_ || frameId != previousId_ || stuckCounted_)
        return;
    const uint32_t since = channel1Count_.load(std::memory_order_relaxed) - irqCountAtId_;
    if (since < StuckAfterInterrupts)
        return;
    stuckCounted_ = true;
    add(stuck_);
    fail(FailureKind::StuckIdentifier, 1, "identifier %X stayed while %u channel 1 interrupts came", frameId, since);
    updateLostByIdentifiers();
}

void FrameStatistics::wrongFrame(uint32_t frameId)
{
    add(wrongFrames_);
    fail(FailureKind::WrongFrame, 1, "identifier %X", frameId);
}

void FrameStatistics::newIdentifier(uint32_t frameId)
{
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
                add(gaps_, step - 1);
        }
    }
    previousId_ = frameId;
    irqCountAtId_ = irqCount;
    stuckCounted_ = false;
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
    fail(FailureKind::LostByIdentifiers, lost - before,
         "the identifiers advanced by %" PRIu64 " against %" PRIu64 " channel 1 interrupts", identifierAdvance_,
         irqAdvance);
}

void FrameStatistics::refused(uint32_t frameId, FrameSize size)
{
    add(refused_);
    fail(FailureKind::Refused, 1, "frame %X of %ux%u pixels does not fit", frameId, size.width, size.height);
}

void FrameStatistics::transferFailed(uint32_t frameId, bool dmaInfoFailed)
{
    if (dmaInfoFailed) {
        add(noDmaInfo_);
        fail(FailureKind::NoDmaInfo, 1, "frame %X not fetched, the device library gives no DMA information",
             frameId);
    } else {
        add(timeOuts_);
        fail(FailureKind::TimeOut, 1, "frame %X not transferred within %u ms", frameId, TransferBudgetMs);
    }
}

void FrameStatistics::transferred(uint64_t ns)
{
    add(fetched_);
    transfer_.record(ns);
}

void FrameStatistics::checked(FrameCheck check, uint32_t frameId, uint32_t stampFrameId, uint32_t stampChannel)
{
    switch (check) {
    case FrameCheck::Verified:
        add(verified_);
        break;
    case FrameCheck::NotStamped:
        add(notStamped_);
        break;
    case FrameCheck::Torn:
        add(torn_);
        fail(FailureKind::Torn, 1, "frame %X does not match its stamp", frameId);
        break;
    case FrameCheck::WrongChannel:
        add(wrongChannel_);
        fail(FailureKind::WrongChannel, 1, "frame %X is stamped for channel %u", frameId, stampChannel);
        break;
    case FrameCheck::IdentifierMismatch:
        add(mismatches_);
        fail(FailureKind::IdentifierMismatch, 1, "frame %X is stamped %X", frameId, stampFrameId);
        break;
    }
}

void FrameStatistics::stored(bool written, uint32_t fileNumber)
{
    if (written) {
        add(stored_);
        return;
    }
    add(storeFailures_);
    fail(FailureKind::StoreFailed, 1, "frame file number %u", fileNumber);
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
        const FailureKind late = channel == 0 ? FailureKind::LateChannel1 : FailureKind::LateChannel2;
        const LateInterval first = source.firstLate();
        s.failures[size_t(late)] = {c.late, first.atNs < 0 ? -1 : first.atNs - s.startNs};
    }
    if (identifiersCountFrames_.load(std::memory_order_relaxed))
        s.channels[0].lostByIdentifiers = lostByIdentifiers_.load(std::memory_order_relaxed);

    s.fetched = fetched_.load(std::memory_order_relaxed);
    s.verified = verified_.load(std::memory_order_relaxed);
    s.notStamped = notStamped_.load(std::memory_order_relaxed);
    s.torn = torn_.load(std::memory_order_relaxed);
    s.wrongChannel = wrongChannel_.load(std::memory_order_relaxed);
    s.identifierMismatches = mismatches_.load(std::memory_order_relaxed);
    s.identifierGaps = gaps_.load(std::memory_order_relaxed);
    s.repeats = repeats_.load(std::memory_order_relaxed);
    s.wrongFrames = wrongFrames_.load(std::memory_order_relaxed);
    s.sizeChanges = sizeChanges_.load(std::memory_order_relaxed);
    s.stuck = stuck_.load(std::memory_order_relaxed);
    s.noDmaInfo = noDmaInfo_.load(std::memory_order_relaxed);
    s.timeOuts = timeOuts_.load(std::memory_order_relaxed);
    s.refused = refused_.load(std::memory_order_relaxed);
    s.noResources = noResources_.load(std::memory_order_relaxed);
    s.stored = stored_.load(std::memory_order_relaxed);
    s.storeFailures = storeFailures_.load(std::memory_order_relaxed);
    s.transfer = transfer_.summary();
    transfer_.bucketCounts(s.transferBuckets);
    for (int k = 0; k < FailureKindCount; ++k) {
        if (k == int(FailureKind::LateChannel1) || k == int(FailureKind::LateChannel2))
            continue;
        s.failures[size_t(k)] = {failureCounts_[k].load(std::memory_order_relaxed),
                                 failureFirstNs_[k].load(std::memory_order_relaxed)};
    }
    return s;
}

uint32_t FrameStatistics::interruptTimes(int channel, int64_t *times, uint32_t max) const
{
    return channels_[size_t(channel)]->interruptTimes(times, max);
}
