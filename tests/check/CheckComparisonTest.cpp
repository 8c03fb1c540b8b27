// SPDX-License-Identifier: GPL-3.0-or-later
// A run held against a baseline, without a card: the comparison at, below
// and above each tolerance, --tolerance read as written, a run's JSON read
// back to the figures it was made from, runs that are not compared, the
// judge's regression part; and the pieces of the report: the series in
// bounded memory, text made safe for HTML, the command line quoted for a
// shell.

#include "BaselineRun.h"
#include "CheckReport.h"
#include "HtmlText.h"
#include "RunReportHtml.h"
#include "RunSeries.h"
#include "Tolerances.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace check;

// Exercises the comparison, reading and report code on figures and snapshots made by hand, with
// known results. This helper fills a complete set of figures of which three can be chosen, so a
// comparison case can change one figure and leave the others equal. distinctSnapshot supplies a
// single run for the JSON, verdict and page tests, while secondOfRun supplies the growing totals
// that a series is built from. The parameterised suites each pair one test body with a table of
// cases.
RunFigures figures(double fps1, double transferP99, double failed)
{
    RunFigures f{};
    f[size_t(Figure::Fps1)] = fps1;
    f[size_t(Figure::Fps2)] = 12;
    f[size_t(Figure::TransferMedian)] = 1.5;
    f[size_t(Figure::TransferP99)] = transferP99;
    f[size_t(Figure::LatencyP99)] = 0.7;
    f[size_t(Figure::Delayed)] = 3;
    f[size_t(Figure::Failed)] = failed;
    f[size_t(Figure::Missed)] = 0;
    return f;
}

// Relies on compareRuns returning its comparisons in the order of the Figure enum. The result
// refers into the vector, which must outlive it.
const FigureComparison &of(const std::vector<FigureComparison> &all, Figure figure)
{
    return all[size_t(figure)];
}

struct ToleranceCase {
    const char *name;
    Figure figure;
    double baseline;
    double current;
    // A fraction, not a percentage: 0.10 stands for 10 %.
    double tolerance;
    bool worse;
};

// GoogleTest finds this overload by the type's namespace and prints the case's name in place of
// the struct's raw bytes.
void PrintTo(const ToleranceCase &c, std::ostream *out) { *out << c.name; }

class ToleranceEdge : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(ToleranceEdge, WorseOnlyBeyondTheTolerance)
{
    const ToleranceCase &c = GetParam();
    // Both runs start out equal, so the one figure replaced below is the only one that can differ.
    RunFigures baseline = figures(30, 2, 4), current = baseline;
    baseline[size_t(c.figure)] = c.baseline;
    current[size_t(c.figure)] = c.current;
    Tolerances tolerances = defaultTolerances();
    tolerances[size_t(c.figure)] = c.tolerance;
    const auto all = compareRuns(baseline, current, tolerances);
    EXPECT_EQ(of(all, c.figure).worse, c.worse);
    EXPECT_DOUBLE_EQ(of(all, c.figure).baseline, c.baseline);
    EXPECT_DOUBLE_EQ(of(all, c.figure).current, c.current);
    // A value or tolerance applied to the wrong figure would show up here, as the other figures
    // have not changed.
    for (const FigureComparison &other : all) {
        if (other.figure != c.figure) {
            EXPECT_FALSE(other.worse) << figureRow(other.figure).key;
        }
    }
}

