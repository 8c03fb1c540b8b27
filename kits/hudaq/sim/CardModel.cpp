// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardModel.h"

#include "TestPattern.h"

#include <algorithm>

namespace hudaqsim {

namespace {

constexpr uint32_t MinWidth = HUDAQ_SIM_STAMP_WORDS;
constexpr uint32_t MaxSide = 65535;
// Writes that no library call follows (a stop of video) are seen this late.
constexpr uint64_t RegisterWatchMs = 10;

uint32_t frameFormat(uint32_t width, uint32_t height) { return width << 16 | height; }

uint64_t frameBytes(const HudaqSimFrameInfo &f) { return uint64_t(f.width) * f.height * 4; }

bool sameFrame(const HudaqSimFrameInfo &a, const HudaqSimFrameInfo &b)
{
    return a.frameId == b.frameId && a.sequence == b.sequence && a.channel == b.channel && a.width == b.width
           && a.height == b.height && a.pattern == b.pattern && a.dualPixel == b.dualPixel && a.timeNs == b.timeNs;
}

}  // namespace

CardModel::CardModel(const SimConfig &config)
    : config_(config),
      clock_(config.manualClock),
      dma_(config.busAddress, config.bufferBytes),
      channels_{FrameClock(config.rate1MilliHz), FrameClock(config.rate2MilliHz)},
      resources_{2, regs_.region(0), CardRegionSize[0], regs_.region(1), CardRegionSize[1]},
      faults_(config.faults)
{
    // The card holds frame 0 from the start.
    uint32_t width = 0, height = 0;
    frameSize(0, &width, &height);
    frames_.record(HudaqSimFrameInfo{0, 0, 1, width, height, config.pattern, 0, 0});
    setOwned(FrameFormat, frameFormat(width, height));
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
    if (timeoutMs == 0)
        return 0;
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
    return waiter.result;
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
    return std::min({channels_[0].nextDue(), channels_[1].nextDue(), dmaDueAt_, irq_.earliestDeadline()});
}

void CardModel::runUntil(uint64_t target)
{
    bool happened = false;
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
    if (happened)
        irqWake_.notify_all();
}

void CardModel::autoAdvance()
{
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
        else if (!run && channel.running()) {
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
        updateOwned(IrqStatus, write.value, 0);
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
    if (faults_ & HUDAQ_SIM_FAULT_RESIZE && sequence / config_.resizeEvery % 2 == 1) {
        w = std::max(MinWidth, w / 2);
        h = std::max(1u, h / 2);
    }
    if (faults_ & HUDAQ_SIM_FAULT_OVERSIZE) {
        // The fewest lines, then the fewest columns, that overflow the buffer.
        const uint64_t room = dma_.size() - CardDescriptorBytes;
        const uint64_t lines = room / (uint64_t(w) * 4) + 1;
        if (lines <= MaxSide)
            h = uint32_t(lines);
        else {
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
        raise(CardFrameCh2);
        return;
    }
    ++counters_.frames1;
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
    const uint32_t dual = regs_.value(VideoControlA) & CardDualPixel ? 1 : 0;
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

void CardModel::raise(uint32_t bits)
{
    if (faults_ & HUDAQ_SIM_FAULT_LOSTIRQ && ++lostIrqCount_ % 2 == 0) {
        ++counters_.irqsLost;
        return;
    }
    updateOwned(IrqStatus, 0, bits);
    if (bits & CardFrameBits)
        updateOwned(VideoIrqStatus, 0, bits & CardFrameBits);
    ++counters_.irqsDelivered;
    setOwned(IrqStatusAux, uint32_t(counters_.irqsDelivered));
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
    if (dma_.start(descriptor, fetch, now) != HUDAQ_SIM_DMA_PENDING) {
        ++counters_.dmaRejected;
        updateOwned(DmaStatus, HUDAQ_SIM_DMA_STATUS_BUSY | HUDAQ_SIM_DMA_STATUS_DONE,
                    HUDAQ_SIM_DMA_STATUS_ERROR);
        return;
    }
    ++counters_.dmaStarted;
    updateOwned(DmaStatus, HUDAQ_SIM_DMA_STATUS_DONE | HUDAQ_SIM_DMA_STATUS_ERROR, HUDAQ_SIM_DMA_STATUS_BUSY);
    const RecordedFrame *named = frames_.find(dma_.request().frameId);
    dmaFrame_ = named ? *named : frames_.current();
    renderAhead_ = !clock_.manual();
    if (faults_ & HUDAQ_SIM_FAULT_DMAHANG)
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
    dma_.complete(frames_.pixels(dmaFrame_), frameBytes(dmaFrame_.info), clock_.now());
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
    setOwned(DmaDone, 0);
    updateOwned(DmaStatus, HUDAQ_SIM_DMA_STATUS_BUSY, 0);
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
    autoAdvance();
    return 0;
}

int CardModel::waiters()
{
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
    return int(dma_.history(records, size_t(std::max(max, 0))));
}

void CardModel::setFaults(uint32_t faults)
{
    std::lock_guard lock(mutex_);
    look();
    if (faults & HUDAQ_SIM_FAULT_LOSTIRQ && !(faults_ & HUDAQ_SIM_FAULT_LOSTIRQ))
        lostIrqCount_ = 0;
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
