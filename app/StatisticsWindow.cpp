// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsWindow.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "DeliveryRows.h"
#include "acquisition/ChannelStatistics.h"
#include "acquisition/FrameStatistics.h"
#include "acquisition/VerdictTones.h"
#include "logging/LogMessage.h"

namespace {

// Shows the running statistics as charts beside a table, and copies or saves what has been seen.
// Showing the window starts a timer whose ticks call refresh; each refresh takes one snapshot,
// feeds it to the history, and draws the charts and the table from the result. The buttons read no
// new statistics: copying uses the rows last shown, saving the rows the history has collected.
constexpr int InitialWidth = 1280;
constexpr int InitialHeight = 860;
constexpr int TableMinimumWidth = 460;

struct RowColours {
    QColor background;  // invalid: the table's own
    QColor text;
};

// A QColor made from a QRgb ignores the alpha bits and is opaque and valid, and setCell relies on
// that validity.
RowColours rowColours(const ToneColours &tone) { return {QColor(QRgb(tone.background)), QColor(QRgb(tone.text))}; }

// Plain gives two default-made colours, which are invalid; setCell takes that as "no colour of its
// own".
RowColours coloursOf(RowTone tone)
{
    switch (tone) {
    case RowTone::Good:
        return rowColours(GoodColours);
    case RowTone::Caution:
        return rowColours(CautionColours);
    case RowTone::Failure:
        return rowColours(FailureColours);
    case RowTone::Plain:
        break;
    }
    return {};
}

// Cells are made once and reused at each refresh. Colours and weight are therefore set every time,
// also back to the default: otherwise a row that was red a second ago would stay red after a new
// run turned it plain.
void setCell(QTableWidget *table, int row, int column, const QString &text, const RowColours &colours)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, column, item);
    }
    item->setText(text);
    item->setBackground(colours.background.isValid() ? QBrush(colours.background) : QBrush());
    item->setForeground(colours.text.isValid() ? QBrush(colours.text) : QBrush());
    QFont font = item->font();
    font.setBold(colours.text.isValid());
    item->setFont(font);
}

}  // namespace

StatisticsWindow::StatisticsWindow(const FrameStatistics &statistics, QWidget *parent)
    : QWidget(parent, Qt::Window),
      statistics_(statistics),
      refreshTimer_(new QTimer(this)),
      charts_(this),
      table_(new QTableWidget(0, 2, this)),
      history_(ChannelStatistics::RingSize)
{
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(tr("Frame statistics"));
    resize(InitialWidth, InitialHeight);

    refreshTimer_->setObjectName(QStringLiteral("refreshTimer"));
    refreshTimer_->setInterval(RefreshIntervalMs);
    connect(refreshTimer_, &QTimer::timeout, this, &StatisticsWindow::refresh);

    // As large as the history's scratch space, which bounds the times take() may be handed; the
    // two sizes have to change together.
    for (std::vector<int64_t> &times : times_)
        times.resize(ChannelStatistics::RingSize);

    table_->setObjectName(QStringLiteral("counterTable"));
    table_->setHorizontalHeaderLabels({tr("Counter"), tr("Value")});
    table_->verticalHeader()->hide();
    // Names whole; a long verdict wraps in its cell.
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setWordWrap(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setMinimumWidth(TableMinimumWidth);

    auto *copy = new QPushButton(tr("Copy"), this);
    copy->setObjectName(QStringLiteral("copyButton"));
    connect(copy, &QPushButton::clicked, this, &StatisticsWindow::copyTable);
    auto *save = new QPushButton(tr("Save CSV…"), this);
    save->setObjectName(QStringLiteral("saveCsvButton"));
    connect(save, &QPushButton::clicked, this, &StatisticsWindow::saveCsv);

    auto *chartsColumn = new QVBoxLayout;
    chartsColumn->addWidget(charts_.rates());
    chartsColumn->addWidget(charts_.intervals());
    chartsColumn->addWidget(charts_.transfers());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(save);
    auto *tableColumn = new QVBoxLayout;
    tableColumn->addWidget(table_);
    tableColumn->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    // Stretch factors 3 and 2: of 1280 pixels the charts get about 768 and the table about 512,
    // less margins and spacing.
    layout->addLayout(chartsColumn, 3);
    layout->addLayout(tableColumn, 2);
}

StatisticsWindow::~StatisticsWindow() = default;

void StatisticsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window system's own show and hide (minimising) leave the refresh
    // as it is; show() and close() start and stop it.
    if (event->spontaneous() || refreshTimer_->isActive())
        return;
    // Before refresh, whose take() is the one that must start the plotted seconds afresh. The
    // direct call fills the window at once instead of after the first interval.
    history_.resume();
    refresh();
    refreshTimer_->start();
}

void StatisticsWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        refreshTimer_->stop();
}

void StatisticsWindow::refresh()
{
    const StatisticsSnapshot snapshot = statistics_.snapshot();
    std::array<std::span<const int64_t>, 2> times;
    for (int c = 0; c < 2; ++c) {
        std::vector<int64_t> &buffer = times_[size_t(c)];
        // The span covers only the times actually read, not the whole buffer. It points into
        // times_, so it holds just until the next refresh overwrites it.
        times[size_t(c)] = {buffer.data(), statistics_.interruptTimes(c, buffer.data(), uint32_t(buffer.size()))};
    }
    // Must come before the charts, which draw the seconds this call may add.
    history_.take(snapshot, times);
    charts_.showSeconds(history_.seconds());
    charts_.showTransfers(snapshot.transferBuckets);
    showTable(snapshot);
}

void StatisticsWindow::showTable(const StatisticsSnapshot &snapshot)
{
    rows_ = statisticsRows(snapshot);
    // Without a source the delivery rows get no value at all, which is different from 0 frames
    // shown.
    rows_ += deliveryRows(snapshot, shownFrames_ ? std::optional(shownFrames_()) : std::nullopt);
    table_->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const TableRow &row = rows_[r];
        const RowColours colours = coloursOf(row.tone);
        setCell(table_, r, 0, row.name, colours);
        setCell(table_, r, 1, row.value, colours);
    }
}

void StatisticsWindow::copyTable()
{
    QApplication::clipboard()->setText(rowsAsText(rows_));
}

// QSaveFile writes to a temporary file and replaces the target only in commit(). A failed open, a
// short write or a failed commit all end in false, with an earlier file at that path left as it
// was.
bool StatisticsWindow::writeCsv(const QString &path, QString &error) const
{
    QSaveFile file(path);
    const std::string csv = history_.csv();
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.data(), qint64(csv.size())) != qint64(csv.size()) ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void StatisticsWindow::saveCsv()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save CSV"), QStringLiteral("frame-statistics.csv"),
                                                      tr("CSV files (*.csv)"));
    // Empty when the dialog was cancelled, which is no error.
    if (path.isEmpty())
        return;
    QString error;
    if (writeCsv(path, error))
        return;
    LogMessage(Error, "Cannot save the frame statistics to \"%s\": %s.", path.toLocal8Bit().constData(),
               error.toLocal8Bit().constData())
        .send();
    // Both values go into one arg() call: chained calls would also replace a "%2" that happens to
    // be in the path.
    QMessageBox::warning(this, tr("Save CSV"), tr("Cannot save the frame statistics to %1: %2").arg(path, error));
}
