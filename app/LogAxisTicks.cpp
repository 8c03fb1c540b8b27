// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogAxisTicks.h"

#include <cmath>
#include <initializer_list>
#include <span>

namespace {

// Up to this many decades every mantissa 1 to 9 is numbered, up to the
// second 1, 2 and 5: about ten numbers at most across a chart.
constexpr double AllMantissasDecades = 1.0;
constexpr double RoundMantissasDecades = 2.5;
// A tick this close to an end (relative) still counts as inside.
constexpr double EdgeTolerance = 1e-9;
// Evenly spaced ticks wanted when the range lies between two log ticks.
constexpr double EvenTicksWanted = 4;
constexpr double AllMantissas[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr double RoundMantissas[] = {1, 2, 5};
constexpr double PowersOnly[] = {1};

QList<double> evenTicks(double lower, double upper)
{
    // The round step (1, 2 or 5 times a power of ten) nearest to giving
    // the ticks wanted.
    const double rough = (upper - lower) / EvenTicksWanted;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double m : {2.0, 5.0, 10.0})
        if (std::abs(m * power - rough) < std::abs(step - rough))
            step = m * power;
    QList<double> ticks;
    for (double i = std::ceil(lower / step - EdgeTolerance); i * step <= upper * (1 + EdgeTolerance); ++i)
        ticks.append(i * step);
    return ticks;
}

}  // namespace

QList<double> logAxisTicks(double lower, double upper)
{
    if (!(lower > 0) || !(upper > lower))
        return {};
    const double decades = std::log10(upper / lower);
    std::span<const double> mantissas = PowersOnly;
    if (decades <= AllMantissasDecades)
        mantissas = AllMantissas;
    else if (decades <= RoundMantissasDecades)
        mantissas = RoundMantissas;
    QList<double> ticks;
    const int last = int(std::ceil(std::log10(upper)));
    for (int exponent = int(std::floor(std::log10(lower))); exponent <= last; ++exponent) {
        for (double m : mantissas) {
            const double tick = m * std::pow(10.0, exponent);
            if (tick >= lower * (1 - EdgeTolerance) && tick <= upper * (1 + EdgeTolerance))
                ticks.append(tick);
        }
    }
    return ticks.size() >= 2 ? ticks : evenTicks(lower, upper);
}
