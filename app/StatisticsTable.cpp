// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsTable.h"

#include <QCoreApplication>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Turns one statistics snapshot into the table's rows of name, value and tone, and renders such
// rows as text. statisticsRows judges the snapshot once and uses that verdict for the verdict row,
// the rows of its parts and the tone of the fetched frames; the channels, counters and durations
// follow in a fixed order. Row names stand in constant tables as untranslated literals and pass
// through text() only when rows are built, so each build follows the language then installed.
// Nothing is remembered between two calls.
constexpr char Context[] = "StatisticsTable";
constexpr double NsPerMs = 1e6;
constexpr double NsPerS = 1e9;

// The macros around the literals only mark them for extraction; the lookup happens here. Context
// must therefore stay equal to the context string written out in each macro, and a text without a
// translation comes back unchanged.
QString text(const char *source) { return QCoreApplication::translate(Context, source); }

QString count(uint64_t n) { return QString::number(n); }
// Two decimals of a millisecond: 1234567 ns reads "1.23 ms", and 4000 ns reads "0.00 ms", so a
// zero on display need not be a zero measured.
QString ms(uint64_t ns) { return QStringLiteral("%1 ms").arg(double(ns) / NsPerMs, 0, 'f', 2); }

// One kind with a nonzero count is enough for the failure tone, however many of the others are
// zero.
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
    // Built at the first call and then shared by both channels and every refresh. It may hold only
    // the source literals: a translated name stored here would keep the language of that first
    // call.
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

// The window's names of the counters, in the counter table's order.
constexpr const char *CounterNames[] = {
    QT_TRANSLATE_NOOP("StatisticsTable", "Frames fetched"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Verified"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Not stamped"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Torn"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Wrong channel"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Stamp identifier mismatches"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Identifier gaps (frames not fetched)"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Repeats (no new frame ready)"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Wrong frames"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Stuck identifiers"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Size changes"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Transfer failures: no DMA information"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Transfer failures: time-out"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Transfer failures: refused size"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Transfer failures: no resources"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Stored files"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Store failures"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Channel 1: late card intervals"),
    QT_TRANSLATE_NOOP("StatisticsTable", "Frames delayed by the host"),
};
// Catches a counter added without a name, or the reverse. It can't see two names swapped: they are
// looked up by the counter's numeric value, so the order has to be kept by hand.
static_assert(std::size(CounterNames) == RunCounterCount);

struct TransferRow {
    const char *name;
    // A pointer to member picks the figure, not the summary, so the same kind of row serves the
    // transfer times, the card intervals and the host latency; the loop that reads the table
    // supplies the summary.
    uint64_t DurationSummary::*value;
};

constexpr TransferRow transferRows[] = {
    {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer time min"), &DurationSummary::min},
    {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer time median"), &DurationSummary::median},
    {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer time p99"), &DurationSummary::p99},
    {QT_TRANSLATE_NOOP("StatisticsTable", "Transfer time max"), &DurationSummary::max},
};

constexpr TransferRow cardIntervalRows[] = {
    {QT_TRANSLATE_NOOP("StatisticsTable", "Card interval median"), &DurationSummary::median},
    {QT_TRANSLATE_NOOP("StatisticsTable", "Card interval p99"), &DurationSummary::p99},
    {QT_TRANSLATE_NOOP("StatisticsTable", "Card interval max"), &DurationSummary::max},
};

constexpr TransferRow latencyRows[] = {
    {QT_TRANSLATE_NOOP("StatisticsTable", "Host latency median"), &DurationSummary::median},
    {QT_TRANSLATE_NOOP("StatisticsTable", "Host latency p99"), &DurationSummary::p99},
    {QT_TRANSLATE_NOOP("StatisticsTable", "Host latency max"), &DurationSummary::max},
};

// A part that was not judged stays plain, so that missing evidence looks neither good nor bad.
RowTone outcomeTone(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pass:
        return RowTone::Good;
    case Outcome::Fail:
        return RowTone::Failure;
    case Outcome::NotJudged:
        break;
    }
    return RowTone::Plain;
}

// Returns a pointer into the verdict's own parts, valid only as long as that verdict lives, or
// null when it holds no such part for that channel.
const PartVerdict *findPart(const Verdict &verdict, VerdictPart part, int channel = 0)
{
    for (const PartVerdict &p : verdict.parts)
        if (p.part == part && p.channel == channel)
            return &p;
    return nullptr;
}

// A part absent from the verdict counts as not failed, the same as one that passed or was not
// judged.
bool failed(const Verdict &verdict, VerdictPart part, int channel = 0)
{
    const PartVerdict *p = findPart(verdict, part, channel);
    return p && p->outcome == Outcome::Fail;
}

QString outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pass:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "pass"));
    case Outcome::Fail:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "fail"));
    case Outcome::NotJudged:
        break;
    }
    return text(QT_TRANSLATE_NOOP("StatisticsTable", "not judged"));
}

