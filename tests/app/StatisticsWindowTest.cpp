// SPDX-License-Identifier: GPL-3.0-or-later
// The "Frame statistics" window on the simulated card (manual clock): opened
// from its menu, it shows the run's counts, refreshes once a second while
// open, copies and saves them, and costs no timer while closed.

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>
#include <QTranslator>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "BusyLoops.h"
#include "ModalAnswer.h"
#include "StatisticsTable.h"
#include "StatisticsWindow.h"
#include "Translations.h"
#include "VideoWindow.h"
#include "acquisition/RunReport.h"
#include "acquisition/StatisticsClock.h"
#include "acquisition/StatisticsCsv.h"

namespace {

// Channel 1 at 30 frames per second, channel 2 at half that, so that each
// of its frames comes with one of channel 1: the test moves the card's
// clock from one channel 1 frame to the next, and an interrupt of channel 2
// counted at the next such step would look late.
constexpr char StatisticsCard[] = "width=320,height=200,rate1=30,rate2=15";
constexpr int FramesPerSecond = 30;

// The statistics on the card's clock. A run begins inside slotStart, before
// the test knows the card: until then the clock reads 0, which is the
// card's own time then, since a manual clock stands still until moved.
HUDAQHANDLE statisticsCard = 0;
int64_t cardNs() { return statisticsCard ? hudaqSimNow(statisticsCard) : 0; }

class StatisticsView : public VideoWindow {
protected:
    void SetUp() override
    {
        VideoWindow::SetUp();
        setStatisticsClock(&cardNs);
    }
    void TearDown() override
    {
        VideoWindow::TearDown();
        setStatisticsClock(nullptr);
        statisticsCard = 0;
    }
    void startOnCardClock()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        statisticsCard = h;
    }

    QAction *entry() const { return action("Mnu_FrameStatistics"); }
    StatisticsWindow *statisticsWindow() const
    {
        return window->findChild<StatisticsWindow *>(QStringLiteral("StatisticsWindow"));
    }
    QTimer *refreshTimer() const
    {
        return statisticsWindow()->findChild<QTimer *>(QStringLiteral("refreshTimer"));
    }
    QTableWidget *table() const
    {
        return statisticsWindow()->findChild<QTableWidget *>(QStringLiteral("counterTable"));
    }

    // Opens the window as the menu entry does.
    void open() const { entry()->trigger(); }
    // One timeout of the refresh timer, as the timer gives it.
    void refresh() const
    {
        QTimerEvent event(refreshTimer()->timerId());
        QCoreApplication::sendEvent(refreshTimer(), &event);
    }
    // Frames of channel 1, each fetched by a frame timer tick.
    void frames(int n) const
    {
        for (int i = 0; i < n; ++i) {
            ASSERT_NO_FATAL_FAILURE(frame());
            tick();
        }
    }

    // The table, counter name to value, and the row of one counter.
    std::map<QString, QString> shownCounts() const
    {
        std::map<QString, QString> counts;
        for (int r = 0; r < table()->rowCount(); ++r)
            counts[table()->item(r, 0)->text()] = table()->item(r, 1)->text();
        return counts;
    }
    QTableWidgetItem *row(const QString &name) const
    {
        const QList<QTableWidgetItem *> found = table()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : table()->item(found.front()->row(), 1);
    }

    StatisticsSnapshot snapshot() const { return window->engine().statistics().snapshot(); }

    // The language change is posted to the application, which posts it on
    // to each window: a few rounds of posted events deliver it.
    QString entryTextAfterLanguageChange() const
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
        return entry()->text();
    }
};

TEST_F(StatisticsView, TheMenuEntryOpensOneNonModalWindow)
{
    makeWindow();
    window->show();
    const QList<QAction *> menus = window->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    ASSERT_NE(menus.back()->menu(), nullptr);
    EXPECT_EQ(menus.back()->menu()->actions(), QList<QAction *>{entry()});
    EXPECT_EQ(entry()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));

    // Nothing is made before the window is first asked for.
    EXPECT_EQ(statisticsWindow(), nullptr);
    open();
    StatisticsWindow *opened = statisticsWindow();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(opened->isWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("Frame statistics"));

    opened->close();
    open();
    EXPECT_EQ(statisticsWindow(), opened);
    EXPECT_TRUE(opened->isVisible());
}

