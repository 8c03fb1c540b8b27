// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogHistogram.h"

#include <algorithm>
#include <cmath>

// Clears the histogram and derives percentiles, a summary and the chart's counts from the fine
// buckets. The values are separate atomics read without a lock, so a result taken during recording
// may mix older and newer ones.
void LogHistogram::reset() noexcept
{
    count_.store(0, std::memory_order_relaxed);
    min_.store(0, std::memory_order_relaxed);
    max_.store(0, std::memory_order_relaxed);
    for (auto &count : counts_)
        count.store(0, std::memory_order_relaxed);
}

uint64_t LogHistogram::quantile(double q) const
{
    const uint64_t n = count();
    if (n == 0)
        return 0;
    // A 1-based place in sorted order: q = 0.5 of 5 values gives ceil(2.5) = 3, the third
    // smallest.
    const uint64_t rank = std::clamp<uint64_t>(uint64_t(std::ceil(q * double(n))), 1, n);
    const uint64_t min = min_.load(std::memory_order_relaxed);
    const uint64_t max = max_.load(std::memory_order_relaxed);
    if (rank == n)
        return max;
    uint64_t seen = 0;
    for (int b = 0; b < FineCount; ++b) {
        seen += counts_[b].load(std::memory_order_relaxed);
        if (seen >= rank) {
            const uint64_t floor = fineBucketFloor(b);
            const uint64_t next = b + 1 < FineCount ? fineBucketFloor(b + 1) : max + 1;
            // The bucket from 512 to 515 yields 512 + 3 / 2 = 513; if max is 512, the clamp brings
            // that down to 512.
            return std::clamp(floor + (next - floor - 1) / 2, min, max);
        }
    }
    return max;
}

DurationSummary LogHistogram::summary() const
{
    DurationSummary s;
    s.count = count();
    if (s.count == 0)
        return s;
    s.min = min_.load(std::memory_order_relaxed);
    s.max = max_.load(std::memory_order_relaxed);
    s.median = quantile(0.5);
    s.p99 = quantile(0.99);
    return s;
}

void LogHistogram::bucketCounts(std::array<uint32_t, BucketCount> &counts) const
{
    counts.fill(0);
    // Each fine bucket lies wholly inside one coarse bucket, so its floor alone decides where its
    // count goes.
    for (int b = 0; b < FineCount; ++b)
        counts[size_t(bucketOf(fineBucketFloor(b)))] += counts_[b].load(std::memory_order_relaxed);
}
