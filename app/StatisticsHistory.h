// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the statistics window plots and saves, taken once a second while it
// is open: per channel the frames per second of that second and the spread
// of the interrupt intervals that ended in it (the last KeptSeconds kept),
// and a CSV row per sample for the whole run. Plain C++, so that it is
// tested without a window.

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "acquisition/StatisticsSnapshot.h"

// Milliseconds; all 0 when no interval ended in the second.
struct IntervalSpread {
    uint32_t count = 0;
    double min = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

struct SecondSample {
    double time = 0;  // seconds into the run
    std::array<double, 2> fps{};
    std::array<IntervalSpread, 2> intervals{};
};

class StatisticsHistory {
public:
    static constexpr int KeptSeconds = 120;

    // scratchSize bounds the intervals looked at per channel and second; the
    // interrupt times handed to take() hold at most that many.
    explicit StatisticsHistory(size_t scratchSize);

    // The next take() starts the plotted seconds afresh (the window was
    // closed meanwhile, so the seconds in between were not seen); the
    // CSV rows of the run are kept.
    void resume() { resuming_ = true; }

    // Takes the statistics of now; times are each channel's last interrupt
    // times, oldest first, on the snapshot's clock. A new run clears
    // everything. A sample and a row are added only when the run's time
    // moved on since the last take (a row too at the first look at a run).
    void take(const StatisticsSnapshot &snapshot, const std::array<std::span<const int64_t>, 2> &times);

    const std::deque<SecondSample> &seconds() const { return seconds_; }
    // The CSV of the samples taken: the header line, then one row a sample.
    std::string csv() const;
    size_t rowCount() const { return rows_.size(); }

private:
    IntervalSpread spread(std::span<const int64_t> times, int64_t afterNs, int64_t untilNs);
    void clear();

    std::deque<SecondSample> seconds_;
    std::vector<std::string> rows_;
    std::vector<uint64_t> scratch_;  // one second's intervals, sorted in place
    bool seenRun_ = false;
    bool resuming_ = false;
    int64_t runStartNs_ = 0;
    StatisticsSnapshot previous_;
};