TEST_F(StatisticsView, ShowsTheCountsOfAShortRunAndRefreshesEachSecond)
{
    makeWindow(StatisticsCard);
    ASSERT_NO_FATAL_FAILURE(startOnCardClock());
    ASSERT_NO_FATAL_FAILURE(frames(10));
    open();

    std::map<QString, QString> shown = shownCounts();
    EXPECT_EQ(shown[QStringLiteral("Verdict")], QStringLiteral("All frames verified"));
    EXPECT_EQ(shown[QStringLiteral("Channel 1: interrupts")], QStringLiteral("10"));
    EXPECT_EQ(shown[QStringLiteral("Channel 2: interrupts")], QString::number(snapshot().channels[1].interrupts));
    EXPECT_EQ(shown[QStringLiteral("Frames fetched")], QStringLiteral("10"));
    EXPECT_EQ(shown[QStringLiteral("Verified")], QStringLiteral("10"));
    EXPECT_EQ(shown[QStringLiteral("Card")], QStringLiteral("pass: 0 failed frames"));
    EXPECT_EQ(shown[QStringLiteral("Delivery")], QStringLiteral("pass: 0 interrupts lost by identifiers"));
    EXPECT_EQ(shown[QStringLiteral("Timing, channel 2")], QStringLiteral("not judged: no card time"));
    for (const char *zero : {"Not stamped", "Torn", "Wrong channel", "Stamp identifier mismatches", "Repeats (no new frame ready)",
                             "Wrong frames", "Stuck identifiers", "Size changes", "Channel 1: interrupts lost",
                             "Channel 2: interrupts lost", "Transfer failures: time-out"})
        EXPECT_EQ(shown[QLatin1String(zero)], QStringLiteral("0")) << zero;
    EXPECT_EQ(row(QStringLiteral("Verdict"))->background().color(), QColor(0xc8, 0xe6, 0xc9));
    EXPECT_EQ(row(QStringLiteral("Torn"))->background(), QBrush());

    // New frames show at the next refresh, not before.
    ASSERT_NO_FATAL_FAILURE(frames(5));
    EXPECT_EQ(shownCounts()[QStringLiteral("Frames fetched")], QStringLiteral("10"));
    refresh();
    EXPECT_EQ(shownCounts()[QStringLiteral("Frames fetched")], QStringLiteral("15"));
    EXPECT_EQ(shownCounts()[QStringLiteral("Channel 1: interrupts")], QStringLiteral("15"));
}

TEST_F(StatisticsView, CopyPutsTheTableOnTheClipboard)
{
    makeWindow(StatisticsCard);
    ASSERT_NO_FATAL_FAILURE(startOnCardClock());
    ASSERT_NO_FATAL_FAILURE(frames(3));
    open();
    statisticsWindow()->findChild<QPushButton *>(QStringLiteral("copyButton"))->click();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), table()->rowCount());
    EXPECT_EQ(lines.front(), QStringLiteral("Verdict\tAll frames verified"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Frames fetched\t3")));
}

// The CSV's rows, column name to value.
std::vector<std::map<std::string, std::string>> readCsv(const QString &path, std::string &header)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    header = lines.isEmpty() ? std::string() : lines.front().toStdString() + '\n';
    const QList<QByteArray> names = lines.isEmpty() ? QList<QByteArray>() : lines.front().split(',');
    std::vector<std::map<std::string, std::string>> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> values = lines[i].split(',');
        EXPECT_EQ(values.size(), names.size()) << "row " << i;
        std::map<std::string, std::string> row;
        for (qsizetype c = 0; c < values.size() && c < names.size(); ++c)
            row[names[c].toStdString()] = values[c].toStdString();
        rows.push_back(row);
    }
    return rows;
}

