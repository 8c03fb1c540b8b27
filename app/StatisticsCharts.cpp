// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsCharts.h"

#include <qcustomplot.h>

#include <algorithm>

#include "LogAxisTicks.h"

namespace {

constexpr double NsPerMs = 1e6;
constexpr int MinimumChartHeight = 180;
constexpr int BandAlpha = 70;
constexpr int LineWidth = 2;
// Headroom above the highest value, so that a line at the top stays visible.
constexpr double Headroom = 1.15;
// Ranges shown before there is anything to show.
constexpr double EmptyRate = 10;
constexpr double EmptyInterval = 1;
constexpr double EmptyTransferMinMs = 0.01;
constexpr double EmptyTransferMaxMs = 10;
// Margin around the transfer buckets shown, as a factor on the log axis.
constexpr double TransferMargin = 1.25;
// Significant digits of a tick label on the log axis.
constexpr int LogLabelDigits = 3;
// The channels' colours, in every chart the same.
const std::array<QColor, 2> ChannelColours = {QColor(0x20, 0x9f, 0xdf), QColor(0xe0, 0x6c, 0x1f)};
const QColor TransferColour(0x4a, 0x8a, 0x3c);

// Numbers at every range of a log axis (QCustomPlot's own log ticker
// numbers only the powers of ten, so a range inside one decade shows none).
class LabelledLogTicker : public QCPAxisTicker {
public:
    void generate(const QCPRange &range, const QLocale &, QChar, int, QVector<double> &ticks,
                  QVector<double> *subTicks, QVector<QString> *tickLabels) override
    {
        ticks = logAxisTicks(range.lower, range.upper);
        if (subTicks)
            subTicks->clear();
        if (tickLabels) {
            tickLabels->clear();
            for (double tick : ticks)
                tickLabels->append(QString::number(tick, 'g', LogLabelDigits));
        }
    }
};

// A plot with its title above and its legend below the axes.
QCustomPlot *makePlot(QWidget *parent, const QString &title, bool legend)
{
    auto *plot = new QCustomPlot(parent);
    plot->setMinimumHeight(MinimumChartHeight);
    plot->setAntialiasedElements(QCP::aePlottables | QCP::aeFills);
    plot->plotLayout()->insertRow(0);
    QFont titleFont = plot->font();
    titleFont.setBold(true);
    plot->plotLayout()->addElement(0, 0, new QCPTextElement(plot, title, titleFont));
    if (legend) {
        plot->legend->setVisible(true);
        plot->legend->setFillOrder(QCPLegend::foColumnsFirst);
        plot->legend->setBorderPen(Qt::NoPen);
        plot->plotLayout()->addElement(2, 0, plot->legend);
        plot->plotLayout()->setRowStretchFactor(2, 0.001);
    }
    return plot;
}

QCPGraph *line(QCustomPlot *plot, const QString &name, const QPen &pen)
{
    QCPGraph *graph = plot->addGraph();
    graph->setName(name);
    graph->setPen(pen);
    if (name.isEmpty())
        graph->removeFromLegend();
    return graph;
}

QPen channelPen(int channel, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(ChannelColours[size_t(channel)], LineWidth, style);
}

void setPoints(QCPGraph *graph, const QList<QPointF> &points)
{
    QVector<double> keys, values;
    keys.reserve(points.size());
    values.reserve(points.size());
    for (const QPointF &p : points) {
        keys.append(p.x());
        values.append(p.y());
    }
    graph->setData(keys, values, true);
}

// The time axis shows the last KeptSeconds up to the newest sample.
void showTimeRange(QCPAxis *axis, const std::deque<SecondSample> &seconds)
{
    const double newest = seconds.empty() ? 0 : seconds.back().time;
    const double end = std::max(newest, double(StatisticsHistory::KeptSeconds));
    axis->setRange(end - StatisticsHistory::KeptSeconds, end);
}

void showValueRange(QCPAxis *axis, double highest, double empty)
{
    axis->setRange(0, highest > 0 ? highest * Headroom : empty);
}

double bucketMs(int bucket) { return double(LogHistogram::bucketFloor(bucket)) / NsPerMs; }

}  // namespace

