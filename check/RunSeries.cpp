// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunSeries.h"

#include "RunVerdict.h"

#include <algorithm>
#include <cmath>

namespace check {

namespace {

// Turns cumulative snapshot counters into a bounded series of points over time. Each snapshot is
// compared with the totals kept from the one before, and the difference becomes a point that
// either joins the last, unfilled point or is appended. When the series is full, neighbours are
// merged in pairs, so snapshots must arrive in time order.
constexpr double NsPerS = 1e9;
constexpr double Median = 0.5;
constexpr double P99 = 0.99;

// The reference points into the snapshot, so it must not outlive it.
const std::array<uint32_t, LogHistogram::BucketCount> &bucketsOf(const StatisticsSnapshot &s, int which)
{
    switch (SeriesDurations(which)) {
    case SeriesDurations::Transfer:
        return s.transferBuckets;
    case SeriesDurations::CardIntervals:
        return s.cardIntervalBuckets;
    case SeriesDurations::HostLatency:
        break;
    }
    return s.hostLatencyBuckets;
}

// A bucket whose count went down gives 0 instead of wrapping round.
SpanDurations span(const std::array<uint32_t, LogHistogram::BucketCount> &now,
                   const std::array<uint32_t, LogHistogram::BucketCount> &before)
{
    std::array<uint32_t, LogHistogram::BucketCount> delta{};
    SpanDurations d;
    for (size_t b = 0; b < delta.size(); ++b) {
        delta[b] = now[b] >= before[b] ? now[b] - before[b] : 0;
        d.count += delta[b];
        // Buckets ascend, so the last one that grew sets the maximum.
        if (delta[b] != 0)
            d.maxNs = bucketMiddle(int(b));
    }
    d.medianNs = bucketQuantile(delta, Median);
    d.p99Ns = bucketQuantile(delta, P99);
    return d;
}

// The true quantiles can't be rebuilt without the buckets, so the higher one stands. An empty side
// holds zeros and changes nothing.
SpanDurations merged(const SpanDurations &a, const SpanDurations &b)
{
    return {a.count + b.count, std::max(a.medianNs, b.medianNs), std::max(a.p99Ns, b.p99Ns),
            std::max(a.maxNs, b.maxNs)};
}

// next must directly follow into: startNs stays and only the end moves.
void mergeInto(SeriesPoint &into, const SeriesPoint &next)
{
    into.endNs = next.endNs;
    into.snapshots += next.snapshots;
    for (size_t c = 0; c < into.interrupts.size(); ++c)
        into.interrupts[c] += next.interrupts[c];
    into.failures += next.failures;
    for (size_t d = 0; d < into.durations.size(); ++d)
        into.durations[d] = merged(into.durations[d], next.durations[d]);
}

}  // namespace

uint64_t bucketMiddle(int b)
{
    const uint64_t low = LogHistogram::bucketFloor(b);
    // The last bucket has no upper neighbour, so its floor is returned.
    const uint64_t high = b + 1 < LogHistogram::BucketCount ? LogHistogram::bucketFloor(b + 1) : low;
    return low + (high - low) / 2;
}

uint64_t bucketQuantile(const std::array<uint32_t, LogHistogram::BucketCount> &counts, double q)
{
    uint64_t total = 0;
    for (uint32_t n : counts)
        total += n;
    if (total == 0)
        return 0;
    // Ranks count from 1: of 10 values, the median is the 5th and p99 the 10th (9.9 rounded up).
    const auto rank = std::max<uint64_t>(1, uint64_t(std::ceil(q * double(total))));
    uint64_t seen = 0;
    for (size_t b = 0; b < counts.size(); ++b) {
        seen += counts[b];
        if (seen >= rank)
            return bucketMiddle(int(b));
    }
    return 0;
}

double SeriesPoint::fps(int channel) const
{
    const int64_t ns = endNs - startNs;
    // 120 interrupts over 2e9 ns give 60; an empty span gives 0.
    return ns > 0 ? double(interrupts[size_t(channel)]) * NsPerS / double(ns) : 0;
}

void RunSeries::add(const StatisticsSnapshot &s)
{
    const uint64_t failures = failedFrames(s) + framesMissed(s);
    SeriesPoint point;
    point.startNs = havePrevious_ ? previousNs_ : 0;
    point.endNs = s.elapsedNs;
    point.snapshots = 1;
    for (size_t c = 0; c < point.interrupts.size(); ++c) {
        const uint64_t now = s.channels[c].interrupts;
        point.interrupts[c] = now >= previousInterrupts_[c] ? now - previousInterrupts_[c] : 0;
        // Stored even after a drop: totals 100, 40, 55 give 0 for the second and 15 for the third.
        previousInterrupts_[c] = now;
    }
    point.failures = failures >= previousFailures_ ? failures - previousFailures_ : 0;
    previousFailures_ = failures;
    for (int d = 0; d < SeriesDurationsCount; ++d) {
        point.durations[size_t(d)] = span(bucketsOf(s, d), previousBuckets_[size_t(d)]);
        previousBuckets_[size_t(d)] = bucketsOf(s, d);
    }
    havePrevious_ = true;
    previousNs_ = s.elapsedNs;

    if (!points_.empty() && points_.back().snapshots < perPoint_) {
        mergeInto(points_.back(), point);
        return;
    }
    // The last point is full here. Halving 512 points leaves 256, the last again full, so the new
    // one is appended.
    if (points_.size() == MaxSeriesPoints)
        halve();
    if (!points_.empty() && points_.back().snapshots < perPoint_)
        mergeInto(points_.back(), point);
    else
        points_.push_back(point);
}

void RunSeries::halve()
{
    size_t kept = 0;
    for (size_t i = 0; i < points_.size(); i += 2) {
        SeriesPoint p = points_[i];
        if (i + 1 < points_.size())
            mergeInto(p, points_[i + 1]);
        // kept never passes i, so no unread point is overwritten.
        points_[kept++] = p;
    }
    points_.resize(kept);
    perPoint_ *= 2;
}

}  // namespace check
