// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsCharts.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPen>
#include <QValueAxis>

#include <algorithm>

namespace {

constexpr double NsPerMs = 1e6;
constexpr int MinimumChartHeight = 180;
constexpr int BandAlpha = 70;
// Headroom above the highest value, so that a line at the top stays visible.
constexpr double Headroom = 1.15;
// Ranges shown before there is anything to show.
constexpr double EmptyRate = 10;
constexpr double EmptyInterval = 1;
constexpr double EmptyTransferMinMs = 0.01;
constexpr double EmptyTransferMaxMs = 10;
// Margin around the transfer buckets shown, as a factor on the log axis.
constexpr double TransferMargin = 1.25;

QChartView *makeView(QChart *chart, QWidget *parent)
{
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(MinimumChartHeight);
    return view;
}

QValueAxis *valueAxis(QChart *chart, const QString &title, Qt::Alignment where)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(axis, where);
    return axis;
}

QLineSeries *line(QChart *chart, const QString &name, QAbstractAxis *x, QAbstractAxis *y)
{
    auto *series = new QLineSeries;
    series->setName(name);
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
}

// The time axis shows the last KeptSeconds up to the newest sample.
void showTimeRange(QValueAxis *axis, const std::deque<SecondSample> &seconds)
{
    const double newest = seconds.empty() ? 0 : seconds.back().time;
    const double end = std::max(newest, double(StatisticsHistory::KeptSeconds));
    axis->setRange(end - StatisticsHistory::KeptSeconds, end);
}

void showValueRange(QValueAxis *axis, double highest, double empty)
{
    axis->setRange(0, highest > 0 ? highest * Headroom : empty);
    axis->applyNiceNumbers();
}

double bucketMs(int bucket) { return double(LogHistogram::bucketFloor(bucket)) / NsPerMs; }

}  // namespace

StatisticsCharts::StatisticsCharts(QWidget *parent)
{
    auto *rates = new QChart;
    rates->setTitle(tr("Frames per second, last %1 s").arg(StatisticsHistory::KeptSeconds));
    ratesTime_ = valueAxis(rates, tr("Run time [s]"), Qt::AlignBottom);
    ratesValue_ = valueAxis(rates, tr("Frames per second"), Qt::AlignLeft);
    for (int c = 0; c < 2; ++c)
        rateLines_[size_t(c)] = line(rates, tr("Channel %1").arg(c + 1), ratesTime_, ratesValue_);
    ratesView_ = makeView(rates, parent);

    auto *intervals = new QChart;
    intervals->setTitle(tr("Interrupt intervals per second: min to max, median, p99 dashed"));
    intervalsTime_ = valueAxis(intervals, tr("Run time [s]"), Qt::AlignBottom);
    intervalsValue_ = valueAxis(intervals, tr("Interval [ms]"), Qt::AlignLeft);
    for (int c = 0; c < 2; ++c) {
        Band &band = bands_[size_t(c)];
        // An area series does not own its lines: the chart does.
        band.min = new QLineSeries(intervals);
        band.max = new QLineSeries(intervals);
        auto *area = new QAreaSeries(band.max, band.min);
        area->setName(tr("Channel %1").arg(c + 1));
        intervals->addSeries(area);
        area->attachAxis(intervalsTime_);
        area->attachAxis(intervalsValue_);
        // The title says which line is which: the legend names the channels.
        band.median = line(intervals, QString(), intervalsTime_, intervalsValue_);
        band.p99 = line(intervals, QString(), intervalsTime_, intervalsValue_);
        for (QLineSeries *series : {band.median, band.p99})
            intervals->legend()->markers(series).front()->setVisible(false);
        // The band in the channel's colour, its lines in the same, p99 dashed.
        QColor colour = rateLines_[size_t(c)]->color();
        band.median->setColor(colour);
        QPen dashed(colour);
        dashed.setStyle(Qt::DashLine);
        band.p99->setPen(dashed);
        area->setPen(Qt::NoPen);
        colour.setAlpha(BandAlpha);
        area->setBrush(colour);
    }
    intervalsView_ = makeView(intervals, parent);

    auto *transfers = new QChart;
    transfers->setTitle(tr("Transfer times"));
    transfers->legend()->hide();
    transferTime_ = new QLogValueAxis;
    transferTime_->setTitleText(tr("Transfer time [ms]"));
    transferTime_->setLabelFormat(QStringLiteral("%g"));
    transferTime_->setMinorTickCount(-1);
    transfers->addAxis(transferTime_, Qt::AlignBottom);
    transferCount_ = valueAxis(transfers, tr("Frames"), Qt::AlignLeft);
    transferSteps_ = new QLineSeries(transfers);
    auto *area = new QAreaSeries(transferSteps_);
    transfers->addSeries(area);
    area->attachAxis(transferTime_);
    area->attachAxis(transferCount_);
    transfersView_ = makeView(transfers, parent);

    showSeconds({});
    showTransfers({});
}

void StatisticsCharts::showSeconds(const std::deque<SecondSample> &seconds)
{
    double highestRate = 0;
    double highestInterval = 0;
    for (size_t c = 0; c < 2; ++c) {
        QList<QPointF> rate, min, max, median, p99;
        for (const SecondSample &s : seconds) {
            rate.append({s.time, s.fps[c]});
            highestRate = std::max(highestRate, s.fps[c]);
            const IntervalSpread &spread = s.intervals[c];
            if (spread.count == 0)
                continue;
            min.append({s.time, spread.min});
            max.append({s.time, spread.max});
            median.append({s.time, spread.median});
            p99.append({s.time, spread.p99});
            highestInterval = std::max(highestInterval, spread.max);
        }
        rateLines_[c]->replace(rate);
        bands_[c].min->replace(min);
        bands_[c].max->replace(max);
        bands_[c].median->replace(median);
        bands_[c].p99->replace(p99);
    }
    showTimeRange(ratesTime_, seconds);
    showTimeRange(intervalsTime_, seconds);
    showValueRange(ratesValue_, highestRate, EmptyRate);
    showValueRange(intervalsValue_, highestInterval, EmptyInterval);
}

void StatisticsCharts::showTransfers(const std::array<uint32_t, LogHistogram::BucketCount> &buckets)
{
    const auto filled = [](uint32_t n) { return n != 0; };
    const auto first = std::find_if(buckets.begin(), buckets.end(), filled);
    QList<QPointF> steps;
    uint32_t highest = 0;
    if (first == buckets.end()) {
        transferTime_->setRange(EmptyTransferMinMs, EmptyTransferMaxMs);
    } else {
        // Bucket 0 holds values under a nanosecond, which a log axis cannot
        // place; a transfer never takes that little.
        const int from = std::max(1, int(first - buckets.begin()));
        const int to = int(std::find_if(buckets.rbegin(), buckets.rend(), filled).base() - buckets.begin());
        steps.append({bucketMs(from), 0});
        for (int b = from; b < to; ++b) {
            steps.append({bucketMs(b), double(buckets[size_t(b)])});
            steps.append({bucketMs(b + 1), double(buckets[size_t(b)])});
            highest = std::max(highest, buckets[size_t(b)]);
        }
        steps.append({bucketMs(to), 0});
        transferTime_->setRange(bucketMs(from) / TransferMargin, bucketMs(to) * TransferMargin);
    }
    transferSteps_->replace(steps);
    showValueRange(transferCount_, highest, 1);
}
