// SPDX-License-Identifier: GPL-3.0-or-later
// The run report as its readers get it, and the regression check against a
// baseline, from quorvel-check as a process on the simulated card: the
// report opened in a real browser (headless Chromium, network off) renders
// its parts without a console error or a request, validates, and plots
// the figures its JSON states; a slower card fails against a baseline of
// the normal one naming the transfer time, the same card does not, a
// baseline of another frame size is refused; compare holds two runs
// against each other at and beyond a tolerance.

#include "CheckProcess.h"
#include "ReportBrowser.h"
#include "RunComparison.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A calm card: the runs compared are the card's, not a loaded machine's.
constexpr char CalmCard[] = "rate1=20,rate2=8";
// Big frames, so that the transfer time is the bus's, not the host's
// wake-up; at 10 fps even the slower bus delivers each frame in time.
constexpr char FullHdCard[] = "rate1=10,rate2=5,width=1920,height=1080";
constexpr char SlowFullHdCard[] = "rate1=10,rate2=5,width=1920,height=1080,bandwidth=200";
// Text from outside that HTML must not read as markup.
constexpr char HostileLabel[] = "note=<script>alert(\"x\")</script> & 'Zürich'";
constexpr char HostileCsv[] = "rows <b>&\"'.csv";

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

size_t occurrences(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

json readJson(const std::filesystem::path &path) { return json::parse(readTextFile(path)); }

// Wrong identifiers on every frame: failed frames all through the run.
constexpr char FailingCard[] = "rate1=20,rate2=8,fault=wrongid";
const std::vector<std::string> ByFrames = {"--frames", "40"};
const std::vector<std::string> ByTime = {"--duration", "3s"};

CheckEnd reportedRun(const ScratchDirectory &dir, const std::string &sim, const std::vector<std::string> &length,
                     std::vector<std::string> extra = {})
{
    std::vector<std::string> arguments = {"--quiet", "--json",  "run.json",   "--report", "report.html",
                                          "--label", HostileLabel, "--csv", HostileCsv};
    arguments.insert(arguments.begin(), length.begin(), length.end());
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runCheckProcess(dir, arguments, sim);
}

struct Rgb {
    int red, green, blue;
};

// The colours in a part of a screenshot and how many pixels have each, by
// their "#RRGGBB".
std::map<std::string, long> colours(const std::filesystem::path &png, const std::string &crop = {})
{
    std::vector<std::string> argv = {CONVERT_PROGRAM, png.string()};
    if (!crop.empty())
        argv.insert(argv.end(), {"-crop", crop});
    argv.insert(argv.end(), {"-format", "%c", "histogram:info:-"});
    const CommandEnd end = runCommand(argv);
    EXPECT_EQ(end.exitCode, 0) << end.output;
    std::map<std::string, long> result;
    static const std::regex line(R"(\s*(\d+):.*(#[0-9A-F]{6}))");
    std::istringstream in(end.output);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_search(text, m, line))
            result[m[2]] += std::stol(m[1]);
    }
    return result;
}

// Pixels of a hue: a thin line scaled down to a phone's width is drawn
// smoothed, in lighter shades of its colour.
template <typename Hue>
long pixelsOf(const std::map<std::string, long> &all, Hue hue)
{
    long pixels = 0;
    for (const auto &[hex, count] : all) {
        const int value = std::stoi(hex.substr(1), nullptr, 16);
        if (hue(Rgb{value >> 16, (value >> 8) & 0xff, value & 0xff}))
            pixels += count;
    }
    return pixels;
}

// Channel 1's blue (#1565c0) and channel 2's orange (#ef6c00), and their
// lighter shades; not the failure colours' reds.
bool bluish(Rgb c) { return c.blue > c.red + 60 && c.blue > c.green + 30; }
bool orangeish(Rgb c) { return c.red > c.green + 50 && c.green > c.blue + 40; }

std::string dataBlock(const std::string &html)
{
    const std::string open = "<script type=\"application/json\" id=\"plot-data\">";
    const size_t from = html.find(open);
    const size_t to = html.find("</script>", from);
    if (from == std::string::npos || to == std::string::npos)
        return "{}";
    return html.substr(from + open.size(), to - from - open.size());
}

