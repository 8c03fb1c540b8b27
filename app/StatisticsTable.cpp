// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsTable.h"

#include <QCoreApplication>

#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr char Context[] = "StatisticsTable";
constexpr double NsPerMs = 1e6;
constexpr double NsPerS = 1e9;

QString text(const char *source) { return QCoreApplication::translate(Context, source); }

QString count(uint64_t n) { return QString::number(n); }
QString ms(uint64_t ns) { return QStringLiteral("%1 ms").arg(double(ns) / NsPerMs, 0, 'f', 2); }

RowTone toneOf(const StatisticsSnapshot &s, std::initializer_list<FailureKind> kinds)
{
    for (FailureKind kind : kinds)
        if (s.failure(kind).count != 0)
            return RowTone::Failure;
    return RowTone::Plain;
}

struct ChannelRow {
    const char *name;  // %1: the channel's number
    std::function<QString(const ChannelSnapshot &)> value;
};

const std::vector<ChannelRow> &channelRows()
{
    static const std::vector<ChannelRow> rows = {
        {QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interrupts"),
         [](const ChannelSnapshot &c) { return count(c.interrupts); }},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: frames per second"),
         [](const ChannelSnapshot &c) { return QString::number(c.fps, 'f', 2); }},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interval min"),
         [](const ChannelSnapshot &c) { return ms(c.intervals.min); }},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interval median"),
         [](const ChannelSnapshot &c) { return ms(c.intervals.median); }},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interval p99"),
         [](const ChannelSnapshot &c) { return ms(c.intervals.p99); }},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interval max"),
         [](const ChannelSnapshot &c) { return ms(c.intervals.max); }},
    };
    return rows;
}

struct FrameRow {
    const char *name;
    uint64_t StatisticsSnapshot::*counter;
    std::optional<FailureKind> failure;  // what marks the row
};

const std::vector<FrameRow> &frameRows()
{
    using S = StatisticsSnapshot;
    static const std::vector<FrameRow> rows = {
        {QT_TRANSLATE_NOOP("StatisticsTable", "Frames fetched"), &S::fetched, {}},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Verified"), &S::verified, {}},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Not stamped"), &S::notStamped, {}},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Torn"), &S::torn, FailureKind::Torn},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Wrong channel"), &S::wrongChannel, FailureKind::WrongChannel},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Stamp identifier mismatches"), &S::identifierMismatches,
         FailureKind::IdentifierMismatch},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Identifier gaps (frames not fetched)"), &S::identifierGaps, {}},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Repeats (no new frame ready)"), &S::repeats, {}},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Wrong frames"), &S::wrongFrames, FailureKind::WrongFrame},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Stuck identifiers"), &S::stuck, FailureKind::StuckIdentifier},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Size changes"), &S::sizeChanges, FailureKind::SizeChange},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer failures: no DMA information"), &S::noDmaInfo,
         FailureKind::NoDmaInfo},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer failures: time-out"), &S::timeOuts, FailureKind::TimeOut},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer failures: refused size"), &S::refused, FailureKind::Refused},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer failures: no resources"), &S::noResources,
         FailureKind::NoResources},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Stored files"), &S::stored, {}},
        {QT_TRANSLATE_NOOP("StatisticsTable", "Store failures"), &S::storeFailures, FailureKind::StoreFailed},
    };
    return rows;
}

struct TransferRow {
    const char *name;
    uint64_t DurationSummary::*value;
};

constexpr TransferRow transferRows[] = {
    {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer time min"), &DurationSummary::min},
    {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer time median"), &DurationSummary::median},
    {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer time p99"), &DurationSummary::p99},
    {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer time max"), &DurationSummary::max},
};

FailureKind lateKind(int channel) { return channel == 0 ? FailureKind::LateChannel1 : FailureKind::LateChannel2; }

void addChannel(QList<TableRow> &rows, const StatisticsSnapshot &s, int channel)
{
    const ChannelSnapshot &c = s.channels[size_t(channel)];
    const QString number = QString::number(channel + 1);
    for (const ChannelRow &row : channelRows())
        rows.push_back({text(row.name).arg(number), row.value(c), RowTone::Plain});

    const RowTone late = toneOf(s, {lateKind(channel)});
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: late intervals")).arg(number),
                    count(c.late), late});
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interrupts lost by timing")).arg(number),
                    count(c.lostByTiming), late});
    if (channel == 0) {
        rows.push_back(
            {text(QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interrupts lost by identifiers")).arg(number),
             c.lostByIdentifiers ? count(*c.lostByIdentifiers) : text(QT_TRANSLATE_NOOP("StatisticsTable", "unknown")),
             toneOf(s, {FailureKind::LostByIdentifiers})});
    }
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interrupts lost")).arg(number),
                    count(c.lost()),
                    channel == 0 ? toneOf(s, {lateKind(channel), FailureKind::LostByIdentifiers}) : late});
}

RowTone verdictTone(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Verified:
        return RowTone::Good;
    case Verdict::NotStamped:
        return RowTone::Caution;
    case Verdict::Failed:
        return RowTone::Failure;
    case Verdict::NothingFetched:
        break;
    }
    return RowTone::Plain;
}

}  // namespace

QString failureDisplayName(FailureKind kind)
{
    // The log's own names, translated by the "FailureKind" context.
    return QCoreApplication::translate("FailureKind", failureName(kind));
}

QString verdictDisplayText(const RunVerdict &verdict)
{
    switch (verdict.verdict) {
    case Verdict::Verified:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "All frames verified"));
    case Verdict::NotStamped:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "Not stamped"));
    case Verdict::Failed:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "Failed: %1 at %2 s"))
            .arg(failureDisplayName(verdict.firstFailure))
            .arg(double(verdict.firstFailureAtNs) / NsPerS, 0, 'f', 3);
    case Verdict::NothingFetched:
        break;
    }
    return text(QT_TRANSLATE_NOOP("StatisticsTable", "No frame fetched"));
}

QList<TableRow> statisticsRows(const StatisticsSnapshot &s)
{
    QList<TableRow> rows;
    const RunVerdict verdict = runVerdict(s);
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Verdict")), verdictDisplayText(verdict),
                    verdictTone(verdict.verdict)});
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Run time")),
                    QStringLiteral("%1 s").arg(double(s.elapsedNs) / NsPerS, 0, 'f', 3), RowTone::Plain});
    addChannel(rows, s, 0);
    addChannel(rows, s, 1);
    for (const FrameRow &row : frameRows())
        rows.push_back({text(row.name), count(s.*row.counter),
                        row.failure ? toneOf(s, {*row.failure}) : RowTone::Plain});
    for (const TransferRow &row : transferRows)
        rows.push_back({text(row.name), ms(s.transfer.*row.value), RowTone::Plain});
    return rows;
}

QString rowsAsText(const QList<TableRow> &rows)
{
    QString result;
    for (const TableRow &row : rows)
        result += row.name + QLatin1Char('\t') + row.value + QLatin1Char('\n');
    return result;
}