// Worse means strictly beyond the limit: a median of 4 ms with tolerance 0.25 allows 5 ms, so 5
// passes and 5.01 fails. A baseline of 0 stays 0 under any factor, hence 0.5 fails even with 9.0.
// The lambda at the end turns the case names into test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Figures, ToleranceEdge,
    ::testing::Values(
        // Higher is better: 10 % below 60 is 54.
        ToleranceCase{"fps_at_the_limit", Figure::Fps1, 60, 54, 0.10, false},
        ToleranceCase{"fps_below_the_limit", Figure::Fps1, 60, 53.99, 0.10, true},
        ToleranceCase{"fps_within", Figure::Fps1, 60, 54.01, 0.10, false},
        ToleranceCase{"fps_better", Figure::Fps2, 12, 13, 0.0, false},
        ToleranceCase{"fps_any_drop_at_zero_tolerance", Figure::Fps2, 12, 11.999, 0.0, true},
        // Lower is better: 5 % above 2 ms is 2.1 ms.
        ToleranceCase{"transfer_at_the_limit", Figure::TransferP99, 2, 2.1, 0.05, false},
        ToleranceCase{"transfer_above_the_limit", Figure::TransferP99, 2, 2.1001, 0.05, true},
        ToleranceCase{"transfer_within", Figure::TransferP99, 2, 2.0999, 0.05, false},
        ToleranceCase{"median_at_a_quarter", Figure::TransferMedian, 4, 5, 0.25, false},
        ToleranceCase{"median_past_a_quarter", Figure::TransferMedian, 4, 5.01, 0.25, true},
        // Counts of none in the baseline allow none, whatever the tolerance.
        ToleranceCase{"failed_from_none", Figure::Failed, 0, 0.5, 9.0, true},
        ToleranceCase{"missed_none_still", Figure::Missed, 0, 0, 0.1, false},
        ToleranceCase{"delayed_at_the_limit", Figure::Delayed, 3, 3.3, 0.1, false},
        ToleranceCase{"delayed_above", Figure::Delayed, 3, 3.31, 0.1, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RunComparison, ARateToleranceOfAllOrMoreAllowsNothingBelowZero)
{
    // 60 x (1 - 1.5) would be -30, which is held at 0. For a figure where lower is better the
    // limit just grows: 2 x (1 + 1.5) = 5.
    EXPECT_DOUBLE_EQ(worstAllowed(figureRow(Figure::Fps1), 60, 1.5), 0);
    EXPECT_DOUBLE_EQ(worstAllowed(figureRow(Figure::TransferP99), 2, 1.5), 5);
}

TEST(RunComparison, CountsArePerThousandFramesProduced)
{
    FigureInputs in;
    in.fetched = 1990;
    in.missed = 10;
    in.failed = 4;
    in.delayed = 6;
    const RunFigures f = runFigures(in);
    // The frames produced are those fetched plus those missed, 1990 + 10 = 2000, so 10 missed make
    // 5 per thousand and 4 failed make 2. Failed and delayed frames are not added to the 2000.
    EXPECT_DOUBLE_EQ(f[size_t(Figure::Missed)], 5);
    EXPECT_DOUBLE_EQ(f[size_t(Figure::Failed)], 2);
    EXPECT_DOUBLE_EQ(f[size_t(Figure::Delayed)], 3);
    // With no frames at all the rate is 0, not the NaN that 0 / 0 would give.
    EXPECT_DOUBLE_EQ(runFigures(FigureInputs{})[size_t(Figure::Failed)], 0);
}

// One set of option values and what they should give. The two tolerances matter only when valid is
// true, and error only when it is false.
struct ToleranceText {
    std::vector<std::string> texts;
    bool valid;
    double fps1;
    double transferP99;
    const char *error;  // part of the message
};

void PrintTo(const ToleranceText &c, std::ostream *out)
{
    for (const std::string &text : c.texts)
        *out << text << " ";
}

class ToleranceOption : public ::testing::TestWithParam<ToleranceText> {};

TEST_P(ToleranceOption, IsReadAsWritten)
{
    const ToleranceText &c = GetParam();
    Tolerances t = defaultTolerances();
    std::string error;
    ASSERT_EQ(parseTolerances(c.texts, t, error), c.valid) << error;
    if (!c.valid) {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // What a refused parse leaves in t is not checked, so no caller should rely on it.
        return;
    }
    EXPECT_DOUBLE_EQ(t[size_t(Figure::Fps1)], c.fps1);
    EXPECT_DOUBLE_EQ(t[size_t(Figure::TransferP99)], c.transferP99);
}

// A bare percentage sets the figures that have none of their own: "2.5%" with "fps1=0%" gives
// transfer_p99 0.025 and fps1 0. A named one alone leaves fps1 at the default. The upper bound is
// inclusive, so 1000% is read as 10 and 1000.1% is refused. Order doesn't matter, but setting the
// same thing twice is an error, even for the bare form.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToleranceOption,
    ::testing::Values(ToleranceText{{}, true, DefaultTolerance, DefaultTolerance, ""},
                      ToleranceText{{"20%"}, true, 0.2, 0.2, ""},
                      ToleranceText{{"transfer_p99=5%"}, true, DefaultTolerance, 0.05, ""},
                      // A figure's own tolerance stands whatever the order.
                      ToleranceText{{"transfer_p99=5%", "30%"}, true, 0.3, 0.05, ""},
                      ToleranceText{{"2.5%", "fps1=0%"}, true, 0, 0.025, ""},
                      ToleranceText{{"1000%"}, true, 10, 10, ""},
                      ToleranceText{{"1000.1%"}, false, 0, 0, "from 0% to 1000%"},
                      ToleranceText{{"10"}, false, 0, 0, "not \"10\""},
                      ToleranceText{{"-5%"}, false, 0, 0, "not \"-5%\""},
                      ToleranceText{{"%"}, false, 0, 0, "not \"%\""},
                      ToleranceText{{"fps3=5%"}, false, 0, 0, "knows no figure \"fps3\""},
                      ToleranceText{{"fps1=5%", "fps1=6%"}, false, 0, 0, "fps1 twice"},
                      ToleranceText{{"5%", "6%"}, false, 0, 0, "all figures twice"}));