TEST(CheckReport, OpensInABrowserWithoutConsoleErrorOrRequestAndShowsItsParts)
{
    ScratchDirectory dir;
    const CheckEnd run = reportedRun(dir, CalmCard, ByFrames);
    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const PageCheck page = openedInBrowser(dir, dir / "report.html");
    EXPECT_TRUE(page.consoleLines.empty()) << page.consoleLines.front();
    EXPECT_TRUE(page.requests.empty()) << page.requests.front();
    for (const char *part : {"id=\"verdict\"", "id=\"parts\"", "id=\"plots\"", "id=\"context\"", "id=\"rerun\"",
                             "id=\"fps\"", "id=\"transfer\"", "id=\"card-intervals\"",
                             "id=\"card-interval-distribution\"", "id=\"host-latency\"",
                             "id=\"host-latency-distribution\"", "id=\"failures\""})
        EXPECT_TRUE(contains(page.dom, part)) << part;

    // The parts as a person sees them: the verdict's banner in the
    // window's pass colour, the plots' lines in both channels' colours, at
    // a desk's and a phone's width.
    for (const char *size : {"1200,2400", "390,5000"}) {
        const std::filesystem::path shot = dir / "shot.png";
        const CommandEnd taken =
            chromium(dir, dir / "report.html", {"--window-size=" + std::string(size), "--screenshot=" + shot.string()});
        ASSERT_EQ(taken.exitCode, 0) << taken.output;
        const int width = std::stoi(size);
        const auto banner = colours(shot, std::to_string(width) + "x60+0+0");
        long bannerPixels = 0;
        for (const auto &[colour, count] : banner)
            bannerPixels += count;
        EXPECT_GT(banner.count("#C8E6C9") ? banner.at("#C8E6C9") : 0, bannerPixels / 2) << size;
        const auto all = colours(shot);
        // Lines across the plots, not the legends alone (about a third as
        // many at a desk's width): channel 1's colour draws four medians
        // too, channel 2's two. How long the lines are follows the run's
        // figures, which a loaded machine flattens: three quarters of the
        // width stays well above the legends.
        EXPECT_GE(pixelsOf(all, bluish), width * 3 / 4) << size << ": channel 1's lines";
        EXPECT_GE(pixelsOf(all, orangeish), width * 3 / 8) << size << ": channel 2's lines";
    }
}

TEST(CheckReport, TheBrowserCheckSeesAConsoleErrorAndARequest)
{
    // The check above would see them: a page with both.
    ScratchDirectory dir;
    writeTextFile(dir / "bad.html",
                  "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>t</title></head><body>"
                  "<img src=\"http://127.0.0.1:9/x.png\" alt=\"\"><script>console.error('seen')</script>"
                  "</body></html>");
    const PageCheck page = openedInBrowser(dir, dir / "bad.html");
    ASSERT_EQ(page.consoleLines.size(), 1u);
    EXPECT_TRUE(contains(page.consoleLines[0], "seen"));
    ASSERT_EQ(page.requests.size(), 1u);
    EXPECT_EQ(page.requests[0], "http://127.0.0.1:9/x.png");
}

