// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window's charts: what each plot holds, and numbers on the
// transfer times' log axis at every range.

#include <QWidget>
#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <vector>

#include "LogAxisTicks.h"
#include "StatisticsCharts.h"

namespace {

struct TickCase {
    double lower;
    double upper;
    std::vector<double> ticks;
};

class LogTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(LogTicks, NumberEveryRange)
{
    const TickCase &c = GetParam();
    const QList<double> ticks = logAxisTicks(c.lower, c.upper);
    ASSERT_EQ(size_t(ticks.size()), c.ticks.size()) << c.lower << " to " << c.upper;
    for (size_t i = 0; i < c.ticks.size(); ++i)
        EXPECT_NEAR(ticks[qsizetype(i)], c.ticks[i], c.ticks[i] * 1e-9) << i;
}

INSTANTIATE_TEST_SUITE_P(Ranges, LogTicks, ::testing::Values(
    // Inside one decade: every mantissa.
    TickCase{1.4, 6, {2, 3, 4, 5, 6}},
    TickCase{0.05, 0.2, {0.05, 0.06, 0.07, 0.08, 0.09, 0.1, 0.2}},
    // Ends on ticks count as inside.
    TickCase{1, 2, {1, 2}},
    // A few decades: 1, 2, 5.
    TickCase{0.01, 1, {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1}},
    TickCase{0.3, 40, {0.5, 1, 2, 5, 10, 20}},
    // Many decades: the powers of ten.
    TickCase{0.001, 10, {0.001, 0.01, 0.1, 1, 10}},
    // Between two mantissas: round, evenly spaced numbers.
    TickCase{1.41, 1.79, {1.5, 1.6, 1.7}},
    TickCase{21, 29, {22, 24, 26, 28}},
    // Nothing to number.
    TickCase{0, 10, {}},
    TickCase{5, 5, {}}));

constexpr int64_t NsPerMs = 1'000'000;

class Charts : public ::testing::Test {
protected:
    QWidget parent;
    StatisticsCharts charts{&parent};
};

// Transfers of 1.8 and 4.5 ms: the axis shows about 1.4 to 6 ms, inside
// one decade, and every tick is numbered.
TEST_F(Charts, TransferTimesInsideOneDecadeAreNumbered)
{
    std::array<uint32_t, LogHistogram::BucketCount> buckets{};
    buckets[size_t(LogHistogram::bucketOf(18 * NsPerMs / 10))] = 7;
    buckets[size_t(LogHistogram::bucketOf(45 * NsPerMs / 10))] = 3;
    charts.showTransfers(buckets);
    charts.transfers()->replot();

    const QCPAxis *axis = charts.transfers()->xAxis;
    EXPECT_EQ(axis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_NEAR(axis->range().lower, 1.4, 0.1);
    EXPECT_NEAR(axis->range().upper, 6.0, 0.3);
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    ASSERT_GE(ticks.size(), 3);
    ASSERT_EQ(labels.size(), ticks.size());
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        EXPECT_TRUE(axis->range().contains(ticks[i])) << ticks[i];
        EXPECT_EQ(labels[i].toDouble(), ticks[i]) << labels[i].toStdString();
    }
    EXPECT_EQ(charts.transfers()->yAxis->range().upper > 7, true);

    // The steps: up at the first bucket's floor, each count held to the
    // next floor, down at the last floor.
    const QCPGraph *steps = charts.transfers()->graph(0);
    ASSERT_GE(steps->dataCount(), 4);
    EXPECT_EQ(steps->data()->at(0)->value, 0);
    EXPECT_EQ(steps->data()->at(1)->value, 7);
    EXPECT_EQ((steps->data()->constEnd() - 2)->value, 3);
    EXPECT_EQ((steps->data()->constEnd() - 1)->value, 0);
}

TEST_F(Charts, SecondsGoToTheirChannelsLinesAndBands)
{
    std::deque<SecondSample> seconds;
    for (int s = 1; s <= 3; ++s) {
        SecondSample sample;
        sample.time = s;
        sample.fps = {30, 15};
        // Channel 2 has no intervals in its first second.
        sample.intervals[0] = {30, 32.0, 33.3, 35.0, 36.0};
        if (s > 1)
            sample.intervals[1] = {15, 64.0, 66.6, 70.0, 72.0};
        seconds.push_back(sample);
    }
    charts.showSeconds(seconds);

    QCustomPlot *rates = charts.rates();
    ASSERT_EQ(rates->graphCount(), 2);
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(rates->graph(c)->dataCount(), 3);
        EXPECT_EQ(rates->graph(c)->data()->at(2)->value, c == 0 ? 30 : 15);
    }
    EXPECT_EQ(rates->xAxis->range().upper, StatisticsHistory::KeptSeconds);
    EXPECT_GT(rates->yAxis->range().upper, 30);

    // Per channel: min, max (filled down to min), median, p99.
    QCustomPlot *intervals = charts.intervals();
    ASSERT_EQ(intervals->graphCount(), 8);
    const std::array<std::array<double, 4>, 2> last = {{{32.0, 36.0, 33.3, 35.0}, {64.0, 72.0, 66.6, 70.0}}};
    const std::array<int, 2> counts = {3, 2};
    for (int c = 0; c < 2; ++c) {
        for (int line = 0; line < 4; ++line) {
            const QCPGraph *graph = intervals->graph(c * 4 + line);
            ASSERT_EQ(graph->dataCount(), counts[size_t(c)]) << c << " " << line;
            EXPECT_EQ((graph->data()->constEnd() - 1)->value, last[size_t(c)][size_t(line)]) << c << " " << line;
        }
        EXPECT_EQ(intervals->graph(c * 4 + 1)->channelFillGraph(), intervals->graph(c * 4));
    }
    // The legend names the two channels only.
    EXPECT_EQ(intervals->legend->itemCount(), 2);
    EXPECT_GT(intervals->yAxis->range().upper, 72);
}

}  // namespace