TEST_F(StatisticsView, SavesOneCsvRowPerSecondMatchingTheCounters)
{
    makeWindow(StatisticsCard);
    ASSERT_NO_FATAL_FAILURE(startOnCardClock());
    open();
    const int seconds = 3;
    for (int s = 1; s <= seconds; ++s) {
        ASSERT_NO_FATAL_FAILURE(frames(FramesPerSecond));
        refresh();
    }
    // The frame timer goes on polling while the file dialog is open.
    const StatisticsSnapshot last = snapshot();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("statistics.csv"));
    const ModalAnswer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();  // the file dialog's own accept, public in QDialog
    });
    statisticsWindow()->findChild<QPushButton *>(QStringLiteral("saveCsvButton"))->click();
    EXPECT_EQ(answer.answered(), 1);

    std::string header;
    const auto rows = readCsv(path, header);
    EXPECT_EQ(header, statisticsCsvHeader());
    // The row at opening, then one a second.
    ASSERT_EQ(rows.size(), size_t(seconds + 1));
    for (int s = 0; s <= seconds; ++s) {
        const std::string frames = std::to_string(s * FramesPerSecond);
        EXPECT_EQ(rows[size_t(s)].at("ch1_interrupts"), frames) << "second " << s;
        EXPECT_EQ(rows[size_t(s)].at("fetched"), frames) << "second " << s;
        EXPECT_EQ(rows[size_t(s)].at("verified"), frames) << "second " << s;
        EXPECT_EQ(rows[size_t(s)].at("torn"), "0") << "second " << s;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith(QByteArray::fromStdString(statisticsCsvRow(last))));
}

