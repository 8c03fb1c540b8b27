// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunReportHtml.h"

#include "Base64.h"
#include "HtmlText.h"
#include "SvgPlot.h"
#include "VerdictTones.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace check {

namespace {

using nlohmann::json;

// Builds self-contained HTML reports from the JSON text of a run, for one run or for two compared.
// parsed() turns the text into a document, runArticle joins the sections of one run, and page()
// adds the style sheet and the plots' numbers. The sections read the document through at(), text()
// and numberAt(), which turn missing values into null, empty text or 0, so an incomplete document
// still gives a page. figure() draws a plot and stores its numbers in data under the same id, so
// the body has to be built before page() writes data out.
std::string hex(uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", unsigned(rgb & 0xffffff));
    return text;
}

// Gives one rule such as ".good{background:#...;color:#...}". The names have to match what
// toneOfOutcome and toneOfVerdict return, since those become the class of a row or a section.
std::string toneRule(const char *name, const ToneColours &tone)
{
    return "." + std::string(name) + "{background:" + hex(tone.background) + ";color:" + hex(tone.text) + "}";
}

// The lines' colours, c1 to c5: the line drawn, its legend written.
std::string lineColours()
{
    constexpr const char *colours[] = {"#1565c0", "#ef6c00", "#6a1b9a", "#2e7d32", "#616161"};
    std::string rules;
    // Index 0 gives class c1, so the order of the colours is what the plots refer to. The legend's
    // selector names two classes and therefore outranks the grey fill that "svg .legend" sets for
    // the other texts.
    for (size_t i = 0; i < std::size(colours); ++i) {
        const std::string name = "c" + std::to_string(i + 1);
        rules += "svg polyline." + name + ",svg line." + name + "{stroke:" + colours[i] + "}svg text.legend." + name +
                 "{fill:" + colours[i] + "}";
    }
    return rules;
}

// The class names are shared with the functions that write the markup and have to change together
// with them. There is no rule for "plain", so a row that was not judged keeps the colours of the
// page. On a narrow screen the parts table loses its figure and limit columns, which both carry
// the class "figure".
std::string styleSheet()
{
    return "body{font-family:system-ui,sans-serif;margin:0 auto;max-width:72rem;padding:0.75rem;"
           "color:#212121;line-height:1.4}"
           "h1{font-size:1.6rem;margin:0}h2{font-size:1.2rem;margin:1.2rem 0 0.4rem}"
           "h3{font-size:1rem;margin:0.8rem 0 0.2rem}"
           ".verdict{padding:0.6rem 0.9rem;border-radius:0.4rem}.verdict p{margin:0.2rem 0}"
           ".table-wrap{overflow-x:auto}"
           "table{border-collapse:collapse;width:100%;font-size:0.9rem}"
           "th,td{border-bottom:1px solid #ddd;padding:0.25rem 0.4rem;text-align:left;vertical-align:top}"
           "td.number{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}" +
           toneRule("good", GoodColours) + toneRule("caution", CautionColours) +
           toneRule("failure", FailureColours) +
           "dl.context{display:grid;grid-template-columns:max-content 1fr;gap:0.1rem 0.8rem;margin:0}"
           "dl.context dt{font-weight:600}dl.context dd{margin:0;overflow-wrap:anywhere}"
           "figure{margin:0.6rem 0}figcaption{font-size:0.85rem;color:#555}"
           "svg.plot{width:100%;height:auto;display:block;background:#fff}"
           "svg .grid{stroke:#e0e0e0;stroke-width:1}svg .tick,svg .axis-label,svg .legend{font-size:11px;fill:#555}"
           "svg .plot-empty{font-size:14px;fill:#777}"
           "svg .series{fill:none;stroke-width:1.5}svg .level{stroke-width:1;stroke-dasharray:5 3}"
           "svg .mark line{stroke:#b71c1c;stroke-width:1;stroke-dasharray:2 2}"
           "svg .mark text{font-size:10px;fill:#b71c1c}"
           + lineColours() +
           ".bars rect{fill:#90a4ae}.failure-bars rect{fill:#e57373}"
           ".thumbnails{display:flex;flex-wrap:wrap;gap:0.8rem}.thumbnails figure{margin:0;max-width:" +
           std::to_string(ThumbnailSide) + "px}.thumbnails img{display:block;max-width:100%;height:auto;"
           "border:1px solid #ddd}"
           "pre{background:#f5f5f5;padding:0.5rem;overflow-x:auto;white-space:pre-wrap;overflow-wrap:anywhere}"
           ".runs{display:grid;grid-template-columns:1fr 1fr;gap:1rem}"
           ".plots{display:grid;grid-template-columns:repeat(auto-fit,minmax(26rem,1fr));gap:0 1rem}"
           "@media (max-width:40rem){.runs{grid-template-columns:1fr}.plots{grid-template-columns:1fr}"
           "body{padding:0.4rem}table.parts .figure{display:none}}"
           "@media print{body{max-width:none;font-size:10pt;padding:0}"
           "figure,table,section.verdict{break-inside:avoid}pre{white-space:pre-wrap}"
           ".plots{grid-template-columns:1fr 1fr}.table-wrap{overflow:visible}}";
}

// Nothing is fetched, whatever the page holds: no script, no request.
constexpr char Policy[] = "default-src 'none'; style-src 'unsafe-inline'; img-src data:";

// Takes the title as plain text and escapes it here, while body has to be finished markup. The
// numbers of the plots go into a script element of a JSON type, which a browser stores but does
// not run.
std::string page(const std::string &title, const std::string &body, const json &plotData)
{
    // A data block is read up to "</script": no "<" may stand in it.
    std::string data = plotData.dump(-1, ' ', true, json::error_handler_t::replace);
    std::string safe;
    for (const char c : data) {
        if (c == '<')
            safe += "\\u003c";
        else if (c == '>')
            safe += "\\u003e";
        else if (c == '&')
            safe += "\\u0026";
        else
            safe += c;
    }
    // The policy stands before the style element because a policy in a meta element applies only
    // to what follows it. It allows inline styles and data: images, which is all that the markup
    // built here needs.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
           std::string(Policy) +
           "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           htmlText(title) + "</title>\n<style>" + styleSheet() + "</style>\n</head>\n<body>\n" + body +
           "<script type=\"application/json\" id=\"plot-data\">" + safe + "</script>\n</body>\n</html>\n";
}

// Gives plain text, not markup, so callers pass it through htmlText before it enters the page.
// Numbers and booleans come out as JSON writes them, 3 as "3" and true as "true".
std::string text(const json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return "";
    // Labels, tolerances: "name=value, ..." as given.
    if (value.is_object()) {
        // Calls itself for each item, so {"a": 1, "b": "x"} gives "a=1, b=x". The keys come in
        // sorted order, as the library's default object keeps them.
        std::string pairs;
        for (const auto &[key, item] : value.items())
            pairs += (pairs.empty() ? "" : ", ") + key + "=" + text(item);
        return pairs;
    }
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A value at a path of keys, null where any is missing.
json at(const json &document, std::initializer_list<const char *> path)
{
    // Walks by pointer and copies only the value found. The copy belongs to the caller and does
    // not depend on the document's lifetime.
    const json *node = &document;
    for (const char *key : path) {
        // The contains() test has to come first: reading a missing key of a const object with []
        // is undefined in this library.
        if (!node->is_object() || !node->contains(key))
            return nullptr;
        node = &(*node)[key];
    }
    return *node;
}

// A missing or null value gives 0, the same as a real 0. Where the difference matters, callers
// test at() for a number or an object first, as partName does for the channel.
double numberAt(const json &document, std::initializer_list<const char *> path)
{
    const json value = at(document, path);
    return value.is_number() ? value.get<double>() : 0;
}

// The format has to take exactly one double. Four significant digits turn 16.6789 into "16.68" and
// 123456 into "1.235e+05"; a result longer than the buffer is cut, not overrun.
std::string formatted(double value, const char *format = "%.4g")
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

const char *toneOfOutcome(const std::string &outcome)
{
    if (outcome == "pass")
        return "good";
    if (outcome == "fail")
        return "failure";
    return "plain";
}

// Differs from toneOfOutcome in its fallback: a verdict that is missing or neither pass nor fail
// shows as caution, while an outcome that is neither stays uncoloured.
const char *toneOfVerdict(const std::string &verdict)
{
    if (verdict == "pass")
        return "good";
    if (verdict == "fail")
        return "failure";
    return "caution";
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 text pass through
// unchanged.
std::string upper(std::string word)
{
    for (char &c : word)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return word;
}

// The prefix goes in front of the element ids. A comparison shows two runs on one page, and "a-"
// and "b-" keep their ids apart; a single run uses an empty prefix.
std::string verdictSection(const json &run, const std::string &prefix)
{
    const std::string verdict = text(at(run, {"verdict"}));
    std::string s = "<section class=\"verdict " + std::string(toneOfVerdict(verdict)) + "\" id=\"" +
                    prefix + "verdict\">\n<h1>" + htmlText(upper(verdict)) + "</h1>\n<p>" +
                    htmlText(text(at(run, {"run_end", "text"}))) + ", ran " +
                    formatted(numberAt(run, {"elapsed_s"}), "%.3f") + " s, exit code " +
                    htmlText(text(at(run, {"exit_code"}))) + "</p>\n";
    const json reasons = at(run, {"reasons"});
    // The list is left out when there are no reasons, so that no empty element stands in the
    // section.
    if (reasons.is_array() && !reasons.empty()) {
        s += "<ul class=\"reasons\">\n";
        for (const json &reason : reasons)
            s += "<li>" + htmlText(text(reason)) + "</li>\n";
        s += "</ul>\n";
    }
    return s + "</section>\n";
}

std::string partName(const json &part)
{
    std::string name = text(at(part, {"part"}));
    // A regression line per figure, named as --tolerance names it.
    const std::string reason = text(at(part, {"reason"}));
    const std::string prefix = name + "_";
    // rfind with position 0 tests only the start of the text. A part "regression" with the reason
    // "regression_fps" gives "regression fps"; one whose reason starts otherwise falls through to
    // the channel rule.
    if (name == "regression" && reason.rfind(prefix, 0) == 0)
        return name + " " + reason.substr(prefix.size());
    if (at(part, {"channel"}).is_number())
        name += " channel " + text(at(part, {"channel"}));
    return name;
}

// A document without a parts array gives no section at all, while an empty array gives the table
// with its head only.
std::string partsSection(const json &run, const std::string &prefix)
{
    const json parts = at(run, {"parts"});
    if (!parts.is_array())
        return {};
    std::string s = "<section id=\"" + prefix + "parts\">\n<h2>Verdict parts</h2>\n<div class=\"table-wrap\"><table class=\"parts\">\n"
                    "<thead><tr><th>Part</th><th>Outcome</th><th class=\"figure\">Figure</th>"
                    "<th class=\"figure\">Limit</th><th>What</th></tr>"
                    "</thead>\n<tbody>\n";
    for (const json &part : parts) {
        // The outcome is used twice, as the tone of the whole row and as the text of its cell.
        // data-part keeps the plain key of the part, while the first cell shows the longer name
        // from partName.
        const std::string outcome = text(at(part, {"outcome"}));
        s += "<tr class=\"" + std::string(toneOfOutcome(outcome)) + "\" data-part=\"" +
             htmlText(text(at(part, {"part"}))) + "\"><td>" + htmlText(partName(part)) + "</td><td>" +
             htmlText(outcome) + "</td><td class=\"number figure\">" + formatted(numberAt(part, {"figure"})) +
             "</td><td class=\"number figure\">" + formatted(numberAt(part, {"limit"})) + "</td><td>" +
             htmlText(text(at(part, {"line"}))) + "</td></tr>\n";
    }
    return s + "</tbody></table></div>\n</section>\n";
}

std::string loadText(const json &load)
{
    // Without an array, as on a system that keeps no load average, the page says so instead of
    // showing zeros. Otherwise [0.5, 1, 2] gives "0.50 1.00 2.00".
    if (!load.is_array())
        return "unknown";
    std::string s;
    for (const json &value : load)
        s += (s.empty() ? "" : " ") + formatted(value.is_number() ? value.get<double>() : 0, "%.2f");
    return s;
}

// The environment the run read and its command line, as a shell runs it.
std::string rerunCommand(const json &run)
{
    std::vector<std::string> words;
    const json library = at(run, {"context", "device_library"});
    if (library.is_string())
        words.push_back("HUDAQ_LIBRARY=" + library.get<std::string>());
    const json sim = at(run, {"context", "hudaq_sim"});
    if (sim.is_string())
        words.push_back("HUDAQ_SIM=" + sim.get<std::string>());
    const json arguments = at(run, {"context", "command_line"});
    if (arguments.is_array())
        for (const json &word : arguments)
            words.push_back(text(word));
    return shellQuoted(words);
}

std::string contextSection(const json &run, const std::string &prefix)
{
    const json size = at(run, {"frame_size"});
    // The values are plain text and are escaped in the loop below, so a row added here needs no
    // escaping of its own; escaping here as well would show the entities to the reader. An absent
    // HUDAQ_SIM reads "not set", which an empty one does not.
    const std::pair<const char *, std::string> rows[] = {
        {"Start (UTC)", text(at(run, {"context", "start_utc"}))},
        {"Host", text(at(run, {"context", "host"}))},
        {"Program", text(at(run, {"program"})) + " " + text(at(run, {"version"}))},
        {"Device library", text(at(run, {"context", "device_library"}))},
        {"Simulated card (HUDAQ_SIM)", at(run, {"context", "hudaq_sim"}).is_string()
                                           ? text(at(run, {"context", "hudaq_sim"}))
                                           : std::string("not set")},
        {"Frame size", size.is_object() ? text(at(size, {"width"})) + " x " + text(at(size, {"height"}))
                                        : std::string("no frame")},
        {"Load average at start", loadText(at(run, {"context", "load_average_start"}))},
        {"Load average at end", loadText(at(run, {"context", "load_average_end"}))},
    };
    std::string s = "<section id=\"" + prefix + "context\">\n<h2>Context</h2>\n<dl class=\"context\">\n";
    for (const auto &[name, value] : rows)
        s += "<dt>" + std::string(name) + "</dt><dd>" + htmlText(value) + "</dd>\n";
    s += "</dl>\n<h3>Options</h3>\n<dl class=\"context\">\n";
    const json options = at(run, {"options"});
    // Options that are null are left out, while those set to false or 0 are listed. An object such
    // as the labels is joined into one line by text().
    if (options.is_object())
        for (const auto &[key, value] : options.items())
            if (!value.is_null())
                s += "<dt>" + htmlText(key) + "</dt><dd>" + htmlText(text(value)) + "</dd>\n";
    s += "</dl>\n<h3>Run it again</h3>\n<pre id=\"" + prefix + "rerun\"><code>" + htmlText(rerunCommand(run)) +
         "</code></pre>\n</section>\n";
    return s;
}

// The series' columns by name.
class Series {
public:
    // Keeps its own copy of the series, so it does not depend on the run's document. The names are
    // stored in the order of the columns, because a point is an array whose items are found by
    // position.
    explicit Series(const json &run) : series_(at(run, {"series"}))
    {
        const json columns = at(series_, {"columns"});
        if (columns.is_array())
            for (size_t i = 0; i < columns.size(); ++i)
                names_.push_back(text(columns[i]));
    }
    // Returns a reference, so the fallback is static: a local array would be gone when the caller
    // reads it. Both sides of the choice are const references to existing values, so p binds to
    // the member itself and not to a copy.
    const json &points() const
    {
        static const json none = json::array();
        const json &p = series_.is_object() && series_.contains("points") ? series_["points"] : none;
        return p.is_array() ? p : none;
    }
    // Looks up the column by name, so the document may order its columns differently. An unknown
    // column, a point too short for it, or an item that is not a number gives 0.
    double value(const json &point, const std::string &column) const
    {
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == column && i < point.size() && point[i].is_number())
                return point[i].get<double>();
        return 0;
    }
    // The x of a point: the middle of its span.
    double x(const json &point) const { return (value(point, "start_s") + value(point, "end_s")) / 2; }
    // Each point of the series gives one plot point, also where the column has no value, which
    // then lies at 0. A point that spans 10 s to 12 s is drawn at 11 s.
    std::vector<PlotPoint> line(const std::string &column) const
    {
        std::vector<PlotPoint> points;
        for (const json &point : this->points())
            points.push_back({x(point), value(point, column)});
        return points;
    }
    std::string caption() const
    {
        const double per = numberAt(series_, {"snapshots_per_point"});
        // A missing count reads as 0 and is treated like 1, the series that was not downsampled.
        if (per <= 1)
            return "One point a second.";
        return "Downsampled: each point holds " + formatted(per, "%.0f") +
               " seconds (a long run keeps a bounded number of points); percentiles and maxima are the highest of "
               "its seconds.";
    }

private:
    json series_;
    std::vector<std::string> names_;
};

// Holds the same numbers as the drawing: lines as [x, y] pairs, bars as [from, to, height] and
// marks as [x, label]. Lines are keyed by name, so two lines of one plot must not share a name, or
// the later would replace the earlier.
json plotJson(const Plot &plot)
{
    json lines = json::object();
    for (const PlotLine &line : plot.lines) {
        json points = json::array();
        for (const PlotPoint &p : line.points)
            points.push_back({p.x, p.y});
        lines[line.name] = points;
    }
    json bars = json::array();
    for (const PlotBar &bar : plot.bars)
        bars.push_back({bar.from, bar.to, bar.height});
    json marks = json::array();
    for (const PlotMark &mark : plot.marks)
        marks.push_back({mark.x, mark.label});
    return {{"lines", lines}, {"bars", bars}, {"marks", marks}};
}

// Takes the plot by value because it changes the id. The prefix is added before both uses, so the
// drawing and its entry in data agree: "fps" becomes "a-fps" for the baseline of a comparison.
std::string figure(Plot plot, const std::string &prefix, const std::string &caption, json &data)
{
    plot.id = prefix + plot.id;
    data[plot.id] = plotJson(plot);
    return "<figure>\n" + svgPlot(plot) + "\n<figcaption>" + htmlText(plot.title) + ". " + htmlText(caption) +
           "</figcaption>\n</figure>\n";
}

// One point is enough for a level: its y is the value and its x is not a measured time. The final
// true sets it apart from the series lines, which pass false.
PlotLine level(const char *name, const char *cssClass, double y) { return {name, cssClass, {{0, y}}, true}; }

// The column is the common stem of three names: "transfer" reads transfer_median_ms,
// transfer_p99_ms and transfer_max_ms. The end of the x axis stays 0 here, and the callers set it
// to the run's length.
Plot overTime(const Series &series, const char *id, const char *title, const std::string &column)
{
    Plot plot{id, title, "run time (s)", "ms", false, 0, {}, {}, {}, {}};
    plot.lines = {{"median", "c1", series.line(column + "_median_ms"), false},
                  {"p99", "c2", series.line(column + "_p99_ms"), false},
                  {"max", "c3", series.line(column + "_max_ms"), false}};
    return plot;
}

// A bucket is an array of lower bound, upper bound and count. One that does not have exactly three
// numbers is skipped, so a damaged entry costs a bar and not the report.
Plot distribution(const json &run, const char *id, const char *title, const char *key)
{
    Plot plot{id, title, "ms (log scale)", "frames", true, 0, {}, {}, "bars", {}};
    const json buckets = at(run, {"distributions", key});
    if (buckets.is_array())
        for (const json &b : buckets)
            if (b.is_array() && b.size() == 3 && b[0].is_number() && b[1].is_number() && b[2].is_number())
                plot.bars.push_back({b[0].get<double>(), b[1].get<double>(), b[2].get<double>()});
    return plot;
}

std::string plotsSection(const json &run, const std::string &prefix, json &data)
{
    // Without a series nothing is drawn and data gets no entry for this run, the distributions
    // included.
    if (!at(run, {"series"}).is_object())
        return {};
    const Series series(run);
    const std::string caption = series.caption();
    // Shared as the end of the x axis by each plot over time, so that the same moment lies at the
    // same place in them and a stall can be followed from one to the next.
    const double elapsed = numberAt(run, {"elapsed_s"});
    std::string s = "<section id=\"" + prefix + "plots\">\n<h2>Over the run</h2>\n<div class=\"plots\">\n";

    Plot fps{"fps", "Frames per second", "run time (s)", "fps", false, elapsed, {}, {}, {}, {}};
    fps.lines = {{"channel 1", "c1", series.line("fps1"), false}, {"channel 2", "c2", series.line("fps2"), false}};
    s += figure(fps, prefix, caption + " From the interrupts of each point; the parts judge channel 1 by the card's clock.",
                data);

    Plot transfer = overTime(series, "transfer", "Transfer time", "transfer");
    transfer.xMax = elapsed;
    // The levels come from the totals of the whole run, not from the points, and use c4 and c5
    // because overTime has taken c1 to c3.
    transfer.lines.push_back(level("run median", "c4", numberAt(run, {"frames", "transfer", "median_ms"})));
    transfer.lines.push_back(level("run p99", "c5", numberAt(run, {"frames", "transfer", "p99_ms"})));
    s += figure(transfer, prefix, caption + " Dashed: the run's median and p99.", data);
    s += figure(distribution(run, "transfer-distribution", "Transfer time, distribution", "transfer"), prefix,
                "Frames per bucket, eight buckets to a doubling.", data);

    // The same figure stands under two paths: the points hold it in columns that start with
    // card_intervals, and the totals of the run hold it under timing.
    Plot intervals = overTime(series, "card-intervals", "Card intervals", "card_intervals");
    intervals.xMax = elapsed;
    intervals.lines.push_back(level("run p99", "c5", numberAt(run, {"timing", "card_intervals", "p99_ms"})));
    s += figure(intervals, prefix, caption + " From the stamps' card time.", data);
    s += figure(distribution(run, "card-interval-distribution", "Card intervals, distribution", "card_intervals"),
                prefix, "Frames per bucket, eight buckets to a doubling.", data);

    Plot latency = overTime(series, "host-latency", "Host latency", "host_latency");
    latency.xMax = elapsed;
    latency.lines.push_back(level("run p99", "c5", numberAt(run, {"timing", "host_latency", "p99_ms"})));
    s += figure(latency, prefix, caption + " The host's wake-up after the card's due time.", data);
    s += figure(distribution(run, "host-latency-distribution", "Host latency, distribution", "host_latency"),
                prefix, "Frames per bucket, eight buckets to a doubling.", data);

    Plot failures{"failures", "Failures on the run's time line", "run time (s)", "failed or missed frames",
                  false, elapsed, {}, {}, "failure-bars", {}};
    failures.emptyText = "no failure";
    // Only points with a failure give a bar, so a run without any leaves the list empty, which the
    // choice of caption below relies on. The bar covers the whole span of its point, since the
    // exact moment within it is not in the series.
    for (const json &point : series.points())
        if (series.value(point, "failures") > 0)
            failures.bars.push_back(
                {series.value(point, "start_s"), series.value(point, "end_s"), series.value(point, "failures")});
    // A kind that never happened has no number in first_at_s and gets no mark. The time is tested
    // with at(), because numberAt would turn a missing one into a mark at 0 s.
    const json kinds = at(run, {"failures"});
    if (kinds.is_object())
        for (const auto &[kind, record] : kinds.items())
            if (at(record, {"first_at_s"}).is_number())
                failures.marks.push_back({numberAt(record, {"first_at_s"}), "first " + kind});
    // Both lists have to be empty for "No failure.": a kind can have a first time even if no point
    // of the series counts a failure.
    s += figure(failures, prefix,
                failures.bars.empty() && failures.marks.empty()
                    ? std::string("No failure.")
                    : "Bars: failed frames and frames never fetched per point; lines: the first of each kind.",
                data);
    return s + "</div>\n</section>\n";
}

constexpr double NsPerMs = 1e6;

// The row a thumbnail shows, as the window's recording viewer says it.
std::string rowCaption(const recording::RecordedRow &row)
{
    // Room enough for "0x", the eight digits of a 32-bit value and the terminating null.
    char identifier[16];
    std::snprintf(identifier, sizeof identifier, "0x%X", unsigned(row.frameId));
    std::string caption = "poll " + std::to_string(row.index) + ", identifier " + identifier + ", " +
                          std::to_string(row.width) + " x " + std::to_string(row.height) + ", host " +
                          formatted(double(row.hostNs) / NsPerMs, "%.3f") + " ms";
    // The card's time is given only for a stamped row, so that its absence is not read as 0 ms.
    if (row.stamped)
        caption += ", card " + std::to_string(row.cardMs) + " ms";
    return caption + ", " + row.result;
}

// The picture is embedded as a data: address, the one source of images the page's policy lets
// through. The caption stands twice, as alternative text and below the picture, and is escaped in
// both places.
std::string thumbnailFigure(const FrameThumbnail &thumbnail)
{
    const std::string caption = rowCaption(thumbnail.row);
    return "<figure class=\"thumbnail\" data-poll=\"" + std::to_string(thumbnail.row.index) +
           "\"><img src=\"data:image/bmp;base64," + base64(thumbnail.bmp) + "\" width=\"" +
           std::to_string(thumbnail.width) + "\" height=\"" + std::to_string(thumbnail.height) + "\" alt=\"" +
           htmlText(caption) + "\">\n<figcaption>" + htmlText(caption) + "</figcaption></figure>\n";
}

// What the recording holds, in words.
std::string recordingText(const RecordingThumbnails &recording)
{
    // The order of the cases matters: the count of failed rows says something only if a recording
    // was written and could be read.
    if (!recording.written)
        return "No recording was written.";
    const std::string folder = "The recording \"" + recording.folder + "\"";
    const std::string failed = std::to_string(recording.failedRows) + " failed frames";
    std::string text;
    // With no failed row and a problem, the count proves nothing, so this case comes before the
    // one that says the recording holds no failed frame.
    if (recording.failedRows == 0 && !recording.problem.empty())
        return folder + " could not be read back: " + recording.problem + ".";
    if (recording.failedRows == 0)
        return folder + " holds no failed frame.";
    if (recording.thumbnails.empty())
        text = folder + " holds " + failed + ", none shown.";
    else
        text = folder + " holds " + failed + "; the first " + std::to_string(recording.thumbnails.size()) +
               " with pixels, each scaled down to fit " + std::to_string(ThumbnailSide) + " x " +
               std::to_string(ThumbnailSide) + " pixels:";
    // Failed rows were found before the problem arose, so what was read is still shown and the
    // problem is added to it.
    if (!recording.problem.empty())
        text += " Not all could be read back: " + recording.problem + ".";
    return text;
}

// The id carries no prefix, so a page can hold one such section. Only runReportHtml passes a
// recording on; a comparison shows two runs and passes none.
std::string recordingSection(const RecordingThumbnails &recording)
{
    std::string s = "<section id=\"failed-frames\">\n<h2>First failed frames</h2>\n<p>" +
                    htmlText(recordingText(recording)) + "</p>\n";
    if (!recording.thumbnails.empty()) {
        s += "<div class=\"thumbnails\">\n";
        for (const FrameThumbnail &thumbnail : recording.thumbnails)
            s += thumbnailFigure(thumbnail);
        s += "</div>\n";
    }
    return s + "</section>\n";
}

// The section on failed frames is left out when no recording is given, which differs from a
// recording that was not written: that one gets the section with a sentence saying so.
std::string runArticle(const json &run, const std::string &prefix, json &data,
                       const std::optional<RecordingThumbnails> &recording = std::nullopt)
{
    return verdictSection(run, prefix) + partsSection(run, prefix) + plotsSection(run, prefix, data) +
           (recording ? recordingSection(*recording) : std::string()) + contextSection(run, prefix);
}

json parsed(const std::string &text)
{
    // The last argument turns off exceptions, so text that is not JSON comes back as discarded. It
    // is replaced by an empty object, which gives a page with empty fields and a caution tone
    // instead of an error.
    json document = json::parse(text, nullptr, false);
    return document.is_discarded() ? json::object() : document;
}

// Returned as plain text, since page() escapes the title.
std::string title(const json &run)
{
    return "quorvel-check " + upper(text(at(run, {"verdict"}))) + ": " + text(at(run, {"context", "host"})) + ", " +
           text(at(run, {"context", "start_utc"}));
}

// Lists the characters that need no quoting instead of those that do, so anything unexpected gets
// quotes. An empty word is not plain: written bare it would vanish from the command line.
bool plainWord(const std::string &word)
{
    if (word.empty())
        return false;
    for (const char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string_view("_@%+=:,./-").find(c) != std::string_view::npos))
            return false;
    return true;
}

}  // namespace

