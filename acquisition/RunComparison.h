// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run's figures held against a baseline run's: the one table of the
// figures compared (key, name, unit, which way is better), the figures of
// a run, and the comparison with a tolerance per figure. Pure: the check
// reads the baseline's JSON and the judge turns each comparison into a
// part of the verdict.

#include "StatisticsSnapshot.h"

#include <array>
#include <cstdint>
#include <vector>

enum class Figure : uint8_t {
    Fps1,
    Fps2,
    TransferMedian,
    TransferP99,
    LatencyP99,
    Delayed,  // per FramesPer frames the card produced
    Failed,
    Missed,
};
inline constexpr int FigureCount = int(Figure::Missed) + 1;

// Counts are compared per this many frames the card produced (fetched or
// never fetched), so that runs of other lengths compare.
inline constexpr double FramesPer = 1000;

struct FigureRow {
    Figure figure;
    const char *key;   // --tolerance KEY=P%, JSON, the report
    const char *name;  // summaries, the report
    const char *unit;  // "" for counts per FramesPer frames
    bool higherIsBetter;
    int channel;  // 1 or 2 for a channel's figure, else 0
};

inline constexpr std::array<FigureRow, FigureCount> FigureTable{{
    {Figure::Fps1, "fps1", "frames per second", "fps", true, 1},
    {Figure::Fps2, "fps2", "frames per second", "fps", true, 2},
    {Figure::TransferMedian, "transfer_median", "transfer time median", "ms", false, 0},
    {Figure::TransferP99, "transfer_p99", "transfer time p99", "ms", false, 0},
    {Figure::LatencyP99, "latency_p99", "host latency p99", "ms", false, 0},
    {Figure::Delayed, "delayed", "frames delayed by the host per 1000", "", false, 0},
    {Figure::Failed, "failed", "failed frames per 1000", "", false, 0},
    {Figure::Missed, "missed", "frames never fetched per 1000", "", false, 0},
}};

constexpr const FigureRow &figureRow(Figure figure) { return FigureTable[size_t(figure)]; }

constexpr bool figureTableInOrder()
{
    for (int i = 0; i < FigureCount; ++i)
        if (int(FigureTable[size_t(i)].figure) != i)
            return false;
    return true;
}
static_assert(figureTableInOrder(), "FigureTable rows follow Figure");

// What the figures are made of, as a snapshot and a run's JSON both give it.
struct FigureInputs {
    std::array<double, 2> fps{};
    double transferMedianMs = 0;
    double transferP99Ms = 0;
    double latencyP99Ms = 0;
    uint64_t delayed = 0;
    uint64_t failed = 0;
    uint64_t missed = 0;
    uint64_t fetched = 0;
};

using RunFigures = std::array<double, FigureCount>;
// Fractions: 0.1 is 10 %.
using Tolerances = std::array<double, FigureCount>;

inline constexpr double DefaultTolerance = 0.10;
constexpr Tolerances defaultTolerances()
{
    Tolerances t{};
    for (double &tolerance : t)
        tolerance = DefaultTolerance;
    return t;
}
// A tolerance above this (1000 %) allows anything.
inline constexpr double MaxTolerance = 10.0;

FigureInputs figureInputs(const StatisticsSnapshot &snapshot);
RunFigures runFigures(const FigureInputs &inputs);

struct FigureComparison {
    Figure figure;
    double baseline = 0;
    double current = 0;
    double limit = 0;  // the worst the current figure may be
    double tolerance = 0;
    bool worse = false;  // worse than the baseline by more than the tolerance
};

// The worst figure a tolerance allows against a baseline figure; a rate
// never below 0.
double worstAllowed(const FigureRow &row, double baseline, double tolerance);
// Every figure in the table's order. Exactly at the limit is not worse.
std::vector<FigureComparison> compareRuns(const RunFigures &baseline, const RunFigures &current,
                                          const Tolerances &tolerances);
