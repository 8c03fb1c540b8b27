// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run report: one self-contained HTML page to attach to a ticket,
// rendered from a run's JSON document (so that it says exactly what the
// JSON says): the verdict and its parts in the statistics window's
// colours, the context, plots of the run over time and of its
// distributions as inline SVG, where failures happened, and the command
// line to run it again, and, for a run with --record, thumbnails of the
// recording's first failed frames (inline data: images). No script,
// nothing fetched (its content security policy allows nothing from
// outside); a print style sheet; readable at a phone's width. A data block (JSON, id "plot-data") holds what each plot
// draws.

#include "FailedFrameThumbnails.h"
#include "RunComparison.h"

#include <optional>

#include <string>
#include <vector>

namespace check {

// runJson: a document of jsonText, at JsonSchemaVersion; recording: with
// --record, what the recording shows.
std::string runReportHtml(const std::string &runJson,
                          const std::optional<RecordingThumbnails> &recording = std::nullopt);

struct ComparedRun {
    std::string name;  // its file
    std::string json;
};

// Two runs side by side, the comparison of their figures first.
std::string comparisonReportHtml(const ComparedRun &baseline, const ComparedRun &run,
                                 const std::vector<FigureComparison> &comparison);

// The words as a POSIX shell reads them back: single quotes where needed.
std::string shellQuoted(const std::vector<std::string> &words);

}  // namespace check
