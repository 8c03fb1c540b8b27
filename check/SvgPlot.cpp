// SPDX-License-Identifier: GPL-3.0-or-later
#include "SvgPlot.h"

#include "HtmlText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace check {

namespace {

// Turns a Plot into the text of one SVG element. extent finds the data's ranges, axisTicks or
// logTicks choose the grid values, and two Scale objects map data to pixels inside the margins.
// svgPlot then appends elements in painting order: grid first, then bars, lines, marks and the
// legend, so later ones lie on top. Text taken from the plot passes through htmlText before it
// enters the markup.
constexpr double Width = 640;
constexpr double Height = 220;
constexpr double Left = 56;
constexpr double Right = 12;
constexpr double Top = 24;
constexpr double Bottom = 40;
// A target, not a promise: axisTicks rounds the step up, so an axis often gets fewer steps.
constexpr int TickCount = 5;
// The left end of a log axis: shorter durations are drawn there (a host
// latency is counted from the quickest wake-up, so it starts at 0).
constexpr double LogAxisLowest = 1e-3;
// The legend's spacing, for its 11-pixel text.
constexpr double LegendCharWidth = 6.5;
constexpr double LegendGap = 14;

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Two decimals are enough for a point on a 640-wide picture.
std::string coordinate(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Maps low..high linearly, or by logarithm, onto from..to. The pixel range may run backwards: y
// goes from 180 up to 24, because SVG's y grows downwards. With a log axis of 0.01 to 100 on
// pixels 56 to 628, the value 1 lies two of four decades along, at 342. low and high must differ,
// and both must be above 0 when log is set; extent sees to that for x.
struct Scale {
    double low = 0;
    double high = 1;
    double from = 0;  // pixels
    double to = 1;
    bool log = false;

    double operator()(double v) const
    {
        // Zero has no logarithm, so on a log axis values below low are drawn at the left end.
        // Linear values are not clamped.
        const double a = log ? std::log10(std::max(v, low)) : v;
        const double lo = log ? std::log10(low) : low;
        const double hi = log ? std::log10(high) : high;
        return from + (a - lo) / (hi - lo) * (to - from);
    }
};

void extent(const Plot &plot, double &xLow, double &xHigh, double &yHigh)
{
    xLow = plot.logX ? INFINITY : 0;
    // xMax is a lower bound for the right end, not a limit: data beyond it widens the axis.
    xHigh = plot.xMax;
    yHigh = 0;
    const auto takeX = [&](double x) {
        // Zero and negative values cannot set the left end of a log axis, and a linear axis keeps
        // 0 there.
        if (plot.logX && x > 0)
            xLow = std::min(xLow, x);
        xHigh = std::max(xHigh, x);
    };
    for (const PlotLine &line : plot.lines)
        for (const PlotPoint &p : line.points) {
            // A level line spans the whole plot whatever its x, so only its y counts.
            if (!line.level)
                takeX(p.x);
            yHigh = std::max(yHigh, p.y);
        }
    for (const PlotBar &bar : plot.bars) {
        takeX(bar.from);
        takeX(bar.to);
        yHigh = std::max(yHigh, bar.height);
    }
    for (const PlotMark &mark : plot.marks)
        takeX(mark.x);
    if (plot.logX) {
        // Still infinite when no x was above 0; the axis then starts at 1.
        if (!std::isfinite(xLow))
            xLow = 1;
        xLow = std::max(xLow, LogAxisLowest);
        // Both ends widen to whole powers of ten, which logTicks relies on: data from 0.03 to 42
        // gives 0.01 to 100. The factor of 10 keeps at least one decade between the ends, so Scale
        // does not divide by zero.
        xLow = std::pow(10, std::floor(std::log10(xLow)));
        xHigh = std::pow(10, std::ceil(std::log10(std::max(xHigh, xLow * 10))));
    } else if (xHigh <= xLow) {
        xHigh = xLow + 1;
    }
    if (yHigh <= 0)
        yHigh = 1;
}

std::vector<double> logTicks(double low, double high)
{
    std::vector<double> ticks;
    // The slack keeps the last decade when repeated multiplication lands slightly above high.
    for (double decade = low; decade <= high * 1.0001; decade *= 10)
        ticks.push_back(decade);
    return ticks;
}

}  // namespace

std::vector<double> axisTicks(double low, double high, int count)
{
    std::vector<double> ticks;
    // Written as a negation so that a NaN bound also ends here, with a single tick.
    if (!(high > low) || count < 1)
        return {low};
    // For 0 to 63 and a count of 5, raw is 12.6 and power 10. A step of 10 is too small, so 20 is
    // taken, giving 0, 20, 40 and 60.
    const double raw = (high - low) / count;
    const double power = std::pow(10, std::floor(std::log10(raw)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= raw)
            break;
    }
    // Adding steps gathers rounding error: the slack keeps a tick that belongs on high, and a
    // value that should be zero is set to 0, so its label is not a tiny number.
    for (double t = std::ceil(low / step) * step; t <= high + step * 1e-9; t += step)
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0 : t);
    return ticks;
}