// Delivery changes its name with its reason, so that frames fetched but not stored aren't read as
// frames lost on the way. The part's channel number goes in as it stands, whereas addChannel adds
// 1 to its index. A part without a case here falls back to its key, which is not translated.
QString partName(const PartVerdict &p)
{
    switch (p.part) {
    case VerdictPart::Card:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "Card"));
    case VerdictPart::Delivery:
        return p.reason == Reason::StoreFailures ? text(QT_TRANSLATE_NOOP("StatisticsTable", "Delivery to files"))
                                                 : text(QT_TRANSLATE_NOOP("StatisticsTable", "Delivery"));
    case VerdictPart::Timing:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "Timing, channel %1")).arg(p.channel);
    case VerdictPart::Latency:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "Host latency"));
    default:
        break;
    }
    return QString::fromLatin1(partKey(p.part));
}

// The part's figure in words.
QString partFigure(const PartVerdict &p)
{
    // Counts are carried as floating point; without decimals 3.0 reads "3". The fallback at the
    // end formats the figure anew, because milliseconds need their decimals.
    const QString figure = QString::number(p.figure, 'f', 0);
    switch (p.reason) {
    case Reason::FailedFrames:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "%1 failed frames")).arg(figure);
    case Reason::FramesMissed:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "%1 frames never fetched")).arg(figure);
    case Reason::SampledByPolls:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "%1 interrupts lost by identifiers")).arg(figure);
    case Reason::NothingFetched:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "no frame fetched"));
    case Reason::StoreFailures:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "%1 frames not stored")).arg(figure);
    case Reason::CardTime:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "%1 late card intervals")).arg(figure);
    case Reason::IdentifiersOnly:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "%1 interrupts lost (not stamped: by identifiers)"))
            .arg(figure);
    case Reason::NoCardTime:
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "no card time"));
    default:
        break;
    }
    // Every reason without a case above is worded as a maximum in milliseconds, 12.5 giving "max
    // 12.50 ms". A new reason whose figure is a count therefore needs its own case.
    return text(QT_TRANSLATE_NOOP("StatisticsTable", "max %1 ms")).arg(p.figure, 0, 'f', 2);
}

// The index counts from 0 and the names from 1: index 0 fills the rows of "Channel 1". The rows
// are appended, so the order of the calls is the order in the table.
void addChannel(QList<TableRow> &rows, const StatisticsSnapshot &s, int channel)
{
    const ChannelSnapshot &c = s.channels[size_t(channel)];
    const QString number = QString::number(channel + 1);
    for (const ChannelRow &row : channelRows())
        rows.push_back({text(row.name).arg(number), row.value(c), RowTone::Plain});

    // Late host intervals are the host's wake-up: shown, never marked.
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: late intervals")).arg(number),
                    count(c.late), RowTone::Plain});
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interrupts lost by timing")).arg(number),
                    count(c.lostByTiming), RowTone::Plain});
    // Only the first channel has a row for losses by identifiers. The value is optional, and
    // "unknown" keeps a loss that could not be determined apart from a determined loss of 0.
    if (channel == 0) {
        rows.push_back(
            {text(QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interrupts lost by identifiers")).arg(number),
             c.lostByIdentifiers ? count(*c.lostByIdentifiers) : text(QT_TRANSLATE_NOOP("StatisticsTable", "unknown")),
             toneOf(s, {FailureKind::LostByIdentifiers})});
    }
    // The total appears for both channels, but only the first can be marked, and by the identifier
    // failure alone: a total raised by timing leaves the row plain.
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Channel %1: interrupts lost")).arg(number),
                    count(c.lost()),
                    channel == 0 ? toneOf(s, {FailureKind::LostByIdentifiers}) : RowTone::Plain});
}

}  // namespace

QString failureDisplayName(FailureKind kind)
{
    // The log's own names, translated by the "FailureKind" context.
    return QCoreApplication::translate("FailureKind", failureName(kind));
}

Verdict windowVerdict(const StatisticsSnapshot &snapshot)
{
    // The window's timer samples the card: what it did not poll, the card
    // still delivered.
    Thresholds thresholds;
    thresholds.samplingPolls = true;
    return judge(snapshot, thresholds, RunEnding{});
}

