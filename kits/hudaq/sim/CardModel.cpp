// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardModel.h"

#include "PageMemory.h"
#include "TestPattern.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace hudaqsim {

namespace {

constexpr uint32_t MinWidth = HUDAQ_SIM_STAMP_WORDS;
constexpr uint32_t MaxSide = 65535;
// Writes that no library call follows (a stop of video) are seen this late.
constexpr uint64_t RegisterWatchMs = 10;

// Width goes in the upper 16 bits and height in the lower: 640 x 480 gives 0x028001E0. A height
// above MaxSide would spill into the width.
uint32_t frameFormat(uint32_t width, uint32_t height) { return width << 16 | height; }

uint64_t frameBytes(const HudaqSimFrameInfo &f) { return uint64_t(f.width) * f.height * 4; }

// The smallregion fault's region1: one page, short of the registers.
constexpr size_t SmallRegionBytes = 0x1000;
// What the bitflip fault leaves alone: the stamp and its extension.
constexpr uint64_t StampBytes = 4 * 20;

std::atomic<uint64_t> cardSerials{0};

// The interrupts a thread had seen raised on a card when its last wait there
// returned. One raised after that, while the thread read the status or
// acknowledged (two channels' frames due together), ends its next wait at
// once, as the status bit left set keeps a card's interrupt line asserted:
// a raise never misses a thread between two of its waits.
struct LastWait {
    const void *card = nullptr;
    uint64_t serial = 0;
    uint64_t raised = 0;
};
thread_local LastWait lastWait;

bool sameFrame(const HudaqSimFrameInfo &a, const HudaqSimFrameInfo &b)
{
    return a.frameId == b.frameId && a.sequence == b.sequence && a.channel == b.channel && a.width == b.width
           && a.height == b.height && a.pattern == b.pattern && a.dualPixel == b.dualPixel && a.timeNs == b.timeNs;
}

}  // namespace

CardModel::CardModel(const SimConfig &config, std::unique_ptr<ReplaySource> replay)
    : config_(config),
      replay_(std::move(replay)),
      clock_(config.manualClock),
      dma_(config.busAddress, config.bufferBytes),
      channels_{FrameClock(config.rate1MilliHz), FrameClock(config.rate2MilliHz)},
      resources_{2, regs_.region(0), CardRegionSize[0], regs_.region(1), CardRegionSize[1]},
      faults_(config.faults),
      serial_(cardSerials.fetch_add(1, std::memory_order_relaxed) + 1)
{
    // The card holds frame 0 from the start.
    uint32_t width = 0, height = 0;
    frameSize(0, &width, &height);
    frames_.record(HudaqSimFrameInfo{0, 0, 1, width, height, config.pattern, 0, 0});
    setOwned(FrameFormat, frameFormat(width, height));
    if (replay_)
        channels_[0].follow(replay_->dueTimes());
    if (!clock_.manual()) {
        thread_ = std::thread(&CardModel::cardThread, this);
        renderer_ = std::thread(&CardModel::renderThread, this);
    }
}

CardModel::~CardModel() { close(); }

void CardModel::close()
{
    {
        std::lock_guard lock(mutex_);
        if (!closed_ && faults_ & HUDAQ_SIM_FAULT_LEAKMAP)
            static_cast<void>(allocatePages(HUDAQ_SIM_LEAK_BYTES));
        closed_ = true;
        irq_.close();
    }
    irqWake_.notify_all();
    cardWake_.notify_all();
    renderWake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (renderer_.joinable())
        renderer_.join();
}

// ---- the program's side ----

const DeviceResources *CardModel::resources()
{
    std::lock_guard lock(mutex_);
    look();
    resources_.region1Size = faults_ & HUDAQ_SIM_FAULT_SMALLREGION ? SmallRegionBytes : CardRegionSize[1];
    return faults_ & HUDAQ_SIM_FAULT_NORESOURCES ? nullptr : &resources_;
}

int CardModel::dmaInfo(uint64_t *busAddress, void **hostAddress, uint32_t *size)
{
    std::lock_guard lock(mutex_);
    look();
    if (faults_ & HUDAQ_SIM_FAULT_DMAINFO)
        return -1;
    if (busAddress)
        *busAddress = dma_.busAddress();
    if (hostAddress)
        *hostAddress = dma_.hostAddress();
    if (size)
        *size = uint32_t(dma_.size());
    return 0;
}

