// SPDX-License-Identifier: GPL-3.0-or-later
#include "FiguresWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <numeric>

#include "PictureView.h"

namespace {

// Shows the figures of the view's picture in two plots and a table, and copies them as text.
// Showing the window reads the picture at once and starts a timer, whose ticks call refresh;
// hiding stops it. refresh compares the picture and the marks with those of its last reading and,
// if something differs, fills shown_ and calls showFigures. Everything drawn or copied comes from
// shown_, so the plots, the table and the clipboard text agree with each other.
constexpr int MinimumPlotHeight = 160;
constexpr int TableColumns = 5;  // colour, min, max, mean, deviation
// The histogram's axis: below one pixel, and a little above the most.
constexpr double LogAxisFloor = 0.8;
constexpr double LogAxisHeadroom = 1.5;
// Where a level no pixel has is drawn: below the axis, so that a level
// alone between empty ones is a spike.
constexpr double NoPixels = 0.5;
// Indexed by colour in the same order as colourName: red, green, blue, fourth byte.
const QColor ColourPens[figures::Colours] = {QColor(0xd0, 0x20, 0x20), QColor(0x20, 0xa0, 0x20),
                                             QColor(0x20, 0x40, 0xd0), QColor(0x60, 0x60, 0x60)};

QCustomPlot *makePlot(QWidget *parent)
{
    auto *plot = new QCustomPlot(parent);
    plot->setMinimumHeight(MinimumPlotHeight);
    // One graph per colour, added in index order, so that graph(c) is colour c in both plots. The
    // fourth byte's graph exists from the start and is only hidden or shown later.
    for (int c = 0; c < figures::Colours; ++c)
        plot->addGraph()->setPen(QPen(ColourPens[c]));
    return plot;
}

}  // namespace

FiguresWindow::FiguresWindow(const PictureView &view, QWidget *parent)
    : QWidget(parent, Qt::Window), view_(view), refreshTimer_(new QTimer(this)),
      fourthByte_(new QCheckBox(this)), histogramPlot_(makePlot(this)), region_(new QLabel(this)),
      table_(new QTableWidget(this)), profilePlot_(makePlot(this))
{
    setObjectName(QStringLiteral("FiguresWindow"));
    setWindowTitle(tr("Picture figures"));
    refreshTimer_->setInterval(RefreshIntervalMs);
    connect(refreshTimer_, &QTimer::timeout, this, &FiguresWindow::refresh);

    fourthByte_->setText(colourName(figures::Colours - 1));
    // The figures of all the colours are already in shown_, so the toggle needs only a redraw and
    // no new reading of the picture.
    connect(fourthByte_, &QCheckBox::toggled, this, [this](bool on) {
        shown_.fourthByte = on;
        showFigures();
    });
    histogramPlot_->setObjectName(QStringLiteral("histogramPlot"));
    histogramPlot_->xAxis->setLabel(levelText());
    histogramPlot_->yAxis->setLabel(tr("Pixels"));
    histogramPlot_->xAxis->setRange(0, figures::Levels - 1);
    // A level that few pixels have stays visible beside one that most have.
    histogramPlot_->yAxis->setScaleType(QCPAxis::stLogarithmic);
    // The logarithmic scale type does not change the ticks by itself; without this ticker they
    // would stay evenly spaced in value and crowd together at the top.
    histogramPlot_->yAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    profilePlot_->setObjectName(QStringLiteral("profilePlot"));
    profilePlot_->xAxis->setLabel(tr("Along the line (pixels)"));
    profilePlot_->yAxis->setLabel(levelText());
    profilePlot_->yAxis->setRange(0, figures::Levels - 1);
    region_->setObjectName(QStringLiteral("Lbl_Region"));
    table_->setObjectName(QStringLiteral("regionTable"));
    table_->setColumnCount(TableColumns);
    table_->setHorizontalHeaderLabels(regionHeader());
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto *copy = new QPushButton(tr("Copy"), this);
    copy->setObjectName(QStringLiteral("copyButton"));
    connect(copy, &QPushButton::clicked, this, &FiguresWindow::copyFigures);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(fourthByte_);
    buttons->addStretch(1);
    buttons->addWidget(copy);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Histogram of the picture on display"), this));
    layout->addWidget(histogramPlot_, 2);
    layout->addWidget(new QLabel(tr("Region (Shift and drag on the picture)"), this));
    layout->addWidget(region_);
    layout->addWidget(table_, 1);
    layout->addWidget(new QLabel(tr("Line profile (Ctrl and drag on the picture)"), this));
    layout->addWidget(profilePlot_, 2);
    layout->addLayout(buttons);
    resize(560, 720);
}

void FiguresWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Read at once, since the timer's first tick comes only after a full interval and the window
    // may have missed changes while hidden.
    refresh();
    refreshTimer_->start();
}

void FiguresWindow::hideEvent(QHideEvent *event)
{
    refreshTimer_->stop();
    QWidget::hideEvent(event);
}

void FiguresWindow::refresh()
{
    const QImage &picture = view_.picture();
    // The cache key changes when the image is replaced or its pixels are modified, so pictures are
    // told apart without comparing pixels. The starting key of -1 matches no picture, not even a
    // null one with key 0, so the first call goes through.
    const bool newPicture = picture.cacheKey() != pictureKey_;
    if (!newPicture && view_.region() == regionOf_ && view_.line() == lineOf_)
        return;
    // The histogram covers the whole picture and does not depend on the marks, so moving a mark on
    // a held picture does not count it again. The region and the profile depend on both and are
    // redone below in either case.
    if (newPicture)
        shown_.histogram = figures::histogram(picture);
    pictureKey_ = picture.cacheKey();
    regionOf_ = view_.region();
    lineOf_ = view_.line();
    shown_.region = regionOf_ ? std::optional(figures::regionFigures(picture, *regionOf_)) : std::nullopt;
    shown_.line = lineOf_;
    shown_.profile = lineOf_ ? figures::lineProfile(picture, *lineOf_) : std::vector<figures::Bytes>{};
    showFigures();
}

void FiguresWindow::showFigures()
{
    const int colours = shown_.fourthByte ? figures::Colours : figures::Colours - 1;
    QVector<double> levels(figures::Levels);
    std::iota(levels.begin(), levels.end(), 0.0);
    // Starting at 1 keeps the axis range valid when no pixel was counted: it then runs from 0.8 to
    // 1.5.
    double highest = 1;
    for (int c = 0; c < figures::Colours; ++c) {
        QVector<double> counts(figures::Levels);
        for (int level = 0; level < figures::Levels; ++level) {
            const uint64_t count = shown_.histogram[size_t(c)][size_t(level)];
            // A logarithmic axis cannot place 0, so an empty level gets 0.5, just under the axis
            // floor of 0.8.
            counts[level] = count ? double(count) : NoPixels;
        }
        // Only the visible colours set the height; a hidden fourth byte with one very full level
        // would otherwise flatten the others.
        if (c < colours)
            for (const uint64_t count : shown_.histogram[size_t(c)])
                highest = std::max(highest, double(count));
        // The final true tells the plot that the keys are already in ascending order, which saves
        // a sort.
        histogramPlot_->graph(c)->setData(levels, counts, true);
        histogramPlot_->graph(c)->setVisible(c < colours);
        // Without a line the profile is empty, and setting empty data clears the curve drawn
        // before.
        QVector<double> steps, profile;
        for (size_t i = 0; i < shown_.profile.size(); ++i) {
            steps.push_back(double(i));
            profile.push_back(shown_.profile[i][size_t(c)]);
        }
        profilePlot_->graph(c)->setData(steps, profile, true);
        profilePlot_->graph(c)->setVisible(c < colours);
    }
    histogramPlot_->yAxis->setRange(LogAxisFloor, highest * LogAxisHeadroom);
    // Steps count from 0, so 101 pixels give 0 to 100. With one pixel or none the upper end stays
    // at 1, because a range of no width could not be drawn.
    profilePlot_->xAxis->setRange(0, std::max<double>(1, double(shown_.profile.size()) - 1));
    histogramPlot_->replot();
    profilePlot_->replot();

    const bool region = shown_.region && !shown_.region->region.isEmpty();
    region_->setText(region ? regionText(shown_.region->region) : tr("No region marked"));
    // Setting 0 rows removes the old cells when the region goes away; the loop below is then
    // skipped, as its condition tests region too.
    table_->setRowCount(region ? colours : 0);
    for (int c = 0; region && c < colours; ++c) {
        const figures::ColourFigures &f = shown_.region->colours[size_t(c)];
        const QString cells[TableColumns] = {colourName(c), QString::number(f.min), QString::number(f.max),
                                             figureText(f.mean), figureText(f.deviation)};
        // The table owns its items and deletes the one that setItem replaces, so refilling the
        // cells does not leak.
        for (int column = 0; column < TableColumns; ++column)
            table_->setItem(c, column, new QTableWidgetItem(cells[column]));
    }
}

void FiguresWindow::copyFigures()
{
    QApplication::clipboard()->setText(figuresAsText(shown_));
}
