// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterruptThread.h"

#include "CardAccess.h"
#include "GrabberSequences.h"
#include "HudaqArguments.h"
#include "HudaqLibrary.h"
#include "LogMessage.h"
#include "StatisticsClock.h"

#include <utility>

// Runs the card's interrupt loop on its own thread and ends it within a bounded time. Each pass
// waits, reads the frame bits, updates counts and statistics, emits the signals and then
// acknowledges what it read. The loop ends when stopIrqThread is set or the device becomes 0.
// endAcquisition relies on the flag being set beforehand, and closes the card only if the thread
// has ended.
int irqThreadProc(IrqShared *shared)
{
    if (!shared)
        return IRQ_THREAD_NO_ARGUMENT;
    const HUDAQHANDLE device = shared->device.load();
    if (device == 0)
        return IRQ_THREAD_NO_DEVICE;
    watchLibraryCalls(&shared->irqThreadCall);
    const HudaqLibrary &library = hudaqLibrary();
    // Kept for the thread's whole life.
    const DeviceResources *card = library.deviceResources(device);
    if (!card) {
        LogMessage(Error, "The interrupt thread ends: the device library gives no resources for device %u.",
                   device)
            .send();
        return IRQ_THREAD_NO_RESOURCES;
    }
    while (!shared->stopIrqThread.load()) {
        const HUDAQHANDLE current = shared->device.load();
        if (current == 0)
            break;
        // The result does not matter: the status is read after every return.
        library.waitForIrq(current, IrqWaitMs, HUDAQ_WAIT_FLAGS);
        const uint32_t bits = readFrameInterrupts(*card);
        // One time stamp serves both channels, so interrupts found in the same pass share it. When
        // no frame bit is set, as after a wait that merely timed out, the clock is not read.
        const int64_t now = bits ? statisticsNow() : 0;
        if (bits & IRQ_FRAME_CH1) {
            shared->frame0Count.fetch_add(1, std::memory_order_relaxed);
            shared->channelStatistics[0].interrupt(now);
            if (shared->wakeOnFrame.load(std::memory_order_relaxed)) {
                // Advanced before the notify, so that a thread waiting on the old value finds it
                // changed and does not go back to sleep.
                shared->fetchSignal.fetch_add(1, std::memory_order_release);
                shared->fetchSignal.notify_one();
            }
            shared->frameSignals.emitFrame0ready();
        }
        if (bits & IRQ_FRAME_CH2) {
            shared->frame1Count.fetch_add(1, std::memory_order_relaxed);
            shared->channelStatistics[1].interrupt(now);
            shared->frameSignals.emitFrame1ready();
        }
        // Only after both signals.
        acknowledgeFrameInterrupts(*card, bits);
    }
    return IRQ_THREAD_STOPPED;
}

bool IrqThread::start(std::shared_ptr<IrqShared> shared, std::function<void()> atStart)
{
    return run([shared = std::move(shared), atStart = std::move(atStart)] {
        if (atStart)
            atStart();
        return irqThreadProc(shared.get());
    });
}

bool endAcquisition(IrqThread &thread, IrqShared &shared, std::chrono::milliseconds bound)
{
    shared.frameSignals.cutOff();
    const bool ended = thread.waitFor(bound);
    if (!ended) {
        LogMessage(Severe,
                   "The interrupt thread did not end within %lld ms; it is left running and the card open.",
                   static_cast<long long>(bound.count()))
            .send();
        thread.detach();
    }
    const HUDAQHANDLE device = shared.device.load();
    if (device != 0) {
        if (ended)
            closeCard(device);
        // Set even when the thread was left behind: if it ever gets back to the top of its loop,
        // it reads 0 there and leaves.
        shared.device = 0;
    }
    return ended;
}