int CardModel::waitForIrq(uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (closed_)
        return -1;
    look();
    LastWait &last = lastWait;
    const bool missed = last.card == this && last.serial == serial_ && last.raised != irq_.raised();
    last = {this, serial_, irq_.raised()};
    if (missed)
        return 1;
    if (timeoutMs == 0)
        return 0;
    const bool spurious = faults_ & HUDAQ_SIM_FAULT_SPURIOUSWAKE;
    if (spurious)
        timeoutMs = std::max(1u, timeoutMs / 4);
    else if (faults_ & HUDAQ_SIM_FAULT_EARLYWAIT)
        timeoutMs = std::max(1u, timeoutMs / 2);
    IrqWaiter waiter{clock_.now() + uint64_t(timeoutMs) * NsPerMs};
    irq_.add(&waiter);
    if (clock_.manual()) {
        while (waiter.result == IrqWaiter::Pending) {
            autoAdvance();
            if (waiter.result == IrqWaiter::Pending)
                irqWake_.wait(lock);
        }
    } else {
        const auto deadline = clock_.steadyAt(waiter.deadline);
        while (waiter.result == IrqWaiter::Pending)
            if (irqWake_.wait_until(lock, deadline) == std::cv_status::timeout &&
                waiter.result == IrqWaiter::Pending)
                waiter.result = 0;
    }
    irq_.remove(&waiter);
    last.raised = irq_.raised();
    return spurious && waiter.result == 0 ? 1 : waiter.result;
}

// ---- time ----

void CardModel::look()
{
    observe();
    if (clock_.manual())
        runUntil(clock_.now());
    else if (nextEvent() < cardWakeAt_)
        cardWake_.notify_one();
}

uint64_t CardModel::nextEvent() const
{
    // dmaDueAt_ is Never while no completion is scheduled, which keeps it out of the minimum.
    return std::min({channels_[0].nextDue(), channels_[1].nextDue(), dmaDueAt_, irq_.earliestDeadline()});
}

void CardModel::runUntil(uint64_t target)
{
    bool happened = false;
    // The next event is looked up afresh each round, since a handler can move or cancel others.
    // With events at 10 and 20 and a target of 25, the manual clock stops at 10 and 20, then rests
    // at 25.
    for (uint64_t t = nextEvent(); t <= target; t = nextEvent()) {
        happened = true;
        if (clock_.manual())
            clock_.set(t);
        if (dmaDueAt_ == t)
            completeDma();
        for (int c = 0; c < 2; ++c)
            if (channels_[c].nextDue() == t)
                produceFrame(c + 1, t);
        // After the events of the same moment: an interrupt beats a time-out.
        irq_.expire(t);
    }
    if (clock_.manual())
        clock_.set(target);
    // Deadlines that expired above only mark their waiters; this wakes the threads.
    if (happened)
        irqWake_.notify_all();
}

void CardModel::autoAdvance()
{
    // With a count of 2, time stands still while one thread waits. When the second arrives, events
    // run until fewer than 2 waiters are pending. A count of 0 turns this off.
    while (autoAdvanceThreads_ != 0 && !closed_ && irq_.pending() >= autoAdvanceThreads_)
        runUntil(nextEvent());
}

void CardModel::cardThread()
{
    std::unique_lock lock(mutex_);
    while (!closed_) {
        observe();
        const uint64_t now = clock_.now();
        runUntil(now);
        cardWakeAt_ = std::min(nextEvent(), now + RegisterWatchMs * NsPerMs);
        cardWake_.wait_until(lock, clock_.steadyAt(cardWakeAt_));
        cardWakeAt_ = 0;
    }
}

void CardModel::renderThread()
{
    std::vector<uint32_t> picture;
    std::unique_lock lock(mutex_);
    for (;;) {
        renderWake_.wait(lock, [this] { return closed_ || aheadWanted_; });
        if (closed_)
            return;
        const HudaqSimFrameInfo frame = aheadNext_;
        aheadWanted_ = false;
        lock.unlock();
        const size_t words = size_t(frame.width) * frame.height;
        if (picture.size() < words)
            picture.resize(words);
        renderFrame(frame, picture.data());
        lock.lock();
        // A frame wanted since then makes this one useless.
        if (!aheadWanted_) {
            ahead_.swap(picture);
            aheadDone_ = frame;
            aheadReady_ = true;
        }
    }
}

