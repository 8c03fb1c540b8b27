// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunVerdict.h"

#include "RunReport.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

// A counted interrupt may trail the identifier read just before it.
constexpr uint64_t CountLag = 1;
constexpr double NsPerMs = 1e6;

// The arguments pass through C varargs, so they must be plain numbers or pointers: a std::string
// has to be handed over by its c_str(). A text beyond 511 characters is cut.
template <typename... Args>
std::string format(const char *text, Args... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, text, args...);
    return buffer;
}

// A figure equal to its limit passes, so a limit of 0 allows none and a limit of 2 allows two.
Outcome within(double figure, double limit) { return figure > limit ? Outcome::Fail : Outcome::Pass; }

// "torn 2, transfer time-outs 1": the part's nonzero counters.
std::string counterList(const StatisticsSnapshot &s, VerdictPart part)
{
    std::string list;
    // Rows without a failure kind are left out, so a counter that only informs never shows up as a
    // cause.
    for (const CounterRow &row : CounterTable)
        if (row.part == part && row.failure && s.count(row.counter) != 0)
            list += (list.empty() ? "" : ", ") + std::string(row.name) + " " + std::to_string(s.count(row.counter));
    return list;
}

PartVerdict cardPart(const StatisticsSnapshot &s, const Thresholds &t)
{
    const uint64_t failed = failedFrames(s);
    // The limit holds for the sum of the card's failure kinds, not for each: 2 torn frames and 1
    // time-out make 3 and fail a limit of 2. The detail then tells them apart.
    return {VerdictPart::Card, 0, within(double(failed), double(t.maxFailures)), Reason::FailedFrames,
            double(failed), double(t.maxFailures), counterList(s, VerdictPart::Card)};
}

void addDelivery(std::vector<PartVerdict> &parts, const StatisticsSnapshot &s, const Thresholds &t)
{
    const uint64_t fetched = s.count(RunCounter::Fetched);
    // Tested first, and failed whatever the limit: a run without interrupts or frames would
    // otherwise have nothing missed and pass.
    if (fetched == 0) {
        parts.push_back({VerdictPart::Delivery, 0, Outcome::Fail, Reason::NothingFetched, 0, double(t.maxMissed),
                         format("%" PRIu64 " channel 1 interrupts", s.channels[0].interrupts)});
    } else if (t.samplingPolls) {
        // Frames between two polls were not polled, not undelivered: only
        // the identifiers against the interrupts tell what the card lost.
        const std::optional<uint64_t> lost = s.channels[0].lostByIdentifiers;
        // Without a count from the identifiers there is nothing to judge by; the 0 printed as the
        // figure is then only a placeholder.
        const Outcome outcome = lost ? within(double(*lost), double(t.maxMissed)) : Outcome::NotJudged;
        parts.push_back({VerdictPart::Delivery, 0, outcome, Reason::SampledByPolls, double(lost.value_or(0)),
                         double(t.maxMissed),
                         format("%" PRIu64 " fetched, %" PRIu64 " identifier gaps not polled", fetched,
                                s.count(RunCounter::IdentifierGaps))});
    } else {
        const uint64_t missed = framesMissed(s);
        parts.push_back({VerdictPart::Delivery, 0, within(double(missed), double(t.maxMissed)), Reason::FramesMissed,
                         double(missed), double(t.maxMissed),
                         format("%" PRIu64 " fetched, %" PRIu64 " channel 1 interrupts, %" PRIu64 " identifier gaps",
                                fetched, s.channels[0].interrupts, s.count(RunCounter::IdentifierGaps))});
    }
    const uint64_t storeFailures = s.count(RunCounter::StoreFailures);
    // A second delivery part, added only when at least one store succeeded or failed, so a run
    // that stores no frames has no line about it. Store failures are held against maxFailures on
    // their own, apart from the card's failures.
    if (storeFailures + s.count(RunCounter::Stored) != 0)
        parts.push_back({VerdictPart::Delivery, 0, within(double(storeFailures), double(t.maxFailures)),
                         Reason::StoreFailures, double(storeFailures), double(t.maxFailures),
                         format("%" PRIu64 " stored", s.count(RunCounter::Stored))});
}

