// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunComparison.h"

#include "RunVerdict.h"

namespace {

// Reduces a run's statistics to one array of figures and holds it against a baseline's array.
// figureInputs takes the raw values from a snapshot, runFigures scales the counts to the frames
// produced, and compareRuns tests each figure against the limit worstAllowed derives from its
// tolerance. Nothing is kept between calls.
constexpr double NsPerMs = 1e6;
// A figure that equals its limit after the tolerance's rounding passes.
constexpr double Rounding = 1e-9;

double perFrames(uint64_t count, uint64_t produced)
{
    // 3 of 1500 frames give 2. A run that produced nothing gives 0 instead of dividing by zero.
    return produced == 0 ? 0 : double(count) * FramesPer / double(produced);
}

}  // namespace

FigureInputs figureInputs(const StatisticsSnapshot &s)
{
    FigureInputs in;
    in.fps = {s.channels[0].fps, s.channels[1].fps};
    in.transferMedianMs = double(s.transfer.median) / NsPerMs;
    in.transferP99Ms = double(s.transfer.p99) / NsPerMs;
    in.latencyP99Ms = double(s.hostLatency.p99) / NsPerMs;
    in.delayed = s.count(RunCounter::HostDelayed);
    in.failed = failedFrames(s);
    in.missed = framesMissed(s);
    in.fetched = s.count(RunCounter::Fetched);
    return in;
}

RunFigures runFigures(const FigureInputs &in)
{
    const uint64_t produced = in.fetched + in.missed;
    RunFigures f{};
    f[size_t(Figure::Fps1)] = in.fps[0];
    f[size_t(Figure::Fps2)] = in.fps[1];
    f[size_t(Figure::TransferMedian)] = in.transferMedianMs;
    f[size_t(Figure::TransferP99)] = in.transferP99Ms;
    f[size_t(Figure::LatencyP99)] = in.latencyP99Ms;
    f[size_t(Figure::Delayed)] = perFrames(in.delayed, produced);
    f[size_t(Figure::Failed)] = perFrames(in.failed, produced);
    f[size_t(Figure::Missed)] = perFrames(in.missed, produced);
    return f;
}

double worstAllowed(const FigureRow &row, double baseline, double tolerance)
{
    // 30 fps at a tolerance of 0.1 may fall to 27; from 1 upwards the floor would turn negative,
    // so it stays 0.
    if (row.higherIsBetter)
        return tolerance >= 1 ? 0 : baseline * (1 - tolerance);
    // A baseline of 0 keeps the limit at 0 whatever the tolerance, so one missed frame then counts
    // as worse.
    return baseline * (1 + tolerance);
}

std::vector<FigureComparison> compareRuns(const RunFigures &baseline, const RunFigures &current,
                                          const Tolerances &tolerances)
{
    std::vector<FigureComparison> result;
    for (const FigureRow &row : FigureTable) {
        const size_t i = size_t(row.figure);
        FigureComparison c{row.figure, baseline[i], current[i], worstAllowed(row, baseline[i], tolerances[i]),
                           tolerances[i], false};
        c.worse = row.higherIsBetter ? c.current < c.limit * (1 - Rounding) : c.current > c.limit * (1 + Rounding);
        result.push_back(c);
    }
    return result;
}