// ---- registers ----

void CardModel::observe()
{
    // A local array, because react can come back into observe through updateOwned while this loop
    // is still running.
    RegisterWrite writes[SimRegCount];
    const size_t count = regs_.observe(writes);
    for (size_t i = 0; i < count; ++i)
        react(writes[i]);
}

void CardModel::react(const RegisterWrite &write)
{
    switch (write.reg) {
    case VideoControlA:
    case VideoControlB: {
        FrameClock &channel = channels_[write.reg == VideoControlA ? 0 : 1];
        const bool run = write.value & CardVideoRun;
        if (run && !channel.running()) {
            prepareVideo();
            channel.start(clock_.now());
        }
        else if (!run && channel.running() && !(write.reg == VideoControlB && faults_ & HUDAQ_SIM_FAULT_NOSTOP)) {
            channel.stop();
            if (!channels_[0].running() && !channels_[1].running()) {
                irq_.videoStopped();
                irqWake_.notify_all();
            }
        }
        break;
    }
    case DmaControl:
        if (write.value == CardDmaStart)
            startDma();
        else if (write.value == CardDmaStop)
            stopDma();
        break;
    case IrqAck:
        if (faults_ & HUDAQ_SIM_FAULT_NOACK)
            break;
        updateOwned(IrqStatus, faults_ & HUDAQ_SIM_FAULT_ACKBOTH && write.value & CardFrameBits
                                   ? write.value | CardFrameBits
                                   : write.value,
                    0);
        break;
    case VideoIrqAck:
        updateOwned(VideoIrqStatus, write.value, 0);
        break;
    case DmaStatus:
        updateOwned(DmaStatus, write.value, 0);
        break;
    default:  // settings read when used, and stray writes already undone
        break;
    }
}

void CardModel::prepareVideo()
{
    dma_.pin();
    // A frame larger than the buffer is never transferred, so never rendered.
    const HudaqSimFrameInfo &frame = frames_.current().info;
    frames_.reserve(size_t(std::min(frameBytes(frame), dma_.size()) / 4));
}

// The value is worked out again on each try, so a write taken in meanwhile is not lost. Clearing
// comes before setting: 0b0110 with clear 0b0010 and set 0b1000 gives 0b1100, and a bit in both
// ends up set.
void CardModel::updateOwned(SimReg reg, uint32_t clear, uint32_t set)
{
    // A program write that got there first is taken in before ours.
    while (!regs_.publish(reg, (regs_.value(reg) & ~clear) | set))
        observe();
}

// ---- frames and interrupts ----

void CardModel::frameSize(uint32_t sequence, uint32_t *width, uint32_t *height) const
{
    uint32_t w = config_.width, h = config_.height;
    // With resizeEvery at 10, frames 0 to 9 are full size, 10 to 19 halved and 20 to 29 full
    // again. resizeEvery must not be 0 while this fault is on.
    if (faults_ & HUDAQ_SIM_FAULT_RESIZE && sequence / config_.resizeEvery % 2 == 1) {
        w = std::max(MinWidth, w / 2);
        h = std::max(1u, h / 2);
    }
    if (faults_ & HUDAQ_SIM_FAULT_OVERSIZE) {
        // The fewest lines, then the fewest columns, that overflow the buffer.
        const uint64_t room = dma_.size() - CardDescriptorBytes;
        // With 1,000,000 bytes of room and a width of 1000, this gives 251 lines, or 1,004,000
        // bytes.
        const uint64_t lines = room / (uint64_t(w) * 4) + 1;
        if (lines <= MaxSide)
            h = uint32_t(lines);
        else {
            // The frame is too narrow to overflow within MaxSide lines, so it is widened instead.
            // Room for 67,108,864 bytes gives 257 columns.
            h = MaxSide;
            w = uint32_t(room / (uint64_t(MaxSide) * 4) + 1);
        }
    }
    *width = w;
    *height = h;
}

