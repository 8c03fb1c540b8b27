// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame statistics of a run of video: the interrupt side, counted by
// the interrupt thread in its two ChannelStatistics, and the fetch side,
// counted here by the one thread that polls and fetches frames (the
// window's GUI thread, or the engine's fetch thread). Any thread may take a
// snapshot. Every failure kind is logged at level 2 (E) the first time it
// happens in a run; those the interrupt thread sees are logged by the
// fetching thread at its next poll (reportPending), since the interrupt
// thread neither allocates nor locks.

#include "ChannelStatistics.h"
#include "FrameRecord.h"
#include "GrabberSequences.h"
#include "LogHistogram.h"
#include "StatisticsSnapshot.h"
#include "kits/stamp/FrameStamp.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

class FrameStatistics {
public:
    // channel1Count is the interrupt thread's count of channel 1 (frame0Count),
    // read after each identifier to hold the identifiers against it.
    FrameStatistics(ChannelStatistics &channel1, ChannelStatistics &channel2,
                    const std::atomic<uint32_t> &channel1Count);
    FrameStatistics(const FrameStatistics &) = delete;
    FrameStatistics &operator=(const FrameStatistics &) = delete;

    // While no frame is being fetched: clears the fetch side and begins a
    // run on both channels.
    void beginRun();
    // Logs what is still pending and the summary lines (level 4, I); the
    // counts stay until the next run. Nothing without a run.
    void endRun();
    bool running() const { return running_.load(std::memory_order_acquire); }

    // Receives a row per poll while a run is under way; set between runs.
    void setRecordSink(FrameRecordSink *sink) { sink_ = sink; }
    // Channel 1's expected period in nanoseconds, 0 for none; set between
    // runs. Card intervals are judged late against it, or without it
    // against the card's period measured before the interval.
    void setExpectedPeriod(uint64_t ns) { expectedPeriodNs_ = ns; }

    // ---- the fetching thread, in the order of a poll ----
    // Logs first-failure lines of what the interrupt thread counted.
    void reportPending();
    // Begins the poll's row (its time and interval).
    void beginPoll();
    void noResources();
    void frameFormat(FrameSize size);
    void repeat(uint32_t frameId);
    void wrongFrame(uint32_t frameId);
    void newIdentifier(uint32_t frameId);
    void refused(uint32_t frameId, FrameSize size);
    // A transfer that gave no pixels; dmaInfoFailed tells why.
    void transferFailed(uint32_t frameId, bool dmaInfoFailed);
    void transferred(uint64_t ns);
    // fields: the stamp's, valid unless the frame is not stamped.
    void checked(FrameCheck check, uint32_t frameId, const stamp::StampFields &fields);
    // A PRBS payload checked bit for bit: bits seen, errors among them.
    void payloadChecked(uint64_t bits, uint64_t errors);
    void stored(bool written, uint32_t fileNumber);

    // ---- any thread ----
    StatisticsSnapshot snapshot() const;
    // FRAME_FORMAT at the run's last poll, 0 x 0 before the first: cheaper
    // than a snapshot.
    FrameSize frameSize() const;
    // The last (at most max) interrupt times of channel 0 or 1, oldest first.
    uint32_t interruptTimes(int channel, int64_t *times, uint32_t max) const;

private:
    using Counter = std::atomic<uint64_t>;