// The wording goes from the most specific cause to the least: a recorded failure with its time,
// then a run without frames, then the first failed part with its figure. Without a failed part, a
// single fetched frame lacking a stamp is enough for "Not stamped".
QString verdictDisplayText(const Verdict &verdict, const StatisticsSnapshot &s)
{
    if (!verdict.anyPartFailed())
        return s.stamped() == s.count(RunCounter::Fetched) ? text(QT_TRANSLATE_NOOP("StatisticsTable", "All frames verified"))
                                                          : text(QT_TRANSLATE_NOOP("StatisticsTable", "Not stamped"));
    // The failure that happened first, when one did.
    int first = -1;
    // Finds the earliest first occurrence among the kinds that happened; a count of 0 is skipped,
    // since its time would stand for nothing. With kind 1 first seen at 5 s and kind 3 at 2 s,
    // first goes from -1 to 1 to 3, and the text ends in "2.000 s". On equal times the lower kind
    // stays, because the comparison is strict.
    for (int k = 0; k < FailureKindCount; ++k) {
        const FailureRecord &f = s.failures[size_t(k)];
        if (f.count != 0 && (first < 0 || f.firstAtNs < s.failures[size_t(first)].firstAtNs))
            first = k;
    }
    if (first >= 0)
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "Failed: %1 at %2 s"))
            .arg(failureDisplayName(FailureKind(first)))
            .arg(double(s.failures[size_t(first)].firstAtNs) / NsPerS, 0, 'f', 3);
    // Asked only after the recorded failures, so that a run whose transfers all failed names that
    // failure and not merely the absence of frames.
    if (s.count(RunCounter::Fetched) == 0)
        return text(QT_TRANSLATE_NOOP("StatisticsTable", "No frame fetched"));
    for (const PartVerdict &p : verdict.parts)
        if (p.outcome == Outcome::Fail)
            return text(QT_TRANSLATE_NOOP("StatisticsTable", "Failed: %1, %2")).arg(partName(p), partFigure(p));
    return QString();
}

// A failed verdict stays plain when no frame was fetched and no transfer or frame failed: nothing
// has arrived, but nothing broke either. With 0 fetched and 2 transfer failures the sum is 2 and
// the row is marked. Without a failed part, 100 stamped of 100 fetched is good, 98 of 100 is
// caution.
static RowTone verdictTone(const Verdict &verdict, const StatisticsSnapshot &s)
{
    if (verdict.anyPartFailed())
        return s.count(RunCounter::Fetched) == 0 && s.transferFailures() + failedFrames(s) == 0 ? RowTone::Plain
                                                                                               : RowTone::Failure;
    return s.stamped() == s.count(RunCounter::Fetched) ? RowTone::Good : RowTone::Caution;
}

QList<TableRow> statisticsRows(const StatisticsSnapshot &s)
{
    QList<TableRow> rows;
    const Verdict verdict = windowVerdict(s);
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Verdict")), verdictDisplayText(verdict, s),
                    verdictTone(verdict, s)});
    // The rates part is left out because the window sets no rates to judge by; the measured rates
    // still appear among the channel rows.
    for (const PartVerdict &p : verdict.parts)
        if (p.part != VerdictPart::Rates)
            rows.push_back({partName(p), outcomeText(p.outcome) + QStringLiteral(": ") + partFigure(p),
                            outcomeTone(p.outcome)});
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Run time")),
                    QStringLiteral("%1 s").arg(double(s.elapsedNs) / NsPerS, 0, 'f', 3), RowTone::Plain});
    addChannel(rows, s, 0);
    addChannel(rows, s, 1);
    // Counters the table flags as failures are marked as soon as they are nonzero. The fetched
    // count is no failure in itself, but takes the mark when delivery failed, even at 0, since it
    // is the figure that fell short.
    for (const CounterRow &row : CounterTable) {
        RowTone tone = RowTone::Plain;
        if (s.count(row.counter) != 0 && row.failure)
            tone = RowTone::Failure;
        else if (row.counter == RunCounter::Fetched && failed(verdict, VerdictPart::Delivery))
            tone = RowTone::Failure;
        // The name is looked up by the counter's value, not by the position in this loop, so name
        // and count belong to the same counter.
        rows.push_back({text(CounterNames[size_t(row.counter)]), count(s.count(row.counter)), tone});
    }
    for (const TransferRow &row : transferRows)
        rows.push_back({text(row.name), ms(s.transfer.*row.value), RowTone::Plain});
    rows.push_back({text(QT_TRANSLATE_NOOP("StatisticsTable", "Card period")), ms(s.cardPeriodNs), RowTone::Plain});
    for (const TransferRow &row : cardIntervalRows)
        rows.push_back({text(row.name), ms(s.cardIntervals.*row.value), RowTone::Plain});
    for (const TransferRow &row : latencyRows)
        rows.push_back({text(row.name), ms(s.hostLatency.*row.value), RowTone::Plain});
    return rows;
}

// Every row ends in a newline, the last included, and no rows give an empty string. Nothing is
// quoted or escaped, so a name or value must not contain a tab or a newline itself.
QString rowsAsText(const QList<TableRow> &rows)
{
    QString result;
    for (const TableRow &row : rows)
        result += row.name + QLatin1Char('\t') + row.value + QLatin1Char('\n');
    return result;
}