void CardModel::produceFrame(int channel, uint64_t due)
{
    channels_[channel - 1].tick();
    if (channel == 2) {
        ++counters_.frames2;
        if (!(faults_ & HUDAQ_SIM_FAULT_STALL2))
            raise(CardFrameCh2);
        return;
    }
    ++counters_.frames1;
    if (replay_) {
        replayFrame(due);
        return;
    }
    const HudaqSimFrameInfo frame = channelOneFrame(frames_.current().info.sequence + 1, due);
    setOwned(FrameFormat, frameFormat(frame.width, frame.height));
    setOwned(FrameId, frame.frameId);
    frames_.record(frame);
    raise(CardFrameCh1);
    if (renderAhead_)
        useRenderedAhead();
}

HudaqSimFrameInfo CardModel::channelOneFrame(uint32_t sequence, uint64_t due) const
{
    uint32_t id = sequence;
    if (faults_ & HUDAQ_SIM_FAULT_STUCKID)
        id = regs_.value(FrameId);
    else if (faults_ & HUDAQ_SIM_FAULT_WRONGID)
        id = 0xFFFF0000u | (sequence & 0xFFFF);
    uint32_t width = 0, height = 0;
    frameSize(sequence, &width, &height);
    const uint32_t dual = regs_.value(VideoControlA) & CardDualPixel && !(faults_ & HUDAQ_SIM_FAULT_NODUAL) ? 1 : 0;
    return {id, sequence, 1, width, height, config_.pattern, dual, int64_t(due)};
}

void CardModel::useRenderedAhead()
{
    const RecordedFrame &current = frames_.current();
    // Drawn for what the card then expected: a fault or a setting changed
    // since leaves it to be drawn when a transfer takes it.
    if (aheadReady_ && sameFrame(aheadDone_, current.info))
        frames_.adopt(current, ahead_, dmaFrame_.serial);
    aheadReady_ = false;
    const HudaqSimFrameInfo next = channelOneFrame(current.info.sequence + 1, channels_[0].nextDue());
    // A frame larger than the buffer is never transferred.
    if (next.timeNs == int64_t(Never) || frameBytes(next) > dma_.size())
        return;
    aheadNext_ = next;
    aheadWanted_ = true;
    renderWake_.notify_one();
}

void CardModel::replayFrame(uint64_t due)
{
    // Frame k of the recording has sequence number k + 1.
    const std::size_t k = std::size_t(channels_[0].count() - 1);
    const recording::RecordedRow &row = replay_->row(k);
    // The recorded poll's fault for this frame, beside those given.
    faults_ = (faults_ & ~replayedFaults()) | (config_.faults & replayedFaults()) | replay_->faults(k);
    const HudaqSimFrameInfo &last = frames_.current().info;
    // A poll without resources read no format and no identifier.
    const bool read = row.width != 0 && row.height != 0;
    const uint32_t width = read ? row.width : last.width, height = read ? row.height : last.height;
    const uint32_t id = read ? row.frameId : last.frameId;
    setOwned(FrameFormat, frameFormat(width, height));
    setOwned(FrameId, id);
    const bool dual = regs_.value(VideoControlA) & CardDualPixel;
    frames_.record({id, uint32_t(k + 1), 1, width, height, config_.pattern, dual, int64_t(due)});
    raise(CardFrameCh1);
}

void CardModel::raise(uint32_t bits)
{
    if (faults_ & HUDAQ_SIM_FAULT_LOSTIRQ && ++faultState_.lostIrqCount % 2 == 0) {
        ++counters_.irqsLost;
        return;
    }
    const uint32_t cleared = faults_ & HUDAQ_SIM_FAULT_SELFCLEAR ? CardFrameBits : 0;
    updateOwned(IrqStatus, cleared, bits);
    if (bits & CardFrameBits || cleared)
        updateOwned(VideoIrqStatus, cleared, bits & CardFrameBits);
    ++counters_.irqsDelivered;
    setOwned(IrqStatusAux, uint32_t(counters_.irqsDelivered));
    if (faults_ & HUDAQ_SIM_FAULT_ONEWAITER)
        irq_.raiseFirst();
    else
        irq_.raise();
    irqWake_.notify_all();
}

// ---- DMA ----