PartVerdict timingPart(const StatisticsSnapshot &s, const Thresholds &t, int channel)
{
    // Starts as not judged for want of card time. The early returns below change only the detail,
    // and the outcome is set at the very end, once a figure has been chosen.
    PartVerdict part{VerdictPart::Timing, channel, Outcome::NotJudged, Reason::NoCardTime, 0, double(t.maxLate), {}};
    // The late card intervals and the identifiers both belong to channel 1, so channel 2 has
    // nothing to be judged by here.
    if (channel != 1) {
        part.detail = "host intervals only, reported as latency";
        return part;
    }
    if (s.count(RunCounter::Fetched) == 0) {
        part.detail = "no frame fetched";
        return part;
    }
    const std::optional<uint64_t> lost = s.channels[0].lostByIdentifiers;
    const uint64_t late = s.count(RunCounter::LateCardIntervals);
    // Stamps take precedence over the identifiers. With them, lost interrupts appear in the detail
    // only, as judging them here too would count the same loss twice.
    if (s.stamped() != 0) {
        // The card's clock is the card's timing; interrupts the host saw
        // fewer of than the identifiers show are frames never fetched.
        part.reason = Reason::CardTime;
        part.figure = double(late);
        part.detail = format("card period %s ms; interrupts lost by identifiers %s, counted in delivery",
                             milliseconds(s.cardPeriodNs).c_str(), lost ? std::to_string(*lost).c_str() : "unknown");
    } else if (lost) {
        // Without stamps the lost interrupts take the place of the late intervals and are held
        // against the same limit, maxLate.
        part.reason = Reason::IdentifiersOnly;
        part.figure = double(*lost);
        part.detail = "frames not stamped: no card time, lost interrupts judged by the identifiers";
    } else {
        part.detail = "frames not stamped and identifiers that do not count frames";
        return part;
    }
    part.outcome = within(part.figure, part.limit);
    return part;
}

PartVerdict latencyPart(const StatisticsSnapshot &s, const Thresholds &t)
{
    // The figure judged is the longest latency of the run, so a single slow wake-up can fail it;
    // median and p99 appear in the detail only. Without a limit set, the part stays not judged.
    PartVerdict part{VerdictPart::Latency, 0, Outcome::NotJudged, Reason::NoLimit,
                     double(s.hostLatency.max) / NsPerMs, t.maxLatencyMs.value_or(0), {}};
    part.detail = format("median %s ms, p99 %s ms, max %s ms, frames delayed %" PRIu64,
                         milliseconds(s.hostLatency.median).c_str(), milliseconds(s.hostLatency.p99).c_str(),
                         milliseconds(s.hostLatency.max).c_str(), s.count(RunCounter::HostDelayed));
    if (!t.maxLatencyMs)
        return part;
    // A limit was asked for but nothing was measured. The maximum is 0 in that case and would
    // pass, so this has to fail before the comparison.
    if (s.hostLatency.count == 0) {
        part.outcome = Outcome::Fail;
        part.reason = Reason::NoLatencyFigure;
        return part;
    }
    part.reason = Reason::HostLatency;
    part.outcome = within(part.figure, part.limit);
    return part;
}

PartVerdict ratePart(const StatisticsSnapshot &s, const Thresholds &t, int channel)
{
    // Channels are numbered from 1 here and in the verdict's parts, while the arrays start at 0.
    const std::optional<double> expected = t.rates[size_t(channel - 1)];
    const ChannelSnapshot &c = s.channels[size_t(channel - 1)];
    // The card's rate where its clock gives it; the host's view beside it.
    const std::string source = c.fpsFromCardTime ? format("from the card's clock, host %.2f fps", c.hostFps)
                                                 : std::string("from the host's interrupts");
    // The measured rate is still reported, with 0 standing in for the expected one.
    if (!expected)
        return {VerdictPart::Rates, channel, Outcome::NotJudged, Reason::NoRateExpected, c.fps, 0, source};
    // The percentage goes through format, while the source is appended afterwards as finished
    // text.
    return {VerdictPart::Rates, channel,
            rateWithinTolerance(c.fps, *expected) ? Outcome::Pass : Outcome::Fail,
            Reason::Rate, c.fps, *expected, format("within %g %%, ", RateTolerance * 100) + source};
}

