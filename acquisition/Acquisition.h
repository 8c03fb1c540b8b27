// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The acquisition engine: the card, the interrupt thread and what it shares,
// the frame poll with its last identifier, the frame store with its counter,
// and the run's statistics and verification. It knows no Qt and no widget;
// the window drives it from its slots and timers, the check tool from its
// own loop. Every call but the snapshot is made from one thread (the
// front end's), apart from the fetch thread it runs itself when fetching on
// each interrupt.

#include "FramePictures.h"
#include "FramePoll.h"
#include "FrameSignals.h"
#include "FrameStatistics.h"
#include "FrameStore.h"
#include "InterruptThread.h"
#include "LibraryCall.h"
#include "hudaq.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Acquisition {
public:
    enum class FetchMode {
        OnTimer,      // the front end polls (the window's 33 ms timer)
        OnInterrupt,  // a fetch thread polls on each channel 1 interrupt
    };

    // The callbacks are called on the interrupt thread per channel 1 and 2
    // interrupt until the engine ends. pictures, when given, receive every
    // fetched frame on the polling thread and must outlive the engine.
    Acquisition(FrameSignals::Emitter frame0ready, FrameSignals::Emitter frame1ready,
                FramePictures *pictures = nullptr);
    // end(), unless called already.
    ~Acquisition();
    Acquisition(const Acquisition &) = delete;
    Acquisition &operator=(const Acquisition &) = delete;

    // ---- starting and stopping, step by step as the window does it ----

    // Opens the first card unless one is open. False when there is none,
    // logged at level 2 (E) with the reason (no card, or no library).
    bool ensureCard();
    // Writes the word to both video control registers; false, with nothing
    // written, without a card or its register regions.
    bool writeVideoControl(uint32_t word);
    // A new run: the next poll fetches whatever frame the card holds, and the
    // statistics start from zero. A run under way is ended first.
    void beginRun();
    // Logs the run's summary lines; nothing without a run.
    void endRun();
    // Starts the interrupt thread unless one still runs; atStart runs first
    // on the new thread. False when no thread can be made.
    bool startInterruptThread(std::function<void()> atStart = {});

    // ---- the same in one call, for front ends without a timer ----

    // Card, start word, run, interrupt thread and, for OnInterrupt, the fetch
    // thread. False when there is no card; nothing else is then done.
    bool startVideo(bool dualPixel, FetchMode mode, std::function<void()> threadSetup = {});
    // Ends the fetch thread (after its poll under way), tells the interrupt
    // thread to stop, writes the stop word and ends the run; end() then
    // waits for the interrupt thread, which a card that ends its waits when
    // video stops has let go already. A fetch thread that is not back within
    // IrqThreadEndBound is left running, logged at level 2 (E) with the
    // library call it is inside, and named in the result; the engine must
    // then not be destroyed (the thread still uses it): the front end
    // ends the process instead.
    EngineEnd stopVideo(bool dualPixel);
    // Fetched frames are stored while this is set (the fetch thread's
    // "Store bitmaps").
    void setStoring(bool storing) { storing_.store(storing, std::memory_order_relaxed); }
    // The fetch thread stops fetching once it has fetched this many frames
    // (0: no limit), so that a run of N frames is exactly N.
    void setFetchLimit(uint64_t frames) { fetchLimit_ = frames; }
    bool fetchLimitReached() const { return fetchLimitReached_.load(std::memory_order_acquire); }
    // Waits until the fetch limit is reached or `within` has passed; true
    // when it is reached. A front end's loop that would otherwise pause ends
    // its run at the last frame.
    bool awaitFetchLimit(std::chrono::milliseconds within);
    // Receives a row per poll of each run (the per-frame record); set while
    // no frame is being fetched.
    void setFrameRecordSink(FrameRecordSink *sink) { statistics_.setRecordSink(sink); }
    // Channel 1's expected frames per second, which card intervals are
    // judged late against; none: against the card's measured period. Set
    // between runs.
    void expectRate(std::optional<double> fps);

    // ---- frames ----

    // One poll with statistics and verification; a no-op without a card.
    PolledFrame pollFrame();
    // Stores a frame the poll got past the identifier tests (its pixels, or
    // the header alone after a failed transfer); advances frameCount.
    void storeFrame(const PolledFrame &frame);

    // The end: the interrupt thread told to stop, no more callbacks, the
    // fetch thread ended, the run's summary
    // logged, the interrupt thread given IrqThreadEndBound to end, then the
    // card closed. A thread left behind is logged at level 2 (E) with the
    // library call it is inside and named in the result, as for stopVideo.
    EngineEnd end();

    const FrameStatistics &statistics() const { return statistics_; }

    // What the interrupt thread shares; it co-owns it, so that it outlives
    // the engine should the thread have to be left running at the end.
    const std::shared_ptr<IrqShared> irqShared;
    // The names the window's behaviour uses.
    std::atomic<HUDAQHANDLE> &device;
    std::atomic<bool> &stopIrqThread;
    std::atomic<uint32_t> &frame0Count;
    std::atomic<uint32_t> &frame1Count;
    uint32_t lastFrameId = UINT32_MAX;
    uint32_t frameCount = 0;  // number of the next stored frame file
    FrameStore frameStore;
    IrqThread irqThread;

private:
    // Polls whenever fetchSignal moves on from seen, until told to stop.
    void fetchLoop(uint32_t seen);
    EngineEnd stopFetching();

    FramePictures *pictures_;
    FrameStatistics statistics_;
    EngineThread fetchThread_;
    std::atomic<bool> stopFetch_{false};
    std::atomic<bool> storing_{false};
    uint64_t fetchLimit_ = 0;
    std::atomic<bool> fetchLimitReached_{false};
    std::mutex fetchLimitLock_;
    std::condition_variable fetchLimitWake_;
    bool ended_ = false;
};
