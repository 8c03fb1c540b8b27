// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture's scales: fixed steps of doubling from 1/8 to 16 times, and the
// scale at which a picture fits an area. Powers of two keep every pixel the
// same whole number of screen pixels from 2 times on.

#include <QSize>

namespace zoom {

inline constexpr double SmallestStep = 0.125;
inline constexpr double LargestStep = 16.0;
// From this scale on, pixels are drawn as sharp squares, not smoothed.
inline constexpr double SharpFrom = 2.0;

// The next step above scale, or scale itself at the largest step.
double stepIn(double scale);
// The next step below scale, or scale itself at the smallest step.
double stepOut(double scale);
// The largest scale at which picture fits into area whole, its aspect kept,
// never above the largest step; 1 for an empty picture or area.
double fitScale(QSize picture, QSize area);
bool sharp(double scale);

}  // namespace zoom