// One part per figure: the run's figure, the worst the baseline allows.
void addRegression(std::vector<PartVerdict> &parts, const StatisticsSnapshot &s, const Thresholds::Baseline &b)
{
    // The baseline brings its figures ready made; this run's are derived from the snapshot on the
    // spot. The parts follow the order of FigureTable.
    for (const FigureComparison &c : compareRuns(b.figures, runFigures(figureInputs(s)), b.tolerances)) {
        const FigureRow &row = figureRow(c.figure);
        // The outcome comes from c.worse and not from within(), because for the frame rates the
        // limit is a floor and a higher figure is better. The space before the unit is left out
        // when the unit is empty, as it is for the counts.
        parts.push_back({VerdictPart::Regression, row.channel, c.worse ? Outcome::Fail : Outcome::Pass,
                         regressionReason(c.figure), c.current, c.limit,
                         format("baseline %.4g%s%s, tolerance %g %%", c.baseline, *row.unit ? " " : "", row.unit,
                                c.tolerance * 100)});
    }
}

struct ReasonText {
    const char *key;
    const char *text;  // %1$s figure, %2$s limit, as the part prints them
};

// Indexed by Reason, so the rows must follow the enum's order. Each text serves as a format that
// is given two strings, figure and limit. A text may use fewer, since printf ignores surplus
// arguments, but must not ask for a third or for another type.
constexpr ReasonText ReasonTexts[] = {
    {"failed_frames", "failed frames %s, at most %s"},
    {"frames_missed", "frames never fetched %s, at most %s"},
    {"sampled_by_polls", "interrupts lost by identifiers %s, at most %s; frames between polls not judged"},
    {"nothing_fetched", "no frame fetched"},
    {"store_failures", "frames not stored %s, at most %s"},
    {"card_time", "late card intervals %s, at most %s"},
    {"identifiers_only", "interrupts lost by identifiers %s, at most %s"},
    {"no_card_time", "no card time"},
    {"host_latency", "host latency max %s ms, at most %s ms"},
    {"no_latency_figure", "no stamped frame to measure the host latency"},
    {"no_limit", "host latency reported only"},
    {"rate", "%s fps, expected %s fps"},
    {"no_rate_expected", "no rate expected"},
    {"result_not_written", "a result file not written"},
    {"regression_fps1", "frames per second %s, at least %s"},
    {"regression_fps2", "frames per second %s, at least %s"},
    {"regression_transfer_median", "transfer time median %s ms, at most %s ms"},
    {"regression_transfer_p99", "transfer time p99 %s ms, at most %s ms"},
    {"regression_latency_p99", "host latency p99 %s ms, at most %s ms"},
    {"regression_delayed", "frames delayed by the host per 1000 %s, at most %s"},
    {"regression_failed", "failed frames per 1000 %s, at most %s"},
    {"regression_missed", "frames never fetched per 1000 %s, at most %s"},
};
// Catches a missing or surplus row, but not two rows that have changed places.
static_assert(std::size(ReasonTexts) == size_t(Reason::RegressionMissed) + 1);

std::string number(double value, Reason reason)
{
    // Rates and milliseconds need their decimals: 29.97 fps must not be printed as 30.
    if (reason == Reason::Rate || reason == Reason::HostLatency)
        return format("%.2f", value);
    // These figures range from small fractions to large rates, so they get four significant
    // digits: 0.01234 stays whole and 1234.56 becomes 1235.
    if (isRegression(reason))
        return format("%.4g", value);
    // What remains are counts held in a double, printed without decimals.
    return format("%.0f", value);
}

}  // namespace

