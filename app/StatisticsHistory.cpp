// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsHistory.h"

#include <algorithm>
#include <cmath>

#include "acquisition/StatisticsCsv.h"

namespace {

// Turns successive snapshots of a run's running totals into plot samples and CSV rows. take()
// drives it: it first decides whether the snapshot belongs to no run, a new run or the run already
// followed, and only then adds a row and a sample. Rates and interval windows are differences
// against previous_, so that baseline must move with each snapshot that adds a row. spread() sorts
// one window of intervals in scratch_, whose size is fixed at construction.
constexpr double NsPerMs = 1e6;
constexpr double NsPerS = 1e9;

bool runExists(const StatisticsSnapshot &s) { return s.running || s.startNs != 0 || s.elapsedNs != 0; }

// Counts only grow within a run: a snapshot behind the last one is a new
// run, even one begun at the same moment of the clock.
bool behind(const StatisticsSnapshot &now, const StatisticsSnapshot &before)
{
    return now.elapsedNs < before.elapsedNs || now.count(RunCounter::Fetched) < before.count(RunCounter::Fetched) ||
           now.channels[0].interrupts < before.channels[0].interrupts ||
           now.channels[1].interrupts < before.channels[1].interrupts;
}

// The nearest-rank value at fraction q of the sorted values.
double rank(const std::vector<uint64_t> &sorted, size_t n, double q)
{
    // With 5 values, q = 0.5 gives ceil(2.5) = 3, so index 2; q = 0.99 gives ceil(4.95) = 5, the
    // last value. n must not be 0.
    const size_t at = size_t(std::ceil(q * double(n)));
    return double(sorted[at == 0 ? 0 : at - 1]) / NsPerMs;
}

}  // namespace

StatisticsHistory::StatisticsHistory(size_t scratchSize) : scratch_(scratchSize) {}

void StatisticsHistory::clear()
{
    seconds_.clear();
    rows_.clear();
    seenRun_ = false;
    resuming_ = false;
}

void StatisticsHistory::take(const StatisticsSnapshot &now, const std::array<std::span<const int64_t>, 2> &times)
{
    if (!runExists(now)) {
        clear();
        return;
    }
    // Clearing resets seenRun_, so the branch below takes this snapshot as the first of its run.
    if (seenRun_ && (now.startNs != runStartNs_ || behind(now, previous_)))
        clear();
    if (!seenRun_) {
        seenRun_ = true;
        runStartNs_ = now.startNs;
        rows_.push_back(statisticsCsvRow(now));
        previous_ = now;
        resuming_ = false;
        return;
    }
    if (now.elapsedNs <= previous_.elapsedNs)
        return;  // the run has ended, or no time has passed

    rows_.push_back(statisticsCsvRow(now));
    // After a pause the difference to previous_ would cover the whole gap, so no sample is made;
    // this snapshot only becomes the new baseline.
    if (resuming_) {
        seconds_.clear();
        resuming_ = false;
    } else {
        SecondSample sample;
        sample.time = double(now.elapsedNs) / NsPerS;
        // Above 0, because equal or smaller times returned earlier: 30 interrupts over 1.2 s give
        // 25 per second.
        const double spanS = double(now.elapsedNs - previous_.elapsedNs) / NsPerS;
        for (size_t c = 0; c < 2; ++c) {
            sample.fps[c] = double(now.channels[c].interrupts - previous_.channels[c].interrupts) / spanS;
            sample.intervals[c] = spread(times[c], now.startNs + previous_.elapsedNs, now.startNs + now.elapsedNs);
        }
        seconds_.push_back(sample);
        if (seconds_.size() > size_t(KeptSeconds))
            seconds_.pop_front();
    }
    previous_ = now;
}

IntervalSpread StatisticsHistory::spread(std::span<const int64_t> times, int64_t afterNs, int64_t untilNs)
{
    size_t n = 0;
    // An interval belongs to the window its end falls in, even if it began earlier. The window
    // leaves out afterNs and includes untilNs, so neighbouring seconds do not count one twice.
    for (size_t i = 1; i < times.size() && n < scratch_.size(); ++i)
        if (times[i] > afterNs && times[i] <= untilNs)
            scratch_[n++] = uint64_t(times[i] - times[i - 1]);
    IntervalSpread s;
    if (n == 0)
        return s;
    // Only the first n entries are from this call; the rest may be left from earlier ones.
    std::sort(scratch_.begin(), scratch_.begin() + ptrdiff_t(n));
    s.count = uint32_t(n);
    s.min = double(scratch_[0]) / NsPerMs;
    s.median = rank(scratch_, n, 0.5);
    s.p99 = rank(scratch_, n, 0.99);
    s.max = double(scratch_[n - 1]) / NsPerMs;
    return s;
}

std::string StatisticsHistory::csv() const
{
    std::string text = statisticsCsvHeader();
    for (const std::string &row : rows_)
        text += row;
    return text;
}