// A snapshot whose figures all differ.
StatisticsSnapshot distinctSnapshot()
{
    StatisticsSnapshot s;
    s.elapsedNs = 7'000'000'000;
    s.channels[0].interrupts = 421;
    s.channels[0].fps = 59.94;
    s.channels[1].interrupts = 205;
    s.channels[1].fps = 29.97;
    s.count(RunCounter::Fetched) = 419;
    s.count(RunCounter::Torn) = 2;
    s.count(RunCounter::IdentifierGaps) = 3;
    s.count(RunCounter::HostDelayed) = 5;
    s.channels[0].lostByIdentifiers = 0;
    // Times are in nanoseconds. The fourth value is the p99: 2'230'000 is the 2.23 ms that the
    // regression test expects in its message.
    s.transfer = {419, 1'100'000, 1'512'000, 2'230'000, 3'010'000};
    s.hostLatency = {419, 0, 310'000, 870'000, 1'200'000};
    s.frameWidth = 1920;
    s.frameHeight = 1080;
    return s;
}

TEST(BaselineRun, AJsonReadsBackToTheFiguresOfItsSnapshot)
{
    CheckOutcome outcome;
    outcome.snapshot = distinctSnapshot();
    outcome.context.deviceLibrary = "/opt/card/lib/libhudaq_sim.so";
    // This snapshot fails under the default thresholds, which the verdict check at the end
    // expects. RegressionPart gets a pass from the same snapshot by raising maxFailures and
    // maxMissed.
    outcome.verdict = judge(outcome.snapshot, Thresholds{}, RunEnding{});
    std::string error;
    const auto record = runRecordFromJson(jsonText(outcome, CheckOptions{}), error);
    ASSERT_TRUE(record) << error;
    const RunFigures expected = runFigures(figureInputs(outcome.snapshot));
    // The record holds the inputs, and the figures are worked out again from them. They must agree
    // to double precision, so the JSON may not round the inputs to a shorter display form.
    const RunFigures read = runFigures(record->inputs);
    for (const FigureRow &row : FigureTable)
        EXPECT_DOUBLE_EQ(read[size_t(row.figure)], expected[size_t(row.figure)]) << row.key;
    EXPECT_EQ(record->identity.width, 1920u);
    EXPECT_EQ(record->identity.height, 1080u);
    // Only the library's file name identifies the card, so the same library in another directory
    // still compares.
    EXPECT_EQ(record->identity.card, "libhudaq_sim.so");
    EXPECT_EQ(record->verdict, "fail");
}

