// SPDX-License-Identifier: GPL-3.0-or-later
// The frame interrupts' status bits, their acknowledge, and the waits that
// see them.

#include "ConformanceAreas.h"
#include "EngineThread.h"
#include "FrameTransfer.h"
#include "HudaqArguments.h"
#include "TestCard.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace conformance {

namespace {

std::string noBits(uint32_t wanted)
{
    return "IRQ_STATUS did not show " + hex(wanted) + " within " + std::to_string(FirstInterruptMs) +
           " ms of the start word";
}

// Video stopped with the frame bits it raised still set: the stop word,
// then long enough for the last frames to be in.
uint32_t stopKeepingBits(const TestCard &card, const DeviceResources &regs)
{
    writeVideoControl(regs, videoStopWord(false));
    std::this_thread::sleep_for(std::chrono::milliseconds(StopSettleMs));
    return frameBits(card, regs);
}

}  // namespace

Result testSticky(TestCard &card)
{
    const DeviceResources &regs = *card.registers();
    writeVideoControl(regs, videoStartWord(false));
    if (!(waitForBits(card, regs, IRQ_FRAME_CH1, FirstInterruptMs) & IRQ_FRAME_CH1))
        return Result::fail(noBits(IRQ_FRAME_CH1));
    const Clock::time_point start = Clock::now();
    for (uint32_t i = 0; i < StickyInterrupts; ++i) {
        const int woke = card.wait(StickyWaitMs);
        const uint32_t bits = frameBits(card, regs);
        if (!(bits & IRQ_FRAME_CH1))
            return Result::fail("IRQ_FRAME_CH1 cleared itself, unacknowledged, " + std::to_string(int(msSince(start))) +
                                    " ms after it was seen (after " + std::to_string(i + 1) + " waits, the last " +
                                    (woke == 1 ? "woken by an interrupt" : "timed out") + "; IRQ_STATUS " +
                                    hex(bits) + ")",
                                {{"ms", msSince(start)}});
    }
    return Result::ok("IRQ_FRAME_CH1 stayed set through " + std::to_string(StickyInterrupts) + " waits (" +
                          std::to_string(int(msSince(start))) + " ms)",
                      {{"ms", msSince(start)}});
}

Result testAcknowledge(TestCard &card)
{
    const DeviceResources &regs = *card.registers();
    writeVideoControl(regs, videoStartWord(false));
    if (!(waitForBits(card, regs, IRQ_FRAME_CH1, FirstInterruptMs) & IRQ_FRAME_CH1))
        return Result::fail(noBits(IRQ_FRAME_CH1));
    const uint32_t handled = stopKeepingBits(card, regs);
    acknowledgeFrameInterrupts(regs, handled);
    const uint32_t after = frameBits(card, regs);
    if (after & handled)
        return Result::fail("after " + hex(handled) + " was written to IRQ_ACK and VIDEO_IRQ_ACK, IRQ_STATUS still shows " +
                            hex(after));
    return Result::ok(hex(handled) + " written to both acknowledge registers cleared them");
}

Result testAcknowledgeOne(TestCard &card)
{
    const DeviceResources &regs = *card.registers();
    writeVideoControl(regs, videoStartWord(false));
    if ((waitForBits(card, regs, IRQ_FRAME_BITS, FirstInterruptMs) & IRQ_FRAME_BITS) != IRQ_FRAME_BITS)
        return Result::fail(noBits(IRQ_FRAME_BITS));
    const uint32_t before = stopKeepingBits(card, regs);
    acknowledgeFrameInterrupts(regs, IRQ_FRAME_CH1);
    const uint32_t after = frameBits(card, regs);
    if (!(after & IRQ_FRAME_CH2))
        return Result::fail("acknowledging channel 1 (" + hex(IRQ_FRAME_CH1) + " to IRQ_ACK and VIDEO_IRQ_ACK) cleared " +
                            "channel 2 too: IRQ_STATUS " + hex(before) + " before, " + hex(after) + " after");
    if (after & IRQ_FRAME_CH1)
        return Result::fail("acknowledging channel 1 left its bit set: IRQ_STATUS " + hex(after));
    return Result::ok("IRQ_STATUS " + hex(before) + " became " + hex(after) + " when channel 1 was acknowledged");
}

Result testWakeAll(TestCard &card)
{
    const DeviceResources &regs = *card.registers();
    DmaBuffer buffer;
    card.dmaBuffer(buffer);
    const LiveFrame frame = liveFrame(card, regs);
    // Video stopped and its last frames in: the completion is the only
    // interrupt the waiters can see.
    stopKeepingBits(card, regs);
    acknowledgeFrameInterrupts(regs, IRQ_FRAME_BITS);
    card.letCardSee();

    struct Waiters {
        std::mutex mutex;
        std::condition_variable ready;
        uint32_t waiting = 0;
        int results[WakeThreads] = {};
        double elapsed[WakeThreads] = {};
    };
    const auto waiters = std::make_shared<Waiters>();
    EngineThread threads[WakeThreads];
    const HudaqLibrary &library = card.library;
    const HUDAQHANDLE handle = card.handle;
    for (uint32_t i = 0; i < WakeThreads; ++i)
        threads[i].run([waiters, i, &library, handle] {
            {
                const std::lock_guard lock(waiters->mutex);
                ++waiters->waiting;
            }
            waiters->ready.notify_all();
            const Clock::time_point start = Clock::now();
            const int result = library.waitForIrq(handle, WakeWaitMs, HUDAQ_WAIT_FLAGS);
            const std::lock_guard lock(waiters->mutex);
            waiters->results[i] = result;
            waiters->elapsed[i] = msSince(start);
            return 0;
        });
    {
        std::unique_lock lock(waiters->mutex);
        waiters->ready.wait(lock, [&] { return waiters->waiting == WakeThreads; });
    }
    // They are about to wait; give them the moment to be inside (a loaded
    // host may take a while to run them).
    std::this_thread::sleep_for(std::chrono::milliseconds(WakeSettleMs));
    startFrameTransfer(regs, buffer.host, buffer.busAddress, 0, frame.frameId, frame.byteCount());
    uint32_t ended = 0;
    for (EngineThread &thread : threads)
        ended += thread.waitFor(std::chrono::milliseconds(WakeWaitMs * 2)) ? 1 : 0;
    endFrameTransfer(regs);
    if (ended != WakeThreads)
        return Result::fail(std::to_string(WakeThreads - ended) + " of " + std::to_string(WakeThreads) +
                            " threads did not return from HudaqWaitForIrq within twice its time-out of " +
                            std::to_string(WakeWaitMs) + " ms");
    const std::lock_guard lock(waiters->mutex);
    uint32_t woken = 0;
    double latest = 0;
    for (uint32_t i = 0; i < WakeThreads; ++i) {
        if (waiters->results[i] == 1 && waiters->elapsed[i] < WakeWaitMs) {
            ++woken;
            latest = std::max(latest, waiters->elapsed[i]);
        }
    }
    if (woken != WakeThreads)
        return Result::fail(std::to_string(woken) + " of " + std::to_string(WakeThreads) +
                                " threads waiting on the handle woke at the transfer's completion interrupt; the others "
                                "waited to their time-out of " + std::to_string(WakeWaitMs) + " ms",
                            {{"woken", double(woken)}});
    return Result::ok("all " + std::to_string(WakeThreads) + " waiting threads woke at one interrupt",
                      {{"woken", double(woken)}, {"latest_ms", latest}});
}

}  // namespace conformance
