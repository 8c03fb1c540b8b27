// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statistics window's charts: frames per second of both channels over
// the last seconds, the spread of each second's interrupt intervals as a
// band (min to max) with its median and p99, and the run's transfer times
// over the statistics' log-spaced buckets.

#include <QCoreApplication>

#include <array>
#include <cstdint>
#include <deque>

#include "StatisticsHistory.h"
#include "acquisition/LogHistogram.h"

class QCPGraph;
class QCustomPlot;
class QWidget;

class StatisticsCharts {
    Q_DECLARE_TR_FUNCTIONS(StatisticsCharts)

public:
    // The plots are made as children of parent.
    explicit StatisticsCharts(QWidget *parent);

    QCustomPlot *rates() const { return rates_; }
    QCustomPlot *intervals() const { return intervals_; }
    QCustomPlot *transfers() const { return transfers_; }

    void showSeconds(const std::deque<SecondSample> &seconds);
    void showTransfers(const std::array<uint32_t, LogHistogram::BucketCount> &buckets);

private:
    struct Band {
        QCPGraph *min;
        QCPGraph *max;
        QCPGraph *median;
        QCPGraph *p99;
    };

    QCustomPlot *rates_;
    QCustomPlot *intervals_;
    QCustomPlot *transfers_;
    std::array<QCPGraph *, 2> rateLines_{};
    std::array<Band, 2> bands_{};
    QCPGraph *transferSteps_ = nullptr;
};
