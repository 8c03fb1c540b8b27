// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interrupt thread: waits for the card's interrupts, counts the two
// channels' frame-ready interrupts, emits a signal per channel and
// acknowledges the interrupts. What it shares with the window lives in an
// IrqShared that the thread co-owns, so that a thread that has to be left
// running at the end never touches freed memory.

#include "ChannelStatistics.h"
#include "EngineThread.h"
#include "FrameSignals.h"
#include "LibraryCall.h"
#include "hudaq.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

struct IrqShared {
    IrqShared(FrameSignals::Emitter frame0ready, FrameSignals::Emitter frame1ready)
        : frameSignals(std::move(frame0ready), std::move(frame1ready))
    {
    }

    std::atomic<HUDAQHANDLE> device{0};      // the open card, 0 for none
    std::atomic<bool> stopIrqThread{false};  // tells the thread to leave its loop
    // Channel 1 and 2 frame-ready interrupts; never reset, wrap. The thread
    // is their only writer; relaxed ordering is enough for a status display.
    std::atomic<uint32_t> frame0Count{0};
    std::atomic<uint32_t> frame1Count{0};
    FrameSignals frameSignals;
    // The run's interrupt statistics of channel 1 and 2; this thread writes.
    std::array<ChannelStatistics, 2> channelStatistics;
    // While set, every channel 1 interrupt advances fetchSignal and wakes a
    // thread waiting on it (the engine's fetch on each interrupt).
    std::atomic<bool> wakeOnFrame{false};
    std::atomic<uint32_t> fetchSignal{0};
    // The device library call the interrupt thread and the engine's fetch
    // thread are inside, if any: what a stop that times out names.
    std::atomic<LibraryCall> irqThreadCall{LibraryCall::None};
    std::atomic<LibraryCall> fetchThreadCall{LibraryCall::None};
};

// Exit codes of irqThreadProc.
inline constexpr int IRQ_THREAD_STOPPED = 0;       // stop flag set, or the device became 0
inline constexpr int IRQ_THREAD_NO_ARGUMENT = -1;  // shared was null
inline constexpr int IRQ_THREAD_NO_DEVICE = -2;    // the device was 0 at the start
inline constexpr int IRQ_THREAD_NO_RESOURCES = -3; // the library gave no register regions

// How long one interrupt wait lasts, and so how long the thread may take to
// notice the stop flag.
inline constexpr uint32_t IrqWaitMs = 500;

// The thread's body; allocates nothing in its loop and takes no lock but the
// signals' own.
int irqThreadProc(IrqShared *shared);

// The window's handle of the interrupt thread.
class IrqThread : public EngineThread {
public:
    // Runs irqThreadProc(shared) on a new thread, which keeps shared alive
    // until it returns; atStart, when given, runs first on that thread (a
    // crash handler's per-thread set-up). False, with nothing set, when no
    // thread can be made.
    bool start(std::shared_ptr<IrqShared> shared, std::function<void()> atStart = {});
};

// How long the window's end waits for the interrupt thread.
inline constexpr std::chrono::milliseconds IrqThreadEndBound{5000};

// The end of acquisition, after the stop flag was set: no more signals,
// the thread given bound to end, then the card closed and the device 0. A
// thread that has not ended in time is logged at level 1 (S) and left
// running; the card then stays open, since the thread may still be inside
// the library or reading the card's registers. True when the thread (if
// any) ended.
bool endAcquisition(IrqThread &thread, IrqShared &shared, std::chrono::milliseconds bound);
