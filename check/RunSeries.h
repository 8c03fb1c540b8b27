// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run over time, for the report: one point per snapshot (a second),
// made from what changed since the one before, in bounded memory. When
// MaxSeriesPoints are held, neighbours are merged in pairs and each point
// then stands for twice as many snapshots: a run of any length keeps at
// most MaxSeriesPoints points, and says how many snapshots each one holds.

#include "StatisticsSnapshot.h"

#include <array>
#include <cstdint>
#include <vector>

namespace check {

inline constexpr size_t MaxSeriesPoints = 512;

// Durations within a point, from the histograms' coarse buckets (each
// value the middle of its bucket, eight to an octave).
struct SpanDurations {
    uint64_t count = 0;
    uint64_t medianNs = 0;
    uint64_t p99Ns = 0;
    uint64_t maxNs = 0;
};

enum class SeriesDurations : uint8_t { Transfer, CardIntervals, HostLatency };
inline constexpr int SeriesDurationsCount = 3;

struct SeriesPoint {
    int64_t startNs = 0;  // of the run
    int64_t endNs = 0;
    uint32_t snapshots = 0;
    std::array<uint64_t, 2> interrupts{};  // within the point, per channel
    uint64_t failures = 0;  // failed frames and frames never fetched within the point
    // A merged point keeps the higher median, p99 and maximum of the two.
    std::array<SpanDurations, SeriesDurationsCount> durations{};

    double fps(int channel) const;
};

class RunSeries {
public:
    // The next snapshot of the run, later than the one before.
    void add(const StatisticsSnapshot &snapshot);

    const std::vector<SeriesPoint> &points() const { return points_; }
    // Snapshots a whole point holds: 1 until the first merge.
    uint32_t snapshotsPerPoint() const { return perPoint_; }

private:
    void halve();

    std::vector<SeriesPoint> points_;
    uint32_t perPoint_ = 1;
    bool havePrevious_ = false;
    int64_t previousNs_ = 0;
    std::array<uint64_t, 2> previousInterrupts_{};
    uint64_t previousFailures_ = 0;
    std::array<std::array<uint32_t, LogHistogram::BucketCount>, SeriesDurationsCount> previousBuckets_{};
};

// The value at fraction q of what the coarse buckets hold: the middle of
// its bucket; 0 when they hold nothing.
uint64_t bucketQuantile(const std::array<uint32_t, LogHistogram::BucketCount> &counts, double q);
// The middle of coarse bucket b.
uint64_t bucketMiddle(int b);

}  // namespace check