void CardModel::startDma()
{
    const uint64_t now = clock_.now();
    if (dma_.busy()) {
        dma_.abort(now);
        ++counters_.dmaAborted;
    }
    dmaDueAt_ = Never;
    setOwned(DmaDone, 0);
    const uint64_t descriptor = uint64_t(regs_.value(DmaDescAddrHi)) << 32 | regs_.value(DmaDescAddrLo);
    const bool fetch = regs_.value(DmaSetup) & HUDAQ_SIM_DMA_SETUP_FETCH;
    const DmaQuirks quirks{bool(faults_ & HUDAQ_SIM_FAULT_TAGIGNORED), bool(faults_ & HUDAQ_SIM_FAULT_NOCARRY)};
    if (dma_.start(descriptor, fetch, now, quirks) != HUDAQ_SIM_DMA_PENDING) {
        ++counters_.dmaRejected;
        updateOwned(DmaStatus, HUDAQ_SIM_DMA_STATUS_BUSY | HUDAQ_SIM_DMA_STATUS_DONE,
                    HUDAQ_SIM_DMA_STATUS_ERROR);
        return;
    }
    ++counters_.dmaStarted;
    updateOwned(DmaStatus, HUDAQ_SIM_DMA_STATUS_DONE | HUDAQ_SIM_DMA_STATUS_ERROR, HUDAQ_SIM_DMA_STATUS_BUSY);
    const uint32_t wanted = dma_.request().frameId - (faults_ & HUDAQ_SIM_FAULT_WRONGFRAME ? 1 : 0);
    const RecordedFrame *named = frames_.find(wanted);
    dmaFrame_ = named ? *named : frames_.current();
    renderAhead_ = !clock_.manual();
    ++faultState_.dmaAccepted;
    if (faults_ & HUDAQ_SIM_FAULT_DMAHANG ||
        (faults_ & HUDAQ_SIM_FAULT_DMADROP && faultState_.dmaAccepted % HUDAQ_SIM_DMA_DROP_EVERY == 0))
        return;
    if (faults_ & HUDAQ_SIM_FAULT_DMALATE) {
        dmaDueAt_ = now + uint64_t(HUDAQ_SIM_DMA_LATE_MS) * NsPerMs;
        return;
    }
    const unsigned __int128 ns = (unsigned __int128)dma_.request().byteCount * 1000000000u / config_.bandwidth;
    dmaDueAt_ = now + uint64_t(ns);
}

void CardModel::completeDma()
{
    int64_t countChange = 0;
    if (faults_ & HUDAQ_SIM_FAULT_DMASHORT)
        countChange = -int64_t(HUDAQ_SIM_DMA_FAULT_BYTES);
    else if (faults_ & HUDAQ_SIM_FAULT_DMAOVER)
        countChange = HUDAQ_SIM_DMA_FAULT_BYTES;
    const uint64_t bytes = std::min<uint64_t>(dma_.request().byteCount, frameBytes(dmaFrame_.info));
    // A replayed frame as it was recorded; one recorded without pixels, or
    // the card's first frame, as the card draws it.
    const uint32_t *recorded =
        replay_ && dmaFrame_.info.sequence > 0 ? replay_->pixels(dmaFrame_.info.sequence - 1) : nullptr;
    unsigned char *written = dma_.complete(recorded ? recorded : frames_.pixels(dmaFrame_), frameBytes(dmaFrame_.info),
                                           clock_.now(), countChange);
    if (config_.bitFlipRate > 0)
        flipBits(written, bytes);
    dmaDueAt_ = Never;
    ++counters_.dmaCompleted;
    // The pixels are in place before DMA_DONE shows it.
    setOwned(DmaDone, 1);
    updateOwned(DmaStatus, HUDAQ_SIM_DMA_STATUS_BUSY, HUDAQ_SIM_DMA_STATUS_DONE);
    if (regs_.value(IrqSetup) & HUDAQ_SIM_IRQ_DMA)
        raise(HUDAQ_SIM_IRQ_DMA);
}

void CardModel::stopDma()
{
    if (dma_.busy()) {
        dma_.abort(clock_.now());
        ++counters_.dmaAborted;
        dmaDueAt_ = Never;
    }
    if (!(faults_ & HUDAQ_SIM_FAULT_DONESTUCK))
        setOwned(DmaDone, 0);
    updateOwned(DmaStatus, HUDAQ_SIM_DMA_STATUS_BUSY, 0);
}

uint64_t CardModel::nextFlipGap()
{
    // Gaps between flipped bits of a Bernoulli stream are geometric.
    uint64_t &x = faultState_.flipRandom;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const double u = (double(x >> 11) + 0.5) / double(1ull << 53);
    return uint64_t(std::floor(std::log(u) / std::log1p(-config_.bitFlipRate)));
}

