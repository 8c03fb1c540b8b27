// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statistics window's table: the run's verdict and its parts, from the
// same judge as the check tool's (zero thresholds, no rates), then every
// counter of a snapshot by name, in the window's language. Rows of a failed
// part and of a failure that has happened are marked, so that the window
// shows them in red.

#include <QList>
#include <QString>

#include "acquisition/RunReport.h"
#include "acquisition/RunVerdict.h"
#include "acquisition/StatisticsSnapshot.h"

enum class RowTone : uint8_t {
    Plain,
    Good,     // every frame verified
    Caution,  // frames without a stamp: nothing failed, nothing verified
    Failure,
};

struct TableRow {
    QString name;
    QString value;
    RowTone tone = RowTone::Plain;
};

QList<TableRow> statisticsRows(const StatisticsSnapshot &snapshot);

// The window's verdict: the judge's with zero thresholds, no rates and
// polls that sample the card.
Verdict windowVerdict(const StatisticsSnapshot &snapshot);

// The verdict as the window says it, translated: "All frames verified",
// "Not stamped", "No frame fetched", "Failed: <first failure> at T s", or
// "Failed: <part>" when a part failed without a failure of its own (frames
// never fetched).
QString verdictDisplayText(const Verdict &verdict, const StatisticsSnapshot &snapshot);
// A failure kind's name, translated.
QString failureDisplayName(FailureKind kind);

// The rows as text, a tab between name and value, one line each.
QString rowsAsText(const QList<TableRow> &rows);