// Shifts the figure's index into the regression reasons: Figure::LatencyP99 is 4 and gives the
// reason four after RegressionFps1. This needs the reasons to be in the same order as Figure.
Reason regressionReason(Figure figure) { return Reason(int(Reason::RegressionFps1) + int(figure)); }

// A range test, so no other reason may be placed between the first and the last regression reason.
bool isRegression(Reason reason) { return reason >= Reason::RegressionFps1 && reason <= Reason::RegressionMissed; }

// Undoes regressionReason. Meaningful only where isRegression holds, as other reasons give a value
// outside Figure.
Figure regressionFigure(Reason reason) { return Figure(int(reason) - int(Reason::RegressionFps1)); }

uint64_t failedFrames(const StatisticsSnapshot &s)
{
    uint64_t failed = 0;
    // The table decides what counts: a new row that has a failure kind and the Card part is
    // included by itself. Store failures and late card intervals belong to other parts and stay
    // out.
    for (const CounterRow &row : CounterTable)
        if (row.part == VerdictPart::Card && row.failure)
            failed += s.count(row.counter);
    return failed;
}

uint64_t framesMissed(const StatisticsSnapshot &s)
{
    const ChannelSnapshot &c = s.channels[0];
    // The choice of method depends on whether the identifiers gave a count of lost interrupts at
    // all. If not, the interrupts are compared with the frames accounted for, further down.
    if (c.lostByIdentifiers) {
        // Stamped frames: the identifiers count what the card produced.
        // Without a stamp the interrupts do, and the gaps that lost
        // interrupts explain are timing's.
        const uint64_t gaps = s.count(RunCounter::IdentifierGaps);
        if (s.stamped() != 0)
            return gaps;
        // 5 gaps with 3 lost interrupts leave 2 missed frames. The test keeps the unsigned
        // difference from wrapping when more interrupts were lost than gaps seen.
        return gaps > *c.lostByIdentifiers ? gaps - *c.lostByIdentifiers : 0;
    }
    // Each interrupt should have led to a frame that was fetched, found wrong, held back by a
    // stuck identifier or failed in transfer. What exceeds this sum was never dealt with.
    const uint64_t handled = s.count(RunCounter::Fetched) + s.count(RunCounter::WrongFrames) +
                             s.count(RunCounter::StuckFrames) + s.transferFailures();
    // 100 interrupts against 97 handled frames give 2 missed, after one is allowed for the lag;
    // against 99 they give 0. Comparing before subtracting avoids an unsigned wrap.
    return c.interrupts > handled + CountLag ? c.interrupts - handled - CountLag : 0;
}

bool rateWithinTolerance(double measured, double expected)
{
    // The tolerance is a fraction of the expected rate, applies in both directions, and includes
    // its edge.
    return std::fabs(measured - expected) <= RateTolerance * expected;
}

bool Verdict::anyPartFailed() const
{
    // Parts that were not judged do not count as failed, and neither does an empty list.
    return std::any_of(parts.begin(), parts.end(), [](const PartVerdict &p) { return p.outcome == Outcome::Fail; });
}

// Good parts are not enough: a run that ended in some other way than completed does not pass.
bool Verdict::passed() const { return ending.end == RunEnd::Completed && !anyPartFailed(); }

Verdict judge(const StatisticsSnapshot &s, const Thresholds &t, const RunEnding &ending)
{
    Verdict verdict;
    verdict.ending = ending;
    // Without a card there is nothing to measure, so the verdict has no parts. Every other ending
    // is judged on what the run gathered up to then.
    if (ending.end == RunEnd::NoCard)
        return verdict;
    verdict.parts.push_back(cardPart(s, t));
    addDelivery(verdict.parts, s, t);
    // Parts count channels from 1, and 0 marks a part about the whole run.
    for (int channel = 1; channel <= 2; ++channel)
        verdict.parts.push_back(timingPart(s, t, channel));
    verdict.parts.push_back(latencyPart(s, t));
    for (int channel = 1; channel <= 2; ++channel)
        verdict.parts.push_back(ratePart(s, t, channel));
    // No baseline means no regression parts at all, rather than parts that are not judged.
    if (t.baseline)
        addRegression(verdict.parts, s, *t.baseline);
    return verdict;
}