std::string svgPlot(const Plot &plot)
{
    double xLow = 0, xHigh = 0, yHigh = 0;
    extent(plot, xLow, xHigh, yHigh);
    const std::vector<double> yTicks = axisTicks(0, yHigh * 1.05, TickCount);
    // The last tick can lie below the data: a yHigh of 50 gives ticks up to 40, and the axis must
    // still reach 50. back() is valid because ticks from 0 include at least 0 itself.
    const double yTop = std::max(yTicks.back(), yHigh);
    const Scale x{xLow, xHigh, Left, Width - Right, plot.logX};
    const Scale y{0, yTop, Height - Bottom, Top, false};

    std::string s = "<svg id=\"" + htmlText(plot.id) + "\" class=\"plot\" viewBox=\"0 0 " + number(Width) + " " +
                    number(Height) + "\" role=\"img\" aria-label=\"" + htmlText(plot.title) +
                    "\" xmlns=\"http://www.w3.org/2000/svg\">";
    s += "<title>" + htmlText(plot.title) + "</title>";
    const bool empty = plot.bars.empty() && std::all_of(plot.lines.begin(), plot.lines.end(),
                                                        [](const PlotLine &l) { return l.points.empty(); });
    // Marks alone are enough to draw the axes; without them the message replaces the whole
    // picture.
    if (empty && plot.marks.empty()) {
        s += "<text class=\"plot-empty\" x=\"" + number(Width / 2) + "\" y=\"" + number(Height / 2) +
             "\" text-anchor=\"middle\">" + htmlText(plot.emptyText) + "</text></svg>";
        return s;
    }
    // Grid and axes.
    for (const double t : yTicks) {
        const std::string py = coordinate(y(t));
        s += "<line class=\"grid\" x1=\"" + number(Left) + "\" x2=\"" + number(Width - Right) + "\" y1=\"" + py +
             "\" y2=\"" + py + "\"/>";
        s += "<text class=\"tick\" x=\"" + number(Left - 4) + "\" y=\"" + py +
             "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + number(t) + "</text>";
    }
    const std::vector<double> xTicks = plot.logX ? logTicks(xLow, xHigh) : axisTicks(xLow, xHigh, TickCount);
    for (const double t : xTicks) {
        const std::string px = coordinate(x(t));
        s += "<line class=\"grid\" x1=\"" + px + "\" x2=\"" + px + "\" y1=\"" + number(Top) + "\" y2=\"" +
             number(Height - Bottom) + "\"/>";
        s += "<text class=\"tick\" x=\"" + px + "\" y=\"" + number(Height - Bottom + 14) +
             "\" text-anchor=\"middle\">" + number(t) + "</text>";
    }
    s += "<text class=\"axis-label\" x=\"" + number((Left + Width - Right) / 2) + "\" y=\"" + number(Height - 6) +
         "\" text-anchor=\"middle\">" + htmlText(plot.xLabel) + "</text>";
    s += "<text class=\"axis-label\" transform=\"translate(12 " + number((Top + Height - Bottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + htmlText(plot.yLabel) + "</text>";

    if (!plot.bars.empty()) {
        s += "<g class=\"" + htmlText(plot.barClass) + "\">";
        for (const PlotBar &bar : plot.bars) {
            const double x0 = x(bar.from), x1 = x(bar.to);
            // The rectangle starts at the bar's top and reaches down to y(0). The minimum width
            // keeps a bar visible when its ends fall on nearly the same pixel.
            s += "<rect x=\"" + coordinate(x0) + "\" y=\"" + coordinate(y(bar.height)) + "\" width=\"" +
                 coordinate(std::max(x1 - x0, 0.5)) + "\" height=\"" + coordinate(y(0) - y(bar.height)) +
                 "\"><title>" + number(bar.from) + "-" + number(bar.to) + ": " + number(bar.height) +
                 "</title></rect>";
        }
        s += "</g>";
    }
    for (const PlotLine &line : plot.lines) {
        if (line.points.empty())
            continue;
        if (line.level) {
            const std::string py = coordinate(y(line.points.front().y));
            s += "<line class=\"level " + htmlText(line.cssClass) + "\" x1=\"" + number(Left) + "\" x2=\"" +
                 number(Width - Right) + "\" y1=\"" + py + "\" y2=\"" + py + "\"><title>" + htmlText(line.name) +
                 ": " + number(line.points.front().y) + "</title></line>";
            continue;
        }
        s += "<polyline class=\"series " + htmlText(line.cssClass) + "\" data-name=\"" + htmlText(line.name) +
             "\" points=\"";
        for (const PlotPoint &p : line.points)
            s += coordinate(x(p.x)) + "," + coordinate(y(p.y)) + " ";
        // Each point leaves a trailing space, and the last one becomes the quote that closes the
        // attribute. This needs at least one point, which the check at the top of the loop
        // ensures.
        s.back() = '"';
        s += "><title>" + htmlText(line.name) + "</title></polyline>";
    }
    for (const PlotMark &mark : plot.marks) {
        const std::string px = coordinate(x(mark.x));
        s += "<g class=\"mark\"><line x1=\"" + px + "\" x2=\"" + px + "\" y1=\"" + number(Top) + "\" y2=\"" +
             number(Height - Bottom) + "\"/><text x=\"" + px + "\" y=\"" + number(Top + 10) + "\">" +
             htmlText(mark.label) + "</text><title>" + htmlText(mark.label) + " at " + number(mark.x) +
             "</title></g>";
    }
    // The legend, in the lines' colours.
    double legendX = Left;
    for (const PlotLine &line : plot.lines) {
        s += "<text class=\"legend " + htmlText(line.cssClass) + "\" x=\"" + coordinate(legendX) +
             "\" y=\"14\">" + htmlText(line.name) + "</text>";
        // Text is not measured, so the advance is estimated: a name of four bytes moves the next
        // entry by 4 * 6.5 + 14 = 40 pixels. Lines without points are listed too.
        legendX += LegendCharWidth * double(line.name.size()) + LegendGap;
    }
    s += "</svg>";
    return s;
}

}  // namespace check
