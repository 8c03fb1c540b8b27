// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Frame statistics" window: the run's statistics, refreshed once a
// second while the window is shown: the charts, the table of every counter
// with the run's verdict, "Copy" (the table as text) and "Save CSV…" (one
// row per second seen). While it is hidden no timer runs and nothing is
// read.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "StatisticsCharts.h"
#include "StatisticsHistory.h"
#include "StatisticsTable.h"

class FrameStatistics;
class QHideEvent;
class QShowEvent;
class QTableWidget;
class QTimer;

class StatisticsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 1000;

    // statistics must outlive the window.
    StatisticsWindow(const FrameStatistics &statistics, QWidget *parent);
    ~StatisticsWindow() override;

    // Writes the CSV of the seconds seen to path; false, with the reason in
    // error, when the file cannot be written (nothing is then left behind).
    bool writeCsv(const QString &path, QString &error) const;
    // Where the table reads the frames shown in the run from.
    void setShownFrames(std::function<uint64_t()> shownFrames) { shownFrames_ = std::move(shownFrames); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    // One second's update: a snapshot, the charts, the table.
    void refresh();
    void copyTable();
    void saveCsv();

private:
    void showTable(const StatisticsSnapshot &snapshot);

    const FrameStatistics &statistics_;
    QTimer *refreshTimer_;
    StatisticsCharts charts_;
    QTableWidget *table_;
    StatisticsHistory history_;
    QList<TableRow> rows_;  // what the table shows
    // The interrupt times of both channels, read once a second.
    std::array<std::vector<int64_t>, 2> times_;
    std::function<uint64_t()> shownFrames_;
};