void CardModel::flipBits(unsigned char *destination, uint64_t bytes)
{
    if (bytes <= StampBytes)
        return;
    const uint64_t bits = (bytes - StampBytes) * 8;
    uint64_t at = faultState_.bitsToNextFlip;
    for (; at < bits; at += nextFlipGap() + 1)
        destination[StampBytes + at / 8] ^= uint8_t(1u << (at % 8));
    faultState_.bitsToNextFlip = at - bits;
}

// ---- control ----

void CardModel::sync()
{
    std::lock_guard lock(mutex_);
    look();
}

int64_t CardModel::now()
{
    std::lock_guard lock(mutex_);
    look();
    return int64_t(clock_.now());
}

int CardModel::advance(uint64_t ns)
{
    if (!clock_.manual())
        return -2;
    std::lock_guard lock(mutex_);
    look();
    const uint64_t now = clock_.now();
    // A huge step is cut to just below Never. The comparison avoids a wrapping sum, and a target
    // of Never would make idle sources look due.
    runUntil(ns >= Never - now ? Never - 1 : now + ns);
    return 0;
}

int CardModel::advanceFrames(int channel, uint32_t frames)
{
    if (!clock_.manual())
        return -2;
    std::lock_guard lock(mutex_);
    look();
    if (channel < 1 || channel > 2 || frames == 0)
        return -3;
    const uint64_t due = channels_[channel - 1].dueAfter(frames);
    if (due == Never)
        return -3;
    // Everything else due before that frame runs too, such as the other channel's frames.
    runUntil(due);
    return 0;
}

int CardModel::setAutoAdvance(uint32_t threads)
{
    if (!clock_.manual())
        return -2;
    std::lock_guard lock(mutex_);
    look();
    autoAdvanceThreads_ = threads;
    // Threads already waiting may meet the new count, and no later call need come to start time
    // moving.
    autoAdvance();
    return 0;
}

int CardModel::waiters()
{
    // Does not look at the registers, so asking cannot itself run events that answer a waiter.
    std::lock_guard lock(mutex_);
    return int(irq_.pending());
}

bool CardModel::registerStats(int region, uint32_t offset, HudaqSimRegisterStats *stats)
{
    std::lock_guard lock(mutex_);
    look();
    for (int i = 0; i < SimRegCount; ++i)
        if (simRegisters[i].region == region && simRegisters[i].offset == offset) {
            const RegisterStats s = regs_.stats(SimReg(i));
            *stats = {s.writes, s.lastValue};
            return true;
        }
    return false;
}

void CardModel::resetRegisterStats()
{
    std::lock_guard lock(mutex_);
    // Writes made before the reset are counted first, so they do not show up after it.
    look();
    regs_.resetStats();
}

void CardModel::raiseIrq(uint32_t bits)
{
    std::lock_guard lock(mutex_);
    look();
    raise(bits);
}

HudaqSimCounters CardModel::counters()
{
    std::lock_guard lock(mutex_);
    look();
    HudaqSimCounters c = counters_;
    c.framesRendered = frames_.rendered();
    return c;
}

int CardModel::descriptors(HudaqSimDescriptorRecord *records, int max)
{
    std::lock_guard lock(mutex_);
    look();
    // A negative max counts as 0; converted directly it would become a huge size.
    return int(dma_.history(records, size_t(std::max(max, 0))));
}

void CardModel::setFaults(uint32_t faults)
{
    std::lock_guard lock(mutex_);
    look();
    if (faults & HUDAQ_SIM_FAULT_LOSTIRQ && !(faults_ & HUDAQ_SIM_FAULT_LOSTIRQ))
        faultState_.lostIrqCount = 0;
    faults_ = faults;
}

uint32_t CardModel::faults()
{
    std::lock_guard lock(mutex_);
    return faults_;
}

bool CardModel::frameInfo(uint32_t frameId, HudaqSimFrameInfo *info)
{
    std::lock_guard lock(mutex_);
    look();
    const RecordedFrame *f = frames_.find(frameId);
    if (f)
        *info = f->info;
    return f != nullptr;
}

HudaqSimFrameInfo CardModel::currentFrame()
{
    std::lock_guard lock(mutex_);
    look();
    return frames_.current().info;
}

}  // namespace hudaqsim