void addResultFailure(Verdict &verdict, const std::string &what)
{
    // Appended to a finished verdict, where it turns a pass into a fail. The text for this reason
    // prints no numbers, so the figure of 1 over a limit of 0 shows only to code that reads the
    // part itself.
    verdict.parts.push_back({VerdictPart::Results, 0, Outcome::Fail, Reason::ResultNotWritten, 1, 0, what});
}

const char *verdictWord(const Verdict &verdict)
{
    // These three endings have their own word, whatever the parts say. The others go on to
    // passed(), where an unreached goal or a stuck device library comes out as FAIL even if no
    // part failed.
    switch (verdict.ending.end) {
    case RunEnd::NoCard:
        return "NO CARD";
    case RunEnd::Interrupted:
        return "INTERRUPTED";
    case RunEnd::BaselineRefused:
        return "BASELINE REFUSED";
    default:
        break;
    }
    return verdict.passed() ? "PASS" : "FAIL";
}

const char *outcomeKey(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Pass:
        return "pass";
    case Outcome::Fail:
        return "fail";
    case Outcome::NotJudged:
        break;
    }
    return "not judged";
}

const char *partKey(VerdictPart part)
{
    // Indexed by VerdictPart and therefore in its order; the assertion compares the number of
    // entries only.
    constexpr const char *keys[] = {"card", "delivery", "timing", "latency", "rates", "results", "regression", "info"};
    static_assert(std::size(keys) == VerdictPartCount);
    return keys[size_t(part)];
}

const char *reasonKey(Reason reason) { return ReasonTexts[size_t(reason)].key; }

// Three torn frames against a limit of 2 give "card: FAIL, failed frames 3, at most 2 (torn 3)".
std::string partLine(const PartVerdict &p)
{
    std::string line = partKey(p.part);
    if (p.channel != 0)
        line += " channel " + std::to_string(p.channel);
    std::string outcome = outcomeKey(p.outcome);
    std::transform(outcome.begin(), outcome.end(), outcome.begin(), [](char c) { return char(std::toupper(c)); });
    // Figure and limit are passed for every reason, also for those whose text has no place for
    // them. The detail is appended later, outside the format, so it is not cut with it.
    line += ": " + outcome + ", " +
            format(ReasonTexts[size_t(p.reason)].text, number(p.figure, p.reason).c_str(),
                   number(p.limit, p.reason).c_str());
    if (!p.detail.empty())
        line += " (" + p.detail + ")";
    return line;
}

std::string endingText(const Verdict &verdict, const StatisticsSnapshot &s)
{
    const RunEnding &e = verdict.ending;
    switch (e.end) {
    case RunEnd::Completed:
        return "completed";
    case RunEnd::GoalNotReached:
        // The count reached is read from the snapshot, while the goal and the time allowed come
        // from the ending.
        return format("goal not reached: %" PRIu64 " of %" PRIu64 " frames in %s s", s.count(RunCounter::Fetched),
                      e.goalFrames, seconds(e.boundNs).c_str());
    case RunEnd::Interrupted:
        return "stopped by a signal";
    case RunEnd::DeviceLibraryStuck:
        return "device library did not return from " + e.stuckCall;
    case RunEnd::BaselineRefused:
        return "baseline refused: " + e.refusal;
    case RunEnd::NoCard:
        // Leaves the switch for the last return, so that the function ends with a text for any
        // value.
        break;
    }
    return "no card: " + e.noCardReason;
}

// Keeps the index arithmetic of regressionReason and regressionFigure in range when a figure is
// added. It checks the count alone; the matching order is up to whoever edits the enums.
static_assert(int(Reason::RegressionMissed) - int(Reason::RegressionFps1) + 1 == FigureCount,
              "one regression reason per figure");