StatisticsCharts::StatisticsCharts(QWidget *parent)
{
    rates_ = makePlot(parent, tr("Frames per second, last %1 s").arg(StatisticsHistory::KeptSeconds), true);
    rates_->setObjectName(QStringLiteral("ratesChart"));
    rates_->xAxis->setLabel(tr("Run time [s]"));
    rates_->yAxis->setLabel(tr("Frames per second"));
    for (int c = 0; c < 2; ++c)
        rateLines_[size_t(c)] = line(rates_, tr("Channel %1").arg(c + 1), channelPen(c));

    intervals_ = makePlot(parent, tr("Interrupt intervals per second: min to max, median, p99 dashed"), true);
    intervals_->setObjectName(QStringLiteral("intervalsChart"));
    intervals_->xAxis->setLabel(tr("Run time [s]"));
    intervals_->yAxis->setLabel(tr("Interval [ms]"));
    for (int c = 0; c < 2; ++c) {
        Band &band = bands_[size_t(c)];
        // The band is the fill between max and min, in the channel's colour;
        // the legend names the channels, the title says which line is which.
        band.min = line(intervals_, QString(), Qt::NoPen);
        band.max = line(intervals_, tr("Channel %1").arg(c + 1), Qt::NoPen);
        QColor fill = ChannelColours[size_t(c)];
        fill.setAlpha(BandAlpha);
        band.max->setBrush(fill);
        band.max->setChannelFillGraph(band.min);
        band.median = line(intervals_, QString(), channelPen(c));
        band.p99 = line(intervals_, QString(), channelPen(c, Qt::DashLine));
    }

    transfers_ = makePlot(parent, tr("Transfer times"), false);
    transfers_->setObjectName(QStringLiteral("transfersChart"));
    transfers_->xAxis->setLabel(tr("Transfer time [ms]"));
    transfers_->xAxis->setScaleType(QCPAxis::stLogarithmic);
    transfers_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new LabelledLogTicker));
    transfers_->yAxis->setLabel(tr("Frames"));
    transferSteps_ = line(transfers_, QString(), QPen(TransferColour, LineWidth));
    transferSteps_->setLineStyle(QCPGraph::lsStepLeft);
    QColor fill = TransferColour;
    fill.setAlpha(BandAlpha);
    transferSteps_->setBrush(fill);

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
        setPoints(rateLines_[c], rate);
        setPoints(bands_[c].min, min);
        setPoints(bands_[c].max, max);
        setPoints(bands_[c].median, median);
        setPoints(bands_[c].p99, p99);
    }
    showTimeRange(rates_->xAxis, seconds);
    showTimeRange(intervals_->xAxis, seconds);
    showValueRange(rates_->yAxis, highestRate, EmptyRate);
    showValueRange(intervals_->yAxis, highestInterval, EmptyInterval);
    rates_->replot(QCustomPlot::rpQueuedReplot);
    intervals_->replot(QCustomPlot::rpQueuedReplot);
}

void StatisticsCharts::showTransfers(const std::array<uint32_t, LogHistogram::BucketCount> &buckets)
{
    const auto filled = [](uint32_t n) { return n != 0; };
    const auto first = std::find_if(buckets.begin(), buckets.end(), filled);
    QList<QPointF> steps;
    uint32_t highest = 0;
    if (first == buckets.end()) {
        transfers_->xAxis->setRange(EmptyTransferMinMs, EmptyTransferMaxMs);
    } else {
        // Bucket 0 holds values under a nanosecond, which a log axis cannot
        // place; a transfer never takes that little. The line rises at the first
        // floor, holds each bucket's count up to the next floor, drops to 0.
        const int from = std::max(1, int(first - buckets.begin()));
        const int to = int(std::find_if(buckets.rbegin(), buckets.rend(), filled).base() - buckets.begin());
        steps.append({bucketMs(from), 0});
        for (int b = from; b < to; ++b) {
            steps.append({bucketMs(b), double(buckets[size_t(b)])});
            highest = std::max(highest, buckets[size_t(b)]);
        }
        steps.append({bucketMs(to), 0});
        transfers_->xAxis->setRange(bucketMs(from) / TransferMargin, bucketMs(to) * TransferMargin);
    }
    setPoints(transferSteps_, steps);
    showValueRange(transfers_->yAxis, highest, 1);
    transfers_->replot(QCustomPlot::rpQueuedReplot);
}