TEST(CheckReport, ValidatesAndEscapesWhatCameFromOutside)
{
    ScratchDirectory dir;
    const CheckEnd run = reportedRun(dir, CalmCard, ByFrames);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const CommandEnd validated = tidy(dir / "report.html");
    EXPECT_EQ(validated.exitCode, 0) << validated.output;
    EXPECT_EQ(validated.output, "");

    const std::string html = readTextFile(dir / "report.html");
    EXPECT_FALSE(contains(html, "<script>alert"));
    EXPECT_FALSE(contains(html, "<b>&"));
    EXPECT_TRUE(contains(html, "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;Zürich&#39;"));
    // Run it again: the exact command line, quoted for a shell.
    EXPECT_TRUE(contains(html, "--csv &#39;rows &lt;b&gt;&amp;&quot;&#39;\\&#39;&#39;.csv&#39;")) << html;
    EXPECT_TRUE(contains(html, "HUDAQ_SIM=rate1=20,rate2=8 "));
    // No script but the data block, nothing from elsewhere.
    EXPECT_EQ(html.find("<script"), html.find("<script type=\"application/json\" id=\"plot-data\">"));
    EXPECT_EQ(html.find("<script", html.find("<script") + 1), std::string::npos);
    EXPECT_EQ(occurrences(html, "http:"), occurrences(html, "xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_EQ(occurrences(html, "https:"), 0u);
    EXPECT_FALSE(contains(html, "src="));
}

std::vector<double> column(const json &run, const std::string &name)
{
    const json &columns = run["series"]["columns"];
    const size_t index = size_t(std::find(columns.begin(), columns.end(), name) - columns.begin());
    std::vector<double> values;
    for (const json &point : run["series"]["points"])
        values.push_back(point[index].get<double>());
    return values;
}

std::vector<double> ys(const json &line)
{
    std::vector<double> values;
    for (const json &point : line)
        values.push_back(point[1].get<double>());
    return values;
}

TEST(CheckReport, ItsPlotsDrawTheFiguresOfItsJson)
{
    ScratchDirectory dir;
    const CheckEnd run = reportedRun(dir, FailingCard, ByTime);
    ASSERT_TRUE(run.exited) << run.err;
    const json result = readJson(dir / "run.json");
    const std::string html = readTextFile(dir / "report.html");
    const json plots = json::parse(dataBlock(html));
    ASSERT_GE(result["series"]["points"].size(), 2u);

    EXPECT_EQ(ys(plots["fps"]["lines"]["channel 1"]), column(result, "fps1"));
    EXPECT_EQ(ys(plots["fps"]["lines"]["channel 2"]), column(result, "fps2"));
    EXPECT_EQ(ys(plots["transfer"]["lines"]["p99"]), column(result, "transfer_p99_ms"));
    EXPECT_EQ(ys(plots["host-latency"]["lines"]["max"]), column(result, "host_latency_max_ms"));
    EXPECT_EQ(plots["transfer"]["lines"]["run median"][0][1], result["frames"]["transfer"]["median_ms"]);
    EXPECT_EQ(plots["transfer"]["lines"]["run p99"][0][1], result["frames"]["transfer"]["p99_ms"]);
    EXPECT_EQ(plots["host-latency"]["lines"]["run p99"][0][1], result["timing"]["host_latency"]["p99_ms"]);
    EXPECT_EQ(plots["card-interval-distribution"]["bars"], result["distributions"]["card_intervals"]);
    EXPECT_EQ(plots["host-latency-distribution"]["bars"], result["distributions"]["host_latency"]);
    uint64_t counted = 0;
    for (const json &bar : plots["transfer-distribution"]["bars"])
        counted += bar[2].get<uint64_t>();
    EXPECT_EQ(counted, result["frames"]["transfer"]["count"].get<uint64_t>());
    // Failures: each point's failed and missed frames, the first wrong
    // frame marked.
    double failures = 0;
    for (const json &bar : plots["failures"]["bars"])
        failures += bar[2].get<double>();
    EXPECT_EQ(failures,
              result["frames"]["failed_frames"].get<double>() + result["frames"]["frames_missed"].get<double>());
    EXPECT_GT(failures, 0);
    ASSERT_EQ(plots["failures"]["marks"].size(), 1u);
    EXPECT_EQ(plots["failures"]["marks"][0][0], result["failures"]["wrong_frames"]["first_at_s"]);
    EXPECT_EQ(plots["failures"]["marks"][0][1], "first wrong_frames");
    // The SVG draws as many points as the data holds.
    const std::regex polyline("data-name=\"channel 1\" points=\"([^\"]*)\"");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, polyline));
    const std::string points = m[1];
    EXPECT_EQ(size_t(std::count(points.begin(), points.end(), ',')), result["series"]["points"].size());
    // The verdict and its parts in the window's colours.
    EXPECT_TRUE(contains(html, ".good{background:#c8e6c9;color:#1b5e20}"));
    EXPECT_TRUE(contains(html, ".failure{background:#ffcdd2;color:#b71c1c}"));
}

TEST(CheckReport, AFailedRunShowsInTheFailureColour)
{
    ScratchDirectory dir;
    const CheckEnd run = reportedRun(dir, FailingCard, ByTime);
    ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
    const std::string html = readTextFile(dir / "report.html");
    EXPECT_TRUE(contains(html, "class=\"verdict failure\" id=\"verdict\">\n<h1>FAIL</h1>"));
    EXPECT_TRUE(contains(html, "<tr class=\"failure\" data-part=\"card\">"));
}

// The figures of runs held against each other, by the regression part.
std::map<std::string, std::string> regressionOutcomes(const json &run)
{
    std::map<std::string, std::string> outcomes;
    for (const json &part : run["parts"])
        if (part["part"] == "regression")
            outcomes[part["reason"].get<std::string>()] = part["outcome"].get<std::string>();
    return outcomes;
}