TEST_F(StatisticsView, ACsvThatCannotBeWrittenSaysSoAndLeavesNothing)
{
    makeWindow();
    open();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("missing/statistics.csv"));
    QString error;
    EXPECT_FALSE(statisticsWindow()->writeCsv(path, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

// Every timer registered for the statistics window or anything in it.
int timersOf(QObject *root)
{
    int n = int(QAbstractEventDispatcher::instance()->registeredTimers(root).size());
    for (QObject *child : root->findChildren<QObject *>())
        n += int(QAbstractEventDispatcher::instance()->registeredTimers(child).size());
    return n;
}

TEST_F(StatisticsView, ClosedItRunsNoTimerAndTakesNothing)
{
    makeWindow(StatisticsCard);
    ASSERT_NO_FATAL_FAILURE(startOnCardClock());
    open();
    EXPECT_TRUE(refreshTimer()->isActive());
    EXPECT_EQ(refreshTimer()->interval(), 1000);
    statisticsWindow()->close();
    EXPECT_FALSE(refreshTimer()->isActive());
    // The table's and the charts' deferred updates are single-shot timers of
    // no interval, gone after a few passes of the event loop; a timer that
    // came back at every pass would be one that runs.
    for (int pass = 0; pass < 5 && timersOf(statisticsWindow()) != 0; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(timersOf(statisticsWindow()), 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const QString before = dir.filePath(QStringLiteral("before.csv"));
    const QString after = dir.filePath(QStringLiteral("after.csv"));
    ASSERT_TRUE(statisticsWindow()->writeCsv(before, error)) << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(frames(FramesPerSecond));
    QCoreApplication::processEvents();
    ASSERT_TRUE(statisticsWindow()->writeCsv(after, error)) << error.toStdString();
    QFile a(before), b(after);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(shownCounts()[QStringLiteral("Frames fetched")], QStringLiteral("0"));

    // Opened again, it shows the run as it is now at once.
    open();
    EXPECT_TRUE(refreshTimer()->isActive());
    EXPECT_EQ(shownCounts()[QStringLiteral("Frames fetched")], QString::number(snapshot().count(RunCounter::Fetched)));
    EXPECT_GE(snapshot().count(RunCounter::Fetched), uint64_t(FramesPerSecond));
}

TEST_F(StatisticsView, TheFirstFailureIsNamedAndItsCountersAreRed)
{
    // Every second interrupt is lost; the identifiers of the frames fetched
    // advance by more than the interrupts of channel 1 counted between them.
    makeWindow(std::string(StatisticsCard) + ",fault=lostirq");
    ASSERT_NO_FATAL_FAILURE(startOnCardClock());
    ASSERT_NO_FATAL_FAILURE(frames(1));
    for (int i = 0; i < 10; ++i)
        ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    open();

    const StatisticsSnapshot s = snapshot();
    const Verdict verdict = windowVerdict(s);
    ASSERT_FALSE(verdict.passed());
    ASSERT_NE(s.failure(FailureKind::LostByIdentifiers).count, 0u);
    const QColor red(0xff, 0xcd, 0xd2);
    // In English the window names the failure as the log does.
    EXPECT_EQ(row(QStringLiteral("Verdict"))->text().toStdString(),
              "Failed: " + std::string(failureName(FailureKind::LostByIdentifiers)) + " at " +
                  seconds(s.failure(FailureKind::LostByIdentifiers).firstAtNs) + " s");
    EXPECT_EQ(row(QStringLiteral("Verdict"))->background().color(), red);
    // The part that failed is red; the card's own part passed.
    EXPECT_EQ(row(QStringLiteral("Delivery"))->background().color(), red);
    EXPECT_EQ(row(QStringLiteral("Timing, channel 1"))->background().color(), QColor(0xc8, 0xe6, 0xc9));
    EXPECT_EQ(row(QStringLiteral("Card"))->background().color(), QColor(0xc8, 0xe6, 0xc9));
    QTableWidgetItem *lost = row(QStringLiteral("Channel 1: interrupts lost by identifiers"));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->background().color(), red);
    EXPECT_EQ(lost->text(), QString::number(*s.channels[0].lostByIdentifiers));
    EXPECT_EQ(row(QStringLiteral("Channel 1: interrupts lost"))->background().color(), red);
    // Failures that did not happen stay plain.
    for (const char *plain : {"Torn", "Wrong frames", "Transfer failures: time-out", "Size changes"})
        EXPECT_EQ(row(QLatin1String(plain))->background(), QBrush()) << plain;
}

TEST_F(StatisticsView, AStartAfterAStopBeginsTheCardsTimingAnew)
{
    // Start, Stop, ten seconds, Start: the first poll fetches the frame the
    // card still holds from the first run.
    makeWindow(StatisticsCard);
    ASSERT_NO_FATAL_FAILURE(startOnCardClock());
    ASSERT_NO_FATAL_FAILURE(frames(5));
    invoke("slotStop");
    ASSERT_EQ(hudaqSimAdvance(h, 10000 * 1000000ull), 0);
    ASSERT_NO_FATAL_FAILURE(start());
    tick();
    ASSERT_NO_FATAL_FAILURE(frames(6));
    open();

    const StatisticsSnapshot s = snapshot();
    EXPECT_EQ(s.count(RunCounter::Verified), 7u);
    EXPECT_LE(s.cardIntervals.max, 34 * 1000000u) << "the stop's ten seconds are not the card's";
    EXPECT_NEAR(double(s.cardPeriodNs), 1e9 / FramesPerSecond, 1e6);
    EXPECT_LE(s.hostLatency.max, 1000000u);
    EXPECT_EQ(shownCounts().at(QStringLiteral("Verdict")), QStringLiteral("All frames verified"));
}

struct SampledCase {
    const char *name;
    const char *config;
    uint64_t rate1;
};

void PrintTo(const SampledCase &c, std::ostream *out) { *out << c.name; }

class StatisticsSampled : public StatisticsView, public testing::WithParamInterface<SampledCase> {};

TEST_P(StatisticsSampled, ACleanCardPassesHoweverTheWindowsPollsSampleIt)
{
    const SampledCase &c = GetParam();
    const BusyLoops busy;
    makeWindow(c.config);
    ASSERT_NO_FATAL_FAILURE(startOnCardClock());
    // Two seconds of the window's polls, every 33 ms as its frame timer
    // runs, each frame of the card raised while the interrupt thread waits.
    constexpr int64_t PollNs = 33 * 1000000;
    uint64_t made = 0;
    for (int64_t poll = 1; poll <= 2000 / 33; ++poll) {
        while (int64_t((made + 1) * 1000000000 / c.rate1) <= poll * PollNs) {
            ASSERT_NO_FATAL_FAILURE(frame());
            ++made;
        }
        const int64_t now = hudaqSimNow(h);
        if (now < poll * PollNs)
            ASSERT_EQ(hudaqSimAdvance(h, uint64_t(poll * PollNs - now)), 0);
        ASSERT_NO_FATAL_FAILURE(awaitIrqWait());
        tick();
    }
    open();

    const StatisticsSnapshot s = snapshot();
    const std::map<QString, QString> shown = shownCounts();
    EXPECT_EQ(shown.at(QStringLiteral("Verdict")), QStringLiteral("All frames verified"));
    EXPECT_EQ(shown.at(QStringLiteral("Card")), QStringLiteral("pass: 0 failed frames"));
    EXPECT_EQ(shown.at(QStringLiteral("Delivery")), QStringLiteral("pass: 0 interrupts lost by identifiers"));
    EXPECT_EQ(shown.at(QStringLiteral("Timing, channel 1")), QStringLiteral("pass: 0 late card intervals"));
    EXPECT_EQ(shown.at(QStringLiteral("Stuck identifiers")), QStringLiteral("0"));
    HudaqSimCounters card{};
    ASSERT_EQ(hudaqSimGetCounters(h, &card), 0);
    EXPECT_EQ(s.channels[0].interrupts, card.frames1);
    EXPECT_GE(card.frames1, made);
    EXPECT_EQ(s.count(RunCounter::Verified), s.count(RunCounter::Fetched));
    // Faster than the polls, the card is sampled: frames between two polls
    // are not fetched, and fail nothing.
    EXPECT_EQ(s.count(RunCounter::IdentifierGaps) != 0, c.rate1 > 30) << s.count(RunCounter::IdentifierGaps);
    EXPECT_NEAR(s.channels[0].fps, double(c.rate1), double(c.rate1) * RateTolerance);
}

INSTANTIATE_TEST_SUITE_P(Rates, StatisticsSampled,
                         testing::Values(SampledCase{"At30Fps", "width=320,height=200,rate1=30,rate2=25", 30},
                                         SampledCase{"At60Fps", "width=320,height=200,rate1=60,rate2=25", 60},
                                         SampledCase{"At240Fps", "width=320,height=200,rate1=240,rate2=25", 240}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StatisticsView, InGermanTheMenuStaysEnglishAndTheWindowIsTranslated)
{
    makeWindow();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(QUORVEL_TRANSLATIONS_DIR)));
    {
        QTranslator qtTranslator, programTranslator;
        loadTranslations(QStringLiteral("de_DE"), qtTranslator, programTranslator);
        // Like the form's own texts, the menu stays as it was made.
        EXPECT_EQ(entryTextAfterLanguageChange(), QStringLiteral("Frame statistics"));
        EXPECT_EQ(action("Mnu_StartVideo")->text(), QStringLiteral("Start Video"));

        open();
        EXPECT_EQ(statisticsWindow()->windowTitle(), QStringLiteral("Bildstatistik"));
        EXPECT_EQ(shownCounts()[QStringLiteral("Ergebnis")], QStringLiteral("Kein Bild geholt"));
        // The log's names of the failures, each in German.
        for (int k = 0; k < FailureKindCount; ++k)
            EXPECT_NE(failureDisplayName(FailureKind(k)).toStdString(), failureName(FailureKind(k))) << k;
    }
    EXPECT_EQ(entryTextAfterLanguageChange(), QStringLiteral("Frame statistics"));
    QDir::setCurrent(previous);
}

}  // namespace

namespace {

// Every counter of the table has its row, with its own value, marked red
// exactly when it counts a failure that happened.
TEST(StatisticsTableRows, EveryCounterShowsItsOwnValueAndItsFailureTone)
{
    StatisticsSnapshot s;
    constexpr uint64_t Base = 1000;
    for (int c = 0; c < RunCounterCount; ++c)
        s.counts[size_t(c)] = Base + uint64_t(c);
    const QList<TableRow> rows = statisticsRows(s);
    for (const CounterRow &counter : CounterTable) {
        const QString value = QString::number(Base + uint64_t(counter.counter));
        int seen = 0;
        for (const TableRow &row : rows) {
            if (row.value != value)
                continue;
            ++seen;
            EXPECT_EQ(row.tone == RowTone::Failure, counter.failure.has_value()) << counter.key;
        }
        EXPECT_EQ(seen, 1) << counter.key << " shown once, with its own value";
    }
}

}  // namespace
