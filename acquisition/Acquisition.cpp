// SPDX-License-Identifier: GPL-3.0-or-later
#include "Acquisition.h"

#include "CardAccess.h"
#include "HudaqLibrary.h"
#include "LogMessage.h"

#include <chrono>

namespace {

// How long a start looks whether an earlier interrupt thread has ended.
constexpr std::chrono::milliseconds IrqThreadEndCheck{1};

// A thread of the engine that did not come back in time: named at level 2
// (E) with the library call it is inside.
EngineEnd leftBehind(const char *thread, const std::atomic<LibraryCall> &call)
{
    const LibraryCall stuck = call.load(std::memory_order_acquire);
    if (stuck == LibraryCall::None)
        LogMessage(Error, "The %s thread did not end within %lld ms; it is left running.", thread,
                   static_cast<long long>(IrqThreadEndBound.count()))
            .send();
    else
        LogMessage(Error, "The device library did not return from %s on the %s thread within %lld ms; the thread "
                          "is left running.",
                   libraryCallName(stuck), thread, static_cast<long long>(IrqThreadEndBound.count()))
            .send();
    return {false, stuck};
}

}  // namespace

// The reference members and statistics_ are bound to fields of *irqShared, so irqShared has to
// stay declared before them in the class: members are initialised in declaration order, not in the
// order of this list.
Acquisition::Acquisition(FrameSignals::Emitter frame0ready, FrameSignals::Emitter frame1ready,
                         FramePictures *pictures)
    : irqShared(std::make_shared<IrqShared>(std::move(frame0ready), std::move(frame1ready))),
      device(irqShared->device),
      stopIrqThread(irqShared->stopIrqThread),
      frame0Count(irqShared->frame0Count),
      frame1Count(irqShared->frame1Count),
      pictures_(pictures),
      statistics_(irqShared->channelStatistics[0], irqShared->channelStatistics[1], irqShared->frame0Count)
{
}

Acquisition::~Acquisition()
{
    // After an explicit end(), endAcquisition has already dealt with the thread and the card and
    // must not run twice.
    if (!ended_)
        end();
}

bool Acquisition::ensureCard()
{
    if (device != 0)
        return true;
    // A failed open leaves device at 0, so the next call tries again.
    device = openCard();
    if (device != 0)
        return true;
    const HudaqLibrary &library = hudaqLibrary();
    if (library.loaded())
        LogMessage(Error, "Start Video: no HUDAQ device found by the device library %s.", library.name().c_str())
            .send();
    else
        LogMessage(Error, "Start Video: no HUDAQ device, the device library %s cannot be used.",
                   library.name().c_str())
            .send();
    return false;
}

bool Acquisition::writeVideoControl(uint32_t word)
{
    return device != 0 && writeVideoControlWord(device, word);
}

void Acquisition::beginRun()
{
    endRun();
    // Differs from every identifier but UINT32_MAX itself, so the first poll does not take the
    // card's frame for a repeat, even when the previous run fetched the same one.
    lastFrameId = UINT32_MAX;
    statistics_.beginRun();
}

void Acquisition::endRun() { statistics_.endRun(); }

void Acquisition::expectRate(std::optional<double> fps)
{
    constexpr double NsPerS = 1e9;
    statistics_.setExpectedPeriod(fps && *fps > 0 ? uint64_t(NsPerS / *fps + 0.5) : 0);
}

bool Acquisition::startInterruptThread(std::function<void()> atStart)
{
    // A thread told to stop leaves within one wait: waited for, rather than
    // kept as if it still counted.
    if (irqThread.isSet())
        irqThread.waitFor(stopIrqThread ? IrqThreadEndBound : IrqThreadEndCheck);
    if (irqThread.isSet())
        return true;
    stopIrqThread = false;
    return irqThread.start(irqShared, std::move(atStart));
}

