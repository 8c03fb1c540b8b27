// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plots as inline SVG for the run report: lines over the run's time, bars
// of a distribution over log-spaced milliseconds, marks on the time line.
// Drawn here, so that the page needs no script; the picture scales to the
// width it is given (a phone's too).

#include <string>
#include <vector>

namespace check {

struct PlotPoint {
    double x = 0;
    double y = 0;
};

struct PlotLine {
    std::string name;
    std::string cssClass;  // its colour, from the page's style sheet
    std::vector<PlotPoint> points;
    bool level = false;  // a horizontal line at points[0].y across the plot
};

struct PlotBar {
    double from = 0;  // x
    double to = 0;
    double height = 0;
};

struct PlotMark {
    double x = 0;
    std::string label;
};

struct Plot {
    std::string id;     // the SVG's id
    std::string title;  // also its accessible name
    std::string xLabel;
    std::string yLabel;
    bool logX = false;  // x over powers of ten (milliseconds of a distribution)
    double xMax = 0;    // 0: from the data
    std::vector<PlotLine> lines;
    std::vector<PlotBar> bars;
    std::string barClass;
    std::vector<PlotMark> marks;
    std::string emptyText = "no data";  // shown when there is nothing to draw
};

// The plot as an <svg> element; a plot without data says so.
std::string svgPlot(const Plot &plot);

// Round steps of 1, 2 or 5 times a power of ten between low and high,
// about count of them.
std::vector<double> axisTicks(double low, double high, int count);

}  // namespace check