// Generous for the host's own figures, which a loaded machine moves.
const std::vector<std::string> RegressionTolerances = {"--tolerance", "100%", "--tolerance", "latency_p99=1000%"};

std::vector<std::string> baselineRun(const std::string &baseline)
{
    std::vector<std::string> arguments = {"--frames", "30",       "--quiet",    "--json",  "run.json",
                                          "--junit",  "run.xml", "--baseline", baseline};
    arguments.insert(arguments.end(), RegressionTolerances.begin(), RegressionTolerances.end());
    return arguments;
}

TEST(CheckBaseline, ASlowerCardFailsRegressionNamingTheTransferTimeAndTheSameCardDoesNot)
{
    ScratchDirectory dir;
    const CheckEnd normal = runCheckProcess(dir, {"--frames", "30", "--quiet", "--json", "baseline.json"}, FullHdCard);
    ASSERT_EQ(normal.exitCode, 0) << normal.out << normal.err;
    const std::string baseline = (dir / "baseline.json").string();

    const CheckEnd same = runCheckProcess(dir, baselineRun(baseline), FullHdCard);
    ASSERT_TRUE(same.exited) << same.err;
    const auto sameOutcomes = regressionOutcomes(readJson(dir / "run.json"));
    EXPECT_EQ(sameOutcomes.size(), size_t(FigureCount));
    for (const char *card : {"regression_fps1", "regression_fps2", "regression_transfer_median",
                             "regression_transfer_p99", "regression_failed", "regression_missed"})
        EXPECT_EQ(sameOutcomes.at(card), "pass") << card << "\n" << same.out;

    const CheckEnd slow = runCheckProcess(dir, baselineRun(baseline), SlowFullHdCard);
    ASSERT_TRUE(slow.exited) << slow.err;
    EXPECT_EQ(slow.exitCode, 1) << slow.out;
    const json result = readJson(dir / "run.json");
    const auto slowOutcomes = regressionOutcomes(result);
    EXPECT_EQ(slowOutcomes.at("regression_transfer_median"), "fail") << slow.out;
    EXPECT_EQ(slowOutcomes.at("regression_transfer_p99"), "fail") << slow.out;
    EXPECT_EQ(slowOutcomes.at("regression_fps1"), "pass") << slow.out;
    EXPECT_EQ(result["verdict"], "fail");
    // Named with both values, in every output that states the verdict.
    const std::regex said("regression: FAIL, transfer time median [0-9.]+ ms, at most [0-9.]+ ms \\(baseline "
                          "[0-9.]+ ms, tolerance 100 %\\)");
    EXPECT_TRUE(std::regex_search(slow.out, said)) << slow.out;
    bool inReasons = false;
    for (const json &reason : result["reasons"])
        inReasons = inReasons || std::regex_search(reason.get<std::string>(), said);
    EXPECT_TRUE(inReasons) << result["reasons"].dump();
    // A JUnit case per figure, failed where the figure is worse.
    const std::string junit = readTextFile(dir / "run.xml");
    const std::regex failedCase("<testcase name=\"regression transfer_median\"[^>]*>\\s*<failure");
    EXPECT_TRUE(std::regex_search(junit, failedCase)) << junit;
    EXPECT_TRUE(contains(junit, "<testcase name=\"regression fps1\""));
}

TEST(CheckBaseline, ABaselineOfAnotherFrameSizeIsRefusedAtTheFirstFrame)
{
    ScratchDirectory dir;
    const CheckEnd normal =
        runCheckProcess(dir, {"--frames", "5", "--quiet", "--json", "baseline.json"}, "rate1=20,width=320,height=240");
    ASSERT_EQ(normal.exitCode, 0) << normal.out << normal.err;
    const CheckEnd other = runCheckProcess(
        dir, {"--duration", "60s", "--quiet", "--json", "run.json", "--report", "run.html", "--baseline", "baseline.json"},
        "rate1=20,width=640,height=240");
    ASSERT_TRUE(other.exited) << other.err;
    EXPECT_EQ(other.exitCode, 2) << other.out;
    EXPECT_TRUE(contains(other.err, "quorvel-check: --baseline: \"baseline.json\" is not compared: the baseline's "
                                    "frames are 320x240, this run's 640x240"))
        << other.err;
    const json result = readJson(dir / "run.json");
    EXPECT_EQ(result["run_end"]["kind"], "baseline_refused");
    EXPECT_EQ(result["exit_code"], 2);
    EXPECT_LT(result["elapsed_s"].get<double>(), 60);  // not run to its end
    EXPECT_TRUE(regressionOutcomes(result).empty());
    EXPECT_TRUE(contains(readTextFile(dir / "run.html"), "BASELINE REFUSED"));
}