bool Acquisition::startVideo(bool dualPixel, FetchMode mode, std::function<void()> threadSetup)
{
    stopFetching();
    if (!ensureCard())
        return false;
    const bool written = writeVideoControl(videoStartWord(dualPixel));
    beginRun();
    // A card without register regions never raises an interrupt to poll on:
    // counted here, so that the run's verdict names it.
    if (!written)
        statistics_.noResources();
    if (mode == FetchMode::OnInterrupt) {
        stopFetch_ = false;
        // Taken before any interrupt can advance it, so that none is missed.
        const uint32_t seen = irqShared->fetchSignal.load(std::memory_order_acquire);
        irqShared->wakeOnFrame = true;
        const bool fetching = fetchThread_.run([this, shared = irqShared, threadSetup, seen] {
            if (threadSetup)
                threadSetup();
            watchLibraryCalls(&shared->fetchThreadCall);
            fetchLoop(seen);
            return 0;
        });
        if (!fetching) {
            irqShared->wakeOnFrame = false;
            LogMessage(Error, "The fetch thread cannot be started.").send();
        }
    }
    return startInterruptThread(std::move(threadSetup));
}

EngineEnd Acquisition::stopVideo(bool dualPixel)
{
    const EngineEnd fetchEnd = stopFetching();
    // Told before the stop word: a card that ends its waits when video stops
    // then lets the thread leave at once, not after its wait's time-out.
    stopIrqThread = true;
    writeVideoControl(videoStopWord(dualPixel));
    endRun();
    return fetchEnd;
}

EngineEnd Acquisition::stopFetching()
{
    if (!fetchThread_.isSet())
        return {};
    irqShared->wakeOnFrame = false;
    stopFetch_ = true;
    irqShared->fetchSignal.fetch_add(1, std::memory_order_release);
    irqShared->fetchSignal.notify_all();
    // The same bound as the interrupt thread's: both may sit in one wait.
    if (fetchThread_.waitFor(IrqThreadEndBound))
        return {};
    fetchThread_.detach();
    return leftBehind("fetch", irqShared->fetchThreadCall);
}

void Acquisition::fetchLoop(uint32_t seen)
{
    uint64_t fetched = 0;
    fetchLimitReached_ = false;
    while (!stopFetch_.load(std::memory_order_acquire)) {
        irqShared->fetchSignal.wait(seen, std::memory_order_acquire);
        seen = irqShared->fetchSignal.load(std::memory_order_acquire);
        if (stopFetch_.load(std::memory_order_acquire))
            break;
        const PolledFrame frame = pollFrame();
        if (frame.toStore && storing_.load(std::memory_order_relaxed))
            storeFrame(frame);
        if (frame.pixels && fetchLimit_ != 0 && ++fetched >= fetchLimit_) {
            {
                const std::lock_guard lock(fetchLimitLock_);
                fetchLimitReached_.store(true, std::memory_order_release);
            }
            fetchLimitWake_.notify_all();
            break;
        }
    }
}

bool Acquisition::awaitFetchLimit(std::chrono::milliseconds within)
{
    std::unique_lock lock(fetchLimitLock_);
    return fetchLimitWake_.wait_for(lock, within, [this] { return fetchLimitReached(); });
}

PolledFrame Acquisition::pollFrame()
{
    if (device == 0)
        return {};
    // Outside a run the statistics are withheld, so the frame is fetched but neither counted nor
    // verified.
    return ::pollFrame(device, lastFrameId, frameCount, pictures_, statistics_.running() ? &statistics_ : nullptr);
}

void Acquisition::storeFrame(const PolledFrame &frame)
{
    // Kept because the store advances frameCount, while the statistics need the number this frame
    // was stored under.
    const uint32_t number = frameCount;
    const bool written = frameStore.storeFrame(frameCount, frame.size.width, frame.size.height, frame.pixels);
    if (statistics_.running())
        statistics_.stored(written, number);
}

EngineEnd Acquisition::end()
{
    ended_ = true;
    stopIrqThread = true;
    EngineEnd result = stopFetching();
    endRun();
    if (!endAcquisition(irqThread, *irqShared, IrqThreadEndBound)) {
        const EngineEnd irqEnd = leftBehind("interrupt", irqShared->irqThreadCall);
        if (result.allEnded)
            result = irqEnd;
    }
    return result;
}
