// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelStatistics.h"

#include <algorithm>

namespace {

// Holds each interval between interrupts against a recent median to find late ones. interrupt()
// clears old data if beginRun has advanced the generation, records the time, tests the new
// interval against the reference and only then adds it to the window. The window keeps a count and
// a sum per histogram bucket, so a median takes one scan and no sorting. Readers compare
// generations first and get empty values until the writer has caught up. Counters are advanced by
// a separate load and store, which relies on there being a single writer.
constexpr int64_t OneSecondNs = 1000000000;
// Late: more than LateNumerator / LateDenominator of the median.
constexpr uint64_t LateNumerator = 3;
constexpr uint64_t LateDenominator = 2;
// Before a full second, the median is taken once this many intervals and at
// every doubling after: a few scans, however fast the channel.
constexpr uint64_t FirstReferenceIntervals = 4;

}  // namespace

uint64_t ChannelStatistics::Window::median() const
{
    // The lower middle rank: 3 of 5 intervals, 2 of 4. The result is the mean of the bucket
    // holding that rank, so it is approximate. With bucket counts 1, 3, 1 the total passes rank 3
    // in the second bucket. An empty window gives 0, which interrupt() treats as no reference.
    const uint64_t rank = (count + 1) / 2;
    uint64_t seen = 0;
    for (int b = 0; b < LogHistogram::BucketCount; ++b) {
        seen += counts[b];
        if (counts[b] != 0 && seen >= rank)
            return sums[b] / counts[b];
    }
    return 0;
}

void ChannelStatistics::Window::add(uint64_t ns)
{
    const int b = LogHistogram::bucketOf(ns);
    ++counts[b];
    sums[b] += ns;
    ++count;
}

void ChannelStatistics::Window::clear()
{
    counts.fill(0);
    sums.fill(0);
    count = 0;
}

void ChannelStatistics::clear() noexcept
{
    interrupts_.store(0, std::memory_order_relaxed);
    firstNs_.store(-1, std::memory_order_relaxed);
    lastNs_.store(-1, std::memory_order_relaxed);
    for (auto &t : times_)
        t.store(0, std::memory_order_relaxed);
    intervals_.reset();
    late_.store(0, std::memory_order_relaxed);
    lost_.store(0, std::memory_order_relaxed);
    firstLateAt_.store(-1, std::memory_order_relaxed);
    firstLateInterval_.store(0, std::memory_order_relaxed);
    firstLateMedian_.store(0, std::memory_order_relaxed);
    window_.clear();
    // Window::clear leaves startNs alone, so it is reset separately.
    window_.startNs = -1;
    referenceNs_ = 0;
    referenceFromFullSecond_ = false;
}

void ChannelStatistics::updateReference(int64_t nowNs) noexcept
{
    // The interval ending now is not in the window yet, so a long gap is judged by the intervals
    // before it.
    if (nowNs - window_.startNs >= OneSecondNs) {
        referenceNs_ = window_.median();
        referenceFromFullSecond_ = true;
        window_.clear();
        window_.startNs = nowNs;
        return;
    }
    const uint64_t n = window_.count;
    // True when n is a power of two: 4, 8, 16 and so on.
    if (!referenceFromFullSecond_ && n >= FirstReferenceIntervals && (n & (n - 1)) == 0)
        referenceNs_ = window_.median();
}

void ChannelStatistics::interrupt(int64_t nowNs) noexcept
{
    const uint64_t generation = generation_.load(std::memory_order_acquire);
    if (written_.load(std::memory_order_relaxed) != generation) {
        clear();
        // Stored after the clearing, so that a reader who finds the generations equal does not see
        // the old run's data. If beginRun is called meanwhile, they still differ and the next
        // interrupt clears again.
        written_.store(generation, std::memory_order_release);
    }
    const uint64_t n = interrupts_.load(std::memory_order_relaxed);
    times_[n % RingSize].store(nowNs, std::memory_order_relaxed);
    const int64_t previous = lastNs_.load(std::memory_order_relaxed);
    if (previous < 0) {
        firstNs_.store(nowNs, std::memory_order_relaxed);
        window_.startNs = nowNs;
    } else {
        // A clock value below the previous one counts as 0 instead of wrapping to a huge unsigned
        // interval.
        const uint64_t interval = uint64_t(std::max<int64_t>(nowNs - previous, 0));
        intervals_.record(interval);
        updateReference(nowNs);
        // With a median of 10 ms, 15 ms is not late but 16 ms is. An interval of 31 ms gives (31 +
        // 5) / 10 = 3 periods, so 2 interrupts are counted as lost.
        if (referenceNs_ != 0 && interval * LateDenominator > referenceNs_ * LateNumerator) {
            // The interrupts that would have come in between, at the median.
            const uint64_t missing = std::max<uint64_t>((interval + referenceNs_ / 2) / referenceNs_, 2) - 1;
            if (late_.load(std::memory_order_relaxed) == 0) {
                firstLateInterval_.store(interval, std::memory_order_relaxed);
                firstLateMedian_.store(referenceNs_, std::memory_order_relaxed);
                // Stored last, with release: firstLate() loads it first and then finds the
                // matching interval and median.
                firstLateAt_.store(nowNs, std::memory_order_release);
            }
            late_.store(late_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            lost_.store(lost_.load(std::memory_order_relaxed) + missing, std::memory_order_relaxed);
        }
        window_.add(interval);
    }
    lastNs_.store(nowNs, std::memory_order_relaxed);
    // Published after the ring entry, so that a reader who sees the new count can also read its
    // time.
    interrupts_.store(n + 1, std::memory_order_release);
}

DurationSummary ChannelStatistics::intervals() const
{
    return current() ? intervals_.summary() : DurationSummary{};
}

LateInterval ChannelStatistics::firstLate() const
{
    if (!current())
        return {};
    const int64_t at = firstLateAt_.load(std::memory_order_acquire);
    if (at < 0)
        return {};
    return {at, firstLateInterval_.load(std::memory_order_relaxed), firstLateMedian_.load(std::memory_order_relaxed)};
}

uint32_t ChannelStatistics::interruptTimes(int64_t *times, uint32_t max) const
{
    const uint64_t n = interrupts();
    // With n = 5000 and max = 100, the copy starts at interrupt 4900, ring slot 4900 % 4096 = 804.
    const uint32_t count = uint32_t(std::min<uint64_t>({n, RingSize, max}));
    for (uint32_t i = 0; i < count; ++i)
        times[i] = times_[(n - count + i) % RingSize].load(std::memory_order_relaxed);
    return count;
}
