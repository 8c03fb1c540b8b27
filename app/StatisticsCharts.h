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

class QChartView;
class QLineSeries;
class QLogValueAxis;
class QValueAxis;
class QWidget;

class StatisticsCharts {
    Q_DECLARE_TR_FUNCTIONS(StatisticsCharts)

public:
    // The views are made as children of parent.
    explicit StatisticsCharts(QWidget *parent);

    QChartView *rates() const { return ratesView_; }
    QChartView *intervals() const { return intervalsView_; }
    QChartView *transfers() const { return transfersView_; }

    void showSeconds(const std::deque<SecondSample> &seconds);
    void showTransfers(const std::array<uint32_t, LogHistogram::BucketCount> &buckets);

private:
    struct Band {
        QLineSeries *min;
        QLineSeries *max;
        QLineSeries *median;
        QLineSeries *p99;
    };

    QChartView *ratesView_;
    QChartView *intervalsView_;
    QChartView *transfersView_;
    std::array<QLineSeries *, 2> rateLines_{};
    std::array<Band, 2> bands_{};
    QLineSeries *transferSteps_ = nullptr;
    QValueAxis *ratesTime_ = nullptr;
    QValueAxis *ratesValue_ = nullptr;
    QValueAxis *intervalsTime_ = nullptr;
    QValueAxis *intervalsValue_ = nullptr;
    QLogValueAxis *transferTime_ = nullptr;
    QValueAxis *transferCount_ = nullptr;
};
