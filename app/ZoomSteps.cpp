// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZoomSteps.h"

#include <algorithm>

namespace zoom {

namespace {

// A scale taken from a fitted window may lie a rounding error off a step.
constexpr double SameScale = 1e-9;

}  // namespace

double stepIn(double scale)
{
    for (double step = SmallestStep; step <= LargestStep; step *= 2)
        if (step > scale + SameScale)
            return step;
    return std::max(scale, LargestStep);
}

double stepOut(double scale)
{
    for (double step = LargestStep; step >= SmallestStep; step /= 2)
        if (step < scale - SameScale)
            return step;
    return std::min(scale, SmallestStep);
}

double fitScale(QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty())
        return 1.0;
    const double scale = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    return std::min(scale, LargestStep);
}

bool sharp(double scale)
{
    return scale >= SharpFrom - SameScale;
}

}  // namespace zoom