    // Counts by on counter and, for a failure, logs its first-failure line
    // with the printf-formatted detail.
    void count(RunCounter counter, uint64_t by = 1);
    void fail(RunCounter counter, uint64_t by, const char *detailFormat, ...) __attribute__((format(printf, 4, 5)));
    void fail(FailureKind kind, uint64_t by, const char *detail);
    void logFirst(FailureKind kind, int64_t atNs, const char *detail);
    static void add(Counter &counter, uint64_t by = 1)
    {
        counter.store(counter.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
    }
    void updateLostByIdentifiers();
    // The card's time of a verified frame: its interval and the host's wake-up.
    void cardTime(uint32_t frameId, uint32_t cardMs);
    struct CardInterval {
        uint64_t ns;
        uint32_t frames;  // the identifiers it spans
        uint32_t frameId, previousId;
    };
    void judgeInterval(const CardInterval &interval, uint64_t periodNs);
    // The period card intervals and held identifiers are judged against:
    // the expected one, else the median of the card's intervals so far; 0
    // while neither is known.
    uint64_t judgingPeriod() const { return expectedPeriodNs_ != 0 ? expectedPeriodNs_ : measuredPeriodNs_; }
    // The frames the card has held back behind frameId, the identifier read
    // again by this poll.
    uint32_t framesHeldBack(uint32_t frameId) const;
    void finishRow(FrameOutcome outcome);

    std::array<ChannelStatistics *, 2> channels_;
    const std::atomic<uint32_t> &channel1Count_;

    std::atomic<bool> running_{false};
    std::atomic<int64_t> startNs_{0};
    std::atomic<int64_t> endNs_{0};

    std::array<Counter, RunCounterCount> counts_{};
    LogHistogram transfer_;
    LogHistogram cardIntervals_;
    LogHistogram hostLatency_;
    std::atomic<uint64_t> cardPeriodNs_{0};
    std::array<Counter, FailureKindCount> failureCounts_{};
    std::array<std::atomic<int64_t>, FailureKindCount> failureFirstNs_{};
    std::array<bool, 2> lateLogged_{};  // the fetching thread's own

    // The fetching thread's identifier bookkeeping.
    bool haveFormat_ = false;
    FrameSize lastFormat_{};
    std::atomic<uint64_t> frameSize_{0};  // lastFormat_ for any thread: width << 32 | height
    bool haveIdentifier_ = false;
    uint32_t previousId_ = 0;
    uint32_t firstIrqCount_ = 0;
    uint32_t irqCountAtId_ = 0;  // when the current identifier was first read
    uint32_t stuckCounted_ = 0;  // frames counted against the current identifier
    uint64_t identifierAdvance_ = 0;
    std::atomic<bool> identifiersCountFrames_{true};
    std::atomic<uint64_t> lostByIdentifiers_{0};

    // The fetching thread's card time bookkeeping.
    uint64_t expectedPeriodNs_ = 0;
    uint64_t measuredPeriodNs_ = 0;  // of the intervals recorded so far
    // The run's first interval, while no period was known before it.
    std::optional<CardInterval> pending_;
    // The run's first identifier, read before any channel 1 interrupt of the
    // run: a frame from before video started, whose time is not the run's.
    bool firstPredatesRun_ = false;
    uint32_t firstId_ = 0;
    bool haveCardTime_ = false;
    uint32_t cardId_ = 0;
    uint32_t cardMs_ = 0;
    int64_t cardNs_ = 0;  // the stamps' milliseconds, unwrapped
    uint64_t cardSpanNs_ = 0;
    uint64_t cardSpanFrames_ = 0;
    bool haveOffset_ = false;
    int64_t minOffsetNs_ = 0;  // host time minus card time, the quickest seen

    // The poll's row.
    FrameRecordSink *sink_ = nullptr;
    FrameRecord row_;
    // The card's failures that a poll may count without ending in them,
    // and the row's outcome they give.
    struct FailureOutcome {
        RunCounter counter;
        FrameOutcome outcome;
    };
    static constexpr FailureOutcome FailuresWithoutOutcome[] = {
        {RunCounter::StuckFrames, FrameOutcome::StuckIdentifier},
        {RunCounter::SizeChanges, FrameOutcome::SizeChange},
    };
    std::array<uint64_t, std::size(FailuresWithoutOutcome)> countsAtPoll_{};  // at the poll's start
    uint64_t rows_ = 0;
    int64_t previousPollNs_ = -1;
};
