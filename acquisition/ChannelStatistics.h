// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One channel's frame-ready interrupts in the current run of video, counted
// on the interrupt thread without allocation or lock: the count, the time
// of each interrupt in a ring of the last RingSize, the intervals between
// them, and the late intervals (more than 1.5 x the median interval of the
// last second) with the interrupts they imply lost.
//
// The interrupt thread is the only writer. A new run is begun by any thread
// through a generation number: the writer clears its data at its next
// interrupt, and readers see no interrupts until then.

#include "LogHistogram.h"

#include <array>
#include <atomic>
#include <cstdint>

struct LateInterval {
    int64_t atNs = -1;  // statistics clock; -1: none yet
    uint64_t intervalNs = 0;
    uint64_t medianNs = 0;  // the median it was held against
};

class ChannelStatistics {
public:
    static constexpr uint32_t RingSize = 4096;

    // Any thread: the next interrupt begins a new run.
    void beginRun() noexcept { generation_.fetch_add(1, std::memory_order_acq_rel); }

    // The interrupt thread, per frame-ready interrupt, at nowNs.
    void interrupt(int64_t nowNs) noexcept;

    // Any thread.
    uint64_t interrupts() const { return current() ? interrupts_.load(std::memory_order_acquire) : 0; }
    int64_t firstNs() const { return current() ? firstNs_.load(std::memory_order_relaxed) : -1; }
    int64_t lastNs() const { return current() ? lastNs_.load(std::memory_order_relaxed) : -1; }
    DurationSummary intervals() const;
    uint64_t late() const { return current() ? late_.load(std::memory_order_relaxed) : 0; }
    uint64_t lostByTiming() const { return current() ? lost_.load(std::memory_order_relaxed) : 0; }
    LateInterval firstLate() const;
    // Copies the times of the last (at most max) interrupts, oldest first;
    // returns how many.
    uint32_t interruptTimes(int64_t *times, uint32_t max) const;

private:
    bool current() const
    {
        return written_.load(std::memory_order_acquire) == generation_.load(std::memory_order_acquire);
    }
    void clear() noexcept;
    // The median the next interval is held against: the last complete
    // second's, or before one has passed, this second's so far.
    void updateReference(int64_t nowNs) noexcept;

    std::atomic<uint64_t> generation_{0};
    std::atomic<uint64_t> written_{0};  // the generation the data belongs to

    std::atomic<uint64_t> interrupts_{0};
    std::atomic<int64_t> firstNs_{-1};
    std::atomic<int64_t> lastNs_{-1};
    std::array<std::atomic<int64_t>, RingSize> times_{};
    LogHistogram intervals_;
    std::atomic<uint64_t> late_{0};
    std::atomic<uint64_t> lost_{0};
    std::atomic<int64_t> firstLateAt_{-1};
    std::atomic<uint64_t> firstLateInterval_{0};
    std::atomic<uint64_t> firstLateMedian_{0};

    // The writer's own: the intervals of the second under way.
    struct Window {
        std::array<uint32_t, LogHistogram::BucketCount> counts{};
        std::array<uint64_t, LogHistogram::BucketCount> sums{};
        uint64_t count = 0;
        int64_t startNs = -1;
        uint64_t median() const;
        void add(uint64_t ns);
        void clear();
    } window_;
    uint64_t referenceNs_ = 0;
    bool referenceFromFullSecond_ = false;
};