struct RefusedJson {
    const char *name;
    const char *text;
    const char *error;
};

void PrintTo(const RefusedJson &c, std::ostream *out) { *out << c.name; }

class RefusedBaseline : public ::testing::TestWithParam<RefusedJson> {};

TEST_P(RefusedBaseline, SaysWhy)
{
    std::string error;
    EXPECT_FALSE(runRecordFromJson(GetParam().text, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Each document is built to reach a particular check. another_program carries schema version 4, so
// only its program name can refuse it, and no_card passes both of those checks before its verdict
// stops it. cut_short has an empty transfer object, and the message names the absent value by its
// dotted path.
INSTANTIATE_TEST_SUITE_P(
    Documents, RefusedBaseline,
    ::testing::Values(RefusedJson{"not_json", "{\"program\":", "is not JSON"},
                      RefusedJson{"another_program", "{\"program\":\"other\",\"schema_version\":4}",
                                  "not the JSON of a quorvel-check run"},
                      RefusedJson{"older_schema", "{\"program\":\"quorvel-check\",\"schema_version\":3}",
                                  "has schema version 3, this quorvel-check reads 4"},
                      RefusedJson{"no_schema", "{\"program\":\"quorvel-check\"}", "has schema version none"},
                      RefusedJson{"no_card", "{\"program\":\"quorvel-check\",\"schema_version\":4,\"verdict\":\"no card\"}",
                                  "holds no run (verdict \"no card\")"},
                      RefusedJson{"cut_short",
                                  "{\"program\":\"quorvel-check\",\"schema_version\":4,\"frames\":{\"transfer\":{}}}",
                                  "has no \"frames.transfer.median_ms\""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BaselineRun, RunsOfAnotherFrameSizeOrCardAreNotCompared)
{
    // incomparable returns a reason, or nothing when the runs may be compared. value_or turns an
    // absent reason into a failed comparison below instead of an access to an empty optional.
    const RunIdentity baseline{640, 480, "libhudaq_sim.so"};
    EXPECT_FALSE(incomparable(baseline, {640, 480, "libhudaq_sim.so"}));
    EXPECT_FALSE(incomparable(baseline, {0, 0, "libhudaq_sim.so"}));  // this run's size not known yet
    EXPECT_EQ(incomparable(baseline, {320, 480, "libhudaq_sim.so"}).value_or(""),
              "the baseline's frames are 640x480, this run's 320x480");
    EXPECT_EQ(incomparable(baseline, {640, 240, "libhudaq_sim.so"}).value_or(""),
              "the baseline's frames are 640x480, this run's 640x240");
    EXPECT_EQ(incomparable(baseline, {640, 480, "hudaqlib.dll"}).value_or(""),
              "the baseline ran on another card (libhudaq_sim.so, this run hudaqlib.dll)");
    // A size of 0 x 0 is treated differently on the two sides: in the current run it is let
    // through, in the baseline it is refused.
    EXPECT_EQ(incomparable({0, 0, "libhudaq_sim.so"}, {640, 480, "libhudaq_sim.so"}).value_or(""),
              "the baseline run fetched no frame");
}

TEST(RegressionPart, FailsNamingTheFigureWithBothValues)
{
    const StatisticsSnapshot s = distinctSnapshot();
    Thresholds t;
    // These two limits let the snapshot's 2 torn frames and 3 identifier gaps through, so only the
    // regression part can fail the verdict.
    t.maxFailures = 2;
    t.maxMissed = 3;
    // The baseline is the run itself, so each figure is equal until the transfer p99 is changed.
    Thresholds::Baseline baseline{runFigures(figureInputs(s)), defaultTolerances()};
    baseline.figures[size_t(Figure::TransferP99)] = 2.0;  // the run's 2.23 ms is 11.5 % worse
    t.baseline = baseline;
    const Verdict v = judge(s, t, RunEnding{});
    // The pointers refer into v.parts, so v must stay alive and unchanged while they are used.
    std::vector<const PartVerdict *> regression;
    for (const PartVerdict &p : v.parts)
        if (p.part == VerdictPart::Regression)
            regression.push_back(&p);
    // One part for each figure, in enum order. The loop below relies on this when it takes the
    // index for the figure.
    ASSERT_EQ(regression.size(), size_t(FigureCount));
    for (size_t i = 0; i < regression.size(); ++i) {
        const PartVerdict &p = *regression[i];
        EXPECT_EQ(p.reason, regressionReason(Figure(i)));
        EXPECT_EQ(p.channel, FigureTable[i].channel);
        EXPECT_EQ(p.outcome, Figure(i) == Figure::TransferP99 ? Outcome::Fail : Outcome::Pass) << partLine(p);
    }
    EXPECT_EQ(partLine(*regression[size_t(Figure::TransferP99)]),
              "regression: FAIL, transfer time p99 2.23 ms, at most 2.2 ms (baseline 2 ms, tolerance 10 %)");
    EXPECT_FALSE(v.passed());
    // The limit becomes 2 x 1.115 = 2.23 ms, exactly the run's value, and a value at its limit
    // passes. Only the copy inside t is changed, not the local baseline.
    t.baseline->tolerances[size_t(Figure::TransferP99)] = 0.115;
    EXPECT_TRUE(judge(s, t, RunEnding{}).passed());
    // Without a baseline, no regression part.
    t.baseline.reset();
    for (const PartVerdict &p : judge(s, t, RunEnding{}).parts)
        EXPECT_NE(p.part, VerdictPart::Regression);
}

// Gives the totals since the start of the run, not one second's share, because a series takes the
// difference between snapshots itself. Second 14 has 840 interrupts on channels[0], 840 fetched
// frames and, by integer division, 2 torn ones. The transfer times move through 1.5 to 3.1 ms in
// steps of 0.4 ms.
StatisticsSnapshot secondOfRun(int second)
{
    StatisticsSnapshot s;
    s.elapsedNs = int64_t(second) * 1'000'000'000;
    s.channels[0].interrupts = uint64_t(second) * 60;
    s.channels[1].interrupts = uint64_t(second) * 30;
    s.count(RunCounter::Fetched) = uint64_t(second) * 60;
    s.count(RunCounter::Torn) = uint64_t(second) / 7;
    s.channels[0].lostByIdentifiers = 0;
    // Each second's 60 transfers in one of five buckets, in turn.
    for (int k = 1; k <= second; ++k)
        s.transferBuckets[size_t(LogHistogram::bucketOf(1'500'000 + uint64_t(k % 5) * 400'000))] += 60;
    return s;
}

TEST(RunSeries, StaysBoundedAndKeepsEveryFrameOfALongRun)
{
    RunSeries series;
    constexpr int Seconds = 5000;
    for (int second = 1; second <= Seconds; ++second)
        series.add(secondOfRun(second));
    const auto &points = series.points();
    ASSERT_LE(points.size(), MaxSeriesPoints);
    // Eight snapshots to a point would cover only 512 x 8 = 4096 seconds, so the width has to
    // double once more.
    EXPECT_EQ(series.snapshotsPerPoint(), 16u);  // 5000 s: merged four times from 512 points
    uint64_t interrupts = 0, failures = 0, snapshots = 0;
    int64_t end = 0;
    for (const SeriesPoint &p : points) {
        // Each point must start where the one before ended, the first at 0, so merging leaves
        // neither gap nor overlap.
        EXPECT_EQ(p.startNs, end);
        end = p.endNs;
        interrupts += p.interrupts[0];
        failures += p.failures;
        snapshots += p.snapshots;
        EXPECT_NEAR(p.fps(0), 60, 1e-9);
        EXPECT_NEAR(p.fps(1), 30, 1e-9);
        // Measured by the point's own snapshots rather than by 16, because 5000 is no multiple of
        // 16: 312 full points cover 4992 seconds and leave 8 over.
        EXPECT_EQ(p.durations[size_t(SeriesDurations::Transfer)].count, uint64_t(p.snapshots) * 60);
    }
    EXPECT_EQ(end, int64_t(Seconds) * 1'000'000'000);
    EXPECT_EQ(interrupts, uint64_t(Seconds) * 60);
    // The points' shares must add up to the last snapshot's total, 5000 / 7 = 714 in whole
    // numbers, so a failure lost or counted twice in a merge would show.
    EXPECT_EQ(failures, uint64_t(Seconds) / 7);
    EXPECT_EQ(snapshots, uint64_t(Seconds));
}

TEST(RunSeries, APointsDurationsComeFromWhatChangedWithinIt)
{
    RunSeries series;
    StatisticsSnapshot first;
    first.elapsedNs = 1'000'000'000;
    first.transferBuckets[size_t(LogHistogram::bucketOf(1'000'000))] = 99;
    first.transferBuckets[size_t(LogHistogram::bucketOf(9'000'000))] = 1;
    series.add(first);
    // Starts from a copy because the buckets are running totals: the 100 earlier transfers stay
    // in, and only the 50 added at 4 ms belong to the second point.
    StatisticsSnapshot second = first;
    second.elapsedNs = 2'000'000'000;
    second.transferBuckets[size_t(LogHistogram::bucketOf(4'000'000))] = 50;
    series.add(second);
    ASSERT_EQ(series.points().size(), 2u);
    const SpanDurations &a = series.points()[0].durations[size_t(SeriesDurations::Transfer)];
    const SpanDurations &b = series.points()[1].durations[size_t(SeriesDurations::Transfer)];
    EXPECT_EQ(a.count, 100u);
    EXPECT_EQ(a.medianNs, bucketMiddle(LogHistogram::bucketOf(1'000'000)));
    // Of 100 transfers 99 took 1 ms, so the 99th in order is still 1 ms and only the maximum
    // reaches 9 ms. A histogram keeps no exact times, so the results are the middles of buckets.
    EXPECT_EQ(a.p99Ns, bucketMiddle(LogHistogram::bucketOf(1'000'000)));
    EXPECT_EQ(a.maxNs, bucketMiddle(LogHistogram::bucketOf(9'000'000)));
    // Without subtracting the first snapshot's totals this would be 150.
    EXPECT_EQ(b.count, 50u);
    EXPECT_EQ(b.medianNs, bucketMiddle(LogHistogram::bucketOf(4'000'000)));
    EXPECT_EQ(b.maxNs, b.medianNs);
}

struct HtmlCase {
    const char *name;
    // A std::string rather than a C string, because the controls case has a NUL inside its text.
    std::string in;
    std::string out;
};

void PrintTo(const HtmlCase &c, std::ostream *out) { *out << c.name; }

class HtmlEscape : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlEscape, LeavesTextThatHtmlReadsAsItWas)
{
    EXPECT_EQ(htmlText(GetParam().in), GetParam().out);
}

// Each byte that is not part of valid UTF-8 becomes one U+FFFD (EF BF BD), so the cut-off pair E2
// 82 gives two and the encoded surrogate three. Control characters are dropped, except tab and
// newline. The length 10 takes in the literal's closing NUL, which is dropped as well. "a\xFF" and
// "b" are separate literals because a hex escape would take the b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlEscape,
    ::testing::Values(HtmlCase{"markup", "<script>a&b</script>", "&lt;script&gt;a&amp;b&lt;/script&gt;"},
                      HtmlCase{"quotes", "\"x\" 'y'", "&quot;x&quot; &#39;y&#39;"},
                      HtmlCase{"utf8_kept", "Zürich \xE2\x82\xAC \xF0\x9F\x98\x80", "Zürich \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      HtmlCase{"stray_byte", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
                      HtmlCase{"cut_short", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
                      HtmlCase{"overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                      HtmlCase{"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      HtmlCase{"beyond_unicode", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      HtmlCase{"controls", std::string("a\0b\x01\x7F\tc\nd", 10), "ab\tc\nd"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ShellQuoted, ReadsBackAsTheSameWords)
{
    EXPECT_EQ(shellQuoted({"quorvel-check", "--duration", "10s", "--csv", "a b.csv"}),
              "quorvel-check --duration 10s --csv 'a b.csv'");
    // A single quote can't be escaped inside single quotes, so the quoting is closed, an escaped
    // quote added and the quoting opened again.
    EXPECT_EQ(shellQuoted({"--label", "who=it's"}), "--label 'who=it'\\''s'");
    // An empty word has to become '', or the shell would read one argument fewer.
    EXPECT_EQ(shellQuoted({"$(rm -rf ~)", ""}), "'$(rm -rf ~)' ''");
    EXPECT_EQ(shellQuoted({"HUDAQ_SIM=rate1=30,bandwidth=100"}), "HUDAQ_SIM=rate1=30,bandwidth=100");
}

}  // namespace

namespace {

// Documents compare reads may be anything: refused or drawn, never a crash.
TEST(RunReportHtml, ADocumentOfAnyShapeIsRefusedOrDrawnAndStaysOnePage)
{
    // Used below as a key within the JSON: copied unescaped into the page, it would close the
    // page's script element and open another.
    const std::string hostile = "</script><script>alert(1)</script>";
    for (const std::string &text :
         {std::string("{}"), std::string("[]"), std::string("null"), std::string("{\"verdict\": 5}"),
          std::string("{\"series\": {\"columns\": 5, \"points\": [[\"a\"]]}}"),
          std::string("{\"series\": {\"columns\": [\"start_s\"], \"points\": 3}}"),
          std::string("{\"distributions\": {\"transfer\": [[\"a\", \"b\", \"c\"]]}, \"series\": {}}"),
          std::string("{\"parts\": [1, [2]], \"frame_size\": {\"width\": \"x\"}}"),
          std::string("{\"series\": {}, \"failures\": {\"") + hostile + "\": {\"first_at_s\": 1}}}",
          std::string("{\"context\": {\"command_line\": [1, {\"a\": 2}], \"hudaq_sim\": 7}}")}) {
        std::string html;
        EXPECT_NO_THROW(html = runReportHtml(text)) << text;
        size_t scripts = 0;
        for (size_t at = html.find("<script"); at != std::string::npos; at = html.find("<script", at + 1))
            ++scripts;
        // The page has one script element of its own, so a second opening tag could only come from
        // the document's text.
        EXPECT_EQ(scripts, 1u) << text;
        // The first and last closing tags are the same one, so nothing in the data ends the script
        // early.
        EXPECT_EQ(html.find("</script>"), html.rfind("</script>")) << text;
        std::string error;
        // Only the absence of an exception is checked here; whether the text is refused is left
        // open.
        EXPECT_NO_THROW(check::runRecordFromJson(text, error)) << text;
    }
    // A run's JSON with a value of the wrong type.
    CheckOutcome outcome;
    outcome.snapshot = distinctSnapshot();
    nlohmann::json document = nlohmann::json::parse(jsonText(outcome, CheckOptions{}));
    // The rest of the document stays as jsonText wrote it, so the refusal must come from this one
    // value, and as an error text rather than an exception.
    document["frame_size"]["width"] = "wide";
    std::string error;
    EXPECT_FALSE(check::runRecordFromJson(document.dump(), error));
    EXPECT_NE(error.find("is not the JSON of a quorvel-check run"), std::string::npos) << error;
}

}  // namespace
