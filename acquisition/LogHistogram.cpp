// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogHistogram.h"

#include <algorithm>
#include <cmath>

void LogHistogram::reset() noexcept
{
    count_.store(0, std::memory_order_relaxed);
    min_.store(0, std::memory_order_relaxed);
    max_.store(0, std::memory_order_relaxed);
    for (int b = 0; b < BucketCount; ++b) {
        counts_[b].store(0, std::memory_order_relaxed);
        sums_[b].store(0, std::memory_order_relaxed);
    }
}

uint64_t LogHistogram::quantile(double q) const
{
    const uint64_t n = count();
    if (n == 0)
        return 0;
    const uint64_t rank = std::clamp<uint64_t>(uint64_t(std::ceil(q * double(n))), 1, n);
    uint64_t seen = 0;
    for (int b = 0; b < BucketCount; ++b) {
        const uint32_t inBucket = counts_[b].load(std::memory_order_relaxed);
        seen += inBucket;
        if (seen >= rank && inBucket != 0) {
            const uint64_t mean = sums_[b].load(std::memory_order_relaxed) / inBucket;
            // A reader racing the writer may see a sum one value short.
            return std::clamp(mean, min_.load(std::memory_order_relaxed), max_.load(std::memory_order_relaxed));
        }
    }
    return max_.load(std::memory_order_relaxed);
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
    for (int b = 0; b < BucketCount; ++b)
        counts[b] = counts_[b].load(std::memory_order_relaxed);
}
