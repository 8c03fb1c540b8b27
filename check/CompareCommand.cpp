// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompareCommand.h"

#include "BaselineRun.h"
#include "Tolerances.h"
#include "ExitCodes.h"
#include "OutputFile.h"
#include "ResultFiles.h"
#include "RunReportHtml.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <ostream>

namespace check {

namespace {

// Reads two run records, compares their figures and tells the outcome as a table, as lines for the
// worse figures and, on request, as an HTML page. runCompare refuses bad usage, unreadable records
// and runs that do not match before it prints any figure. The one list that compareRuns returns
// then feeds the table, the worse lines, the exit code and the page, so they cannot disagree. The
// table is printed before the page is written, so a page that fails still leaves the comparison on
// out.
std::string cell(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// Channel 0 marks a row without a channel in its name. A row named "x" of channel 1 with unit "ms"
// gives "x, channel 1 (ms)". The unit must point to a string, empty for none, because its first
// character is read.
std::string figureName(const FigureRow &row)
{
    std::string name = row.name;
    if (row.channel != 0)
        name += ", channel " + std::to_string(row.channel);
    if (*row.unit)
        name += " (" + std::string(row.unit) + ")";
    return name;
}

std::string comparisonTable(const std::vector<FigureComparison> &comparison)
{
    constexpr int NameWidth = 44;
    constexpr int NumberWidth = 12;
    char line[256];
    std::snprintf(line, sizeof line, "%-*s %*s %*s %*s %*s  %s\n", NameWidth, "figure", NumberWidth, "baseline",
                  NumberWidth, "run", NumberWidth, "worst allowed", NumberWidth, "tolerance", "outcome");
    std::string table = line;
    for (const FigureComparison &c : comparison) {
        // The strings that figureName and cell return live until this statement ends, so the
        // pointers stay valid while snprintf reads them. A tolerance is kept as a fraction: 0.05
        // is shown as "5 %".
        std::snprintf(line, sizeof line, "%-*s %*s %*s %*s %*s  %s\n", NameWidth, figureName(figureRow(c.figure)).c_str(),
                      NumberWidth, cell(c.baseline).c_str(), NumberWidth, cell(c.current).c_str(), NumberWidth,
                      cell(c.limit).c_str(), NumberWidth, (cell(c.tolerance * 100) + " %").c_str(),
                      c.worse ? "WORSE" : "within");
        table += line;
    }
    return table;
}

}  // namespace

int runCompare(int argc, const char *const *argv, std::ostream &out, std::ostream &err)
{
    std::string baselinePath;
    std::string runPath;
    std::string reportPath;
    std::vector<std::string> toleranceTexts;
    CLI::App app{"Compares two finished runs of quorvel-check by their --json files: B against the baseline A. "
                 "Exit code 0 B within the tolerances, 1 B worse, 2 bad usage or runs not compared (another "
                 "schema version, frame size or card).",
                 "quorvel-check compare"};
    app.add_option("A", baselinePath, "The baseline run's JSON")->required()->type_name("A.json");
    app.add_option("B", runPath, "The run's JSON, held against A")->required()->type_name("B.json");
    app.add_option("--tolerance", toleranceTexts,
                   "How much worse than A a figure of B may be: P% for all (default " +
                       cell(DefaultTolerance * 100) + "%), or KEY=P% for one of " + toleranceKeys() +
                       " (repeatable)")
        ->type_name("[KEY=]P%");
    app.add_option("--report", reportPath, "Write both runs side by side as one HTML page to FILE")
        ->type_name("FILE.html");
    // Starts from the defaults, so a key that no --tolerance option sets keeps its default.
    Tolerances tolerances = defaultTolerances();
    try {
        app.parse(argc, argv);
        std::string error;
        if (!parseTolerances(toleranceTexts, tolerances, error))
            throw CLI::ValidationError("--tolerance", error);
        // An empty path means "no report" further down, so an empty value given by hand is refused
        // here instead of being silently ignored.
        if (reportPath.empty() && app.count("--report") != 0)
            throw CLI::ValidationError("--report", "must not be empty");
    } catch (const CLI::ParseError &error) {
        // The errors thrown above for --tolerance and --report arrive here too. CLI11 prints the
        // help or the error and returns 0 for help alone; its other codes are folded into
        // ExitUsage, so that none can be mistaken for a verdict.
        const int code = app.exit(error, out, err);
        return code == 0 ? ExitPass : ExitUsage;
    }

    // Takes the reason from whichever step fails: reading a run or writing the report. Below, each
    // run is checked against the report but not against the other run, so this check does not stop
    // a run from being compared with itself.
    std::string problem;
    // The report may replace neither run.
    for (const ResultFile &input : {ResultFile{"A", baselinePath}, ResultFile{"B", runPath}})
        if (const auto refused = checkResultFiles({input, {"--report", reportPath}})) {
            err << "quorvel-check compare: " << *refused << "\n";
            return ExitUsage;
        }
    std::string baselineJson, runJson;
    const auto baseline = readRunRecord(baselinePath, problem, &baselineJson);
    // B is read only if A could be, so problem still holds the reason for A, and the one test of
    // run covers both files. The JSON texts are kept for the report.
    const auto run = baseline ? readRunRecord(runPath, problem, &runJson) : std::nullopt;
    if (!run) {
        err << "quorvel-check compare: " << problem << "\n";
        return ExitUsage;
    }
    if (const auto why = incomparable(baseline->identity, run->identity)) {
        err << "quorvel-check compare: \"" << runPath << "\" is not compared with \"" << baselinePath
            << "\": " << *why << "\n";
        return ExitUsage;
    }
    const std::vector<FigureComparison> comparison =
        compareRuns(runFigures(baseline->inputs), runFigures(run->inputs), tolerances);
    out << comparisonTable(comparison);
    bool worse = false;
    for (const FigureComparison &c : comparison)
        if (c.worse) {
            worse = true;
            out << "Worse: " << figureName(figureRow(c.figure)) << " " << cell(c.current) << " against "
                << cell(c.baseline) << " in the baseline (worst allowed " << cell(c.limit) << ").\n";
        }
    out << "quorvel-check compare: " << (worse ? "B is worse than A." : "B is within the tolerances of A.") << "\n";

    if (!reportPath.empty()) {
        OutputFile report;
        bool written = report.open(reportPath, false, problem);
        if (written) {
            // A failed write is kept and told by the commit.
            report.write(comparisonReportHtml({baselinePath, baselineJson}, {runPath, runJson}, comparison));
            written = report.commit(problem);
        }
        // A report that cannot be written outranks the comparison: the exit code is 2 even when B
        // is worse, so a script must not take 2 to mean that no table was printed.
        if (!written) {
            err << "quorvel-check compare: --report: " << problem << "\n";
            return ExitUsage;
        }
    }
    return worse ? ExitFail : ExitPass;
}

}  // namespace check
