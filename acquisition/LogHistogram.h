// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Durations in nanoseconds counted in fixed log-spaced buckets, up to about
// 73 minutes (longer ones share the last bucket). Percentiles come from
// fine buckets, 128 per octave (under 0.8 % wide, exact below 128 ns): a
// percentile is the middle of its fine bucket, within 0.4 % of the exact
// value, and the minimum and maximum are exact. The coarse buckets, eight
// per octave, are what charts show. Recording is a few relaxed stores and
// never allocates; one thread records, any thread may read.

#include <array>
#include <atomic>
#include <cstdint>

struct DurationSummary {
    uint64_t count = 0;
    uint64_t min = 0;  // nanoseconds; all 0 without values
    uint64_t median = 0;
    uint64_t p99 = 0;
    uint64_t max = 0;
};

class LogHistogram {
public:
    static constexpr int SubBucketBits = 3;
    static constexpr int SubBuckets = 1 << SubBucketBits;
    static constexpr int Octaves = 40;
    static constexpr int BucketCount = Octaves * SubBuckets;
    static constexpr int FineBits = 7;
    static constexpr int FineBuckets = 1 << FineBits;
    static constexpr int FineCount = (Octaves - (FineBits - SubBucketBits)) * FineBuckets;

    // The bucket of ns with 2^bits buckets to an octave (exact below 2^bits),
    // the last of count taking what lies beyond; and the smallest value of
    // bucket b.
    static constexpr int logBucket(uint64_t ns, int bits, int count)
    {
        const int perOctave = 1 << bits;
        if (ns < uint64_t(perOctave))
            return int(ns);
        const int top = 63 - __builtin_clzll(ns);
        const int index = (top - bits + 1) * perOctave + int((ns >> (top - bits)) & uint64_t(perOctave - 1));
        return index < count ? index : count - 1;
    }
    static constexpr uint64_t logBucketFloor(int b, int bits)
    {
        const int perOctave = 1 << bits;
        if (b < perOctave)
            return uint64_t(b);
        const int top = b / perOctave + bits - 1;
        return (uint64_t(perOctave) | uint64_t(b % perOctave)) << (top - bits);
    }

    static constexpr int bucketOf(uint64_t ns) { return logBucket(ns, SubBucketBits, BucketCount); }
    static constexpr uint64_t bucketFloor(int b) { return logBucketFloor(b, SubBucketBits); }
    static constexpr int fineBucketOf(uint64_t ns) { return logBucket(ns, FineBits, FineCount); }
    static constexpr uint64_t fineBucketFloor(int b) { return logBucketFloor(b, FineBits); }

    // The recording thread's calls.
    void record(uint64_t ns) noexcept
    {
        const int b = fineBucketOf(ns);
        const uint64_t n = count_.load(std::memory_order_relaxed);
        if (n == 0 || ns < min_.load(std::memory_order_relaxed))
            min_.store(ns, std::memory_order_relaxed);
        if (ns > max_.load(std::memory_order_relaxed))
            max_.store(ns, std::memory_order_relaxed);
        counts_[b].store(counts_[b].load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        count_.store(n + 1, std::memory_order_release);
    }
    void reset() noexcept;

    // Any thread's.
    uint64_t count() const { return count_.load(std::memory_order_acquire); }
    // The value at fraction q (0 < q <= 1) of the values in order.
    uint64_t quantile(double q) const;
    DurationSummary summary() const;
    // How many values each bucket holds.
    void bucketCounts(std::array<uint32_t, BucketCount> &counts) const;

private:
    std::atomic<uint64_t> count_{0};
    std::atomic<uint64_t> min_{0};
    std::atomic<uint64_t> max_{0};
    std::array<std::atomic<uint32_t>, FineCount> counts_{};
};