std::string shellQuoted(const std::vector<std::string> &words)
{
    std::string line;
    for (const std::string &word : words) {
        // The line is empty only before the first word, as even an empty word adds its two quotes.
        line += line.empty() ? "" : " ";
        if (plainWord(word)) {
            line += word;
            continue;
        }
        line += '\'';
        // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
        // escaped quote and opens them again: it's becomes 'it'\''s'.
        for (const char c : word)
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}

std::string runReportHtml(const std::string &runJson, const std::optional<RecordingThumbnails> &recording)
{
    const json run = parsed(runJson);
    json data = json::object();
    // The body is built in a statement of its own, because runArticle fills data, which page()
    // then writes out.
    const std::string body = "<main>\n" + runArticle(run, "", data, recording) + "</main>\n";
    return page(title(run), body, data);
}

std::string comparisonReportHtml(const ComparedRun &baseline, const ComparedRun &run,
                                 const std::vector<FigureComparison> &comparison)
{
    const json a = parsed(baseline.json), b = parsed(run.json);
    // Both runs store their plots in this one object; the prefixes "a-" and "b-" keep the entries
    // apart.
    json data = json::object();
    bool worse = false;
    std::string table = "<div class=\"table-wrap\"><table id=\"comparison\">\n<thead><tr><th>Figure</th><th>" +
                        htmlText(baseline.name) + "</th><th>" + htmlText(run.name) +
                        "</th><th>Worst allowed</th><th>Tolerance</th><th>Outcome</th></tr></thead>\n<tbody>\n";
    for (const FigureComparison &c : comparison) {
        const FigureRow &row = figureRow(c.figure);
        // One figure out of tolerance is enough for the heading to say WORSE. The two runs' own
        // verdicts play no part in it and appear in their articles.
        worse = worse || c.worse;
        std::string name = row.name;
        // A row with channel 0 gets no channel in its name.
        if (row.channel != 0)
            name += ", channel " + std::to_string(row.channel);
        // The tolerance is held as a fraction and shown in percent: 0.05 gives "5 %". The doubled
        // sign in the format prints a single one.
        table += "<tr class=\"" + std::string(c.worse ? "failure" : "good") + "\" data-figure=\"" + row.key +
                 "\"><td>" + htmlText(name) + "</td><td class=\"number\">" + formatted(c.baseline) +
                 "</td><td class=\"number\">" + formatted(c.current) + "</td><td class=\"number\">" +
                 formatted(c.limit) + "</td><td class=\"number\">" + formatted(c.tolerance * 100, "%g %%") +
                 "</td><td>" + (c.worse ? "worse" : "within") + "</td></tr>\n";
    }
    table += "</tbody></table></div>\n";
    // Two calls of runArticle stand in one expression and both write to data. The order in which
    // they run does not matter, since their keys differ and the object keeps its keys sorted.
    const std::string body =
        "<main>\n<section class=\"verdict " + std::string(worse ? "failure" : "good") + "\" id=\"compared\">\n<h1>" +
        (worse ? "WORSE" : "WITHIN TOLERANCE") + "</h1>\n<p>" + htmlText(run.name) + " against the baseline " +
        htmlText(baseline.name) + "</p>\n</section>\n<section id=\"figures\">\n<h2>Figures</h2>\n" + table +
        "</section>\n<div class=\"runs\">\n<article id=\"baseline\">\n<h2>Baseline: " + htmlText(baseline.name) +
        "</h2>\n" + runArticle(a, "a-", data) + "</article>\n<article id=\"run\">\n<h2>Run: " +
        htmlText(run.name) + "</h2>\n" + runArticle(b, "b-", data) + "</article>\n</div>\n</main>\n";
    return page("quorvel-check compare: " + baseline.name + " and " + run.name, body, data);
}

}  // namespace check