TEST(CheckBaseline, ABaselineOfAnotherSchemaOrNoneIsRefusedBeforeTheCard)
{
    ScratchDirectory dir;
    writeTextFile(dir / "old.json", "{\"program\": \"quorvel-check\", \"schema_version\": 3}\n");
    for (const auto &[file, said] : std::vector<std::pair<std::string, std::string>>{
             {"old.json", "--baseline: \"old.json\" has schema version 3, this quorvel-check reads 4"},
             {"missing.json", "--baseline: cannot read \"missing.json\": No such file or directory"}}) {
        const CheckEnd end = runCheckProcess(dir, {"--frames", "5", "--json", "run.json", "--baseline", file}, CalmCard);
        EXPECT_EQ(end.exitCode, 2) << end.out;
        EXPECT_TRUE(contains(end.err, said)) << end.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "run.json"));
        EXPECT_FALSE(std::filesystem::exists(dir / "log"));  // nothing started
    }
}

CommandEnd compare(const std::vector<std::string> &arguments)
{
    std::vector<std::string> argv = {QUORVEL_CHECK_PROGRAM, "compare"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv);
}

TEST(CheckCompare, HoldsTwoRunsAgainstEachOtherAtAndBeyondATolerance)
{
    ScratchDirectory dir;
    const CheckEnd run = runCheckProcess(dir, {"--frames", "20", "--quiet", "--json", "a.json"}, CalmCard);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    json a = readJson(dir / "a.json");
    // B's transfer p99 exactly 5 % above A's, then a little more.
    const double p99 = a["frames"]["transfer"]["p99_ms"].get<double>();
    struct Step {
        double factor;
        int exitCode;
    };
    for (const Step step : {Step{1.0, 0}, Step{1.05, 0}, Step{1.0501, 1}}) {
        json b = a;
        b["frames"]["transfer"]["p99_ms"] = p99 * step.factor;
        writeTextFile(dir / "b.json", b.dump());
        const CommandEnd end = compare({(dir / "a.json").string(), (dir / "b.json").string(), "--tolerance",
                                        "5%", "--report", (dir / "both.html").string()});
        EXPECT_EQ(end.exitCode, step.exitCode) << step.factor << "\n" << end.output;
        EXPECT_EQ(contains(end.output, "Worse: transfer time p99 (ms)"), step.exitCode == 1) << end.output;
        const std::regex row("transfer time p99 \\(ms\\) +[0-9.]+ +[0-9.]+ +[0-9.]+ +5 % +(WORSE|within)");
        EXPECT_TRUE(std::regex_search(end.output, row)) << end.output;
        const CommandEnd validated = tidy(dir / "both.html");
        EXPECT_EQ(validated.exitCode, 0) << validated.output;
    }
    const std::string both = readTextFile(dir / "both.html");
    EXPECT_TRUE(contains(both, "<h1>WORSE</h1>"));
    EXPECT_TRUE(contains(both, "<tr class=\"failure\" data-figure=\"transfer_p99\">"));
    EXPECT_TRUE(contains(both, "id=\"a-fps\"") && contains(both, "id=\"b-fps\""));

    // Another frame size, or a report over one of the runs: not compared.
    json other = a;
    other["frame_size"]["width"] = 1024;
    writeTextFile(dir / "other.json", other.dump());
    const CommandEnd refused = compare({(dir / "a.json").string(), (dir / "other.json").string()});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(contains(refused.output, "the baseline's frames are 640x480, this run's 1024x480")) << refused.output;
    const CommandEnd overwriting =
        compare({(dir / "a.json").string(), (dir / "b.json").string(), "--report", (dir / "a.json").string()});
    EXPECT_EQ(overwriting.exitCode, 2);
    EXPECT_TRUE(contains(overwriting.output, "A and --report name the same file")) << overwriting.output;
    EXPECT_EQ(readJson(dir / "a.json"), a);
}

}  // namespace
