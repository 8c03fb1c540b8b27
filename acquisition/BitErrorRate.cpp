// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitErrorRate.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// P(X <= k) for X Poisson with mean lambda (k small enough not to underflow).
double poissonAtMost(uint64_t k, double lambda)
{
    double term = std::exp(-lambda);
    double sum = term;
    for (uint64_t i = 1; i <= k; ++i) {
        term *= lambda / double(i);
        sum += term;
    }
    return sum;
}

// z with P(Z > z) = alpha for a standard normal Z.
double normalQuantile(double alpha)
{
    double low = 0, high = 40;
    for (int i = 0; i < 100; ++i) {
        const double mid = (low + high) / 2;
        (0.5 * std::erfc(mid / std::sqrt(2.0)) > alpha ? low : high) = mid;
    }
    return high;
}

}  // namespace

double berUpperBound(const BitErrors &counted, double confidence)
{
    if (counted.bits == 0)
        return std::numeric_limits<double>::infinity();
    const double alpha = 1 - confidence;
    const double k = double(counted.errors);
    double lambda = 0;
    if (counted.errors == 0) {
        lambda = -std::log(alpha);
    } else if (counted.errors > 10000) {
        // Many errors: the normal approximation is within a fraction of a
        // per cent, and the sum above would underflow.
        lambda = k + 1 + normalQuantile(alpha) * std::sqrt(k + 1);
    } else {
        double low = k, high = k + 20 * std::sqrt(k + 1) + 20;
        for (int i = 0; i < 100; ++i) {
            const double mid = (low + high) / 2;
            (poissonAtMost(counted.errors, mid) > alpha ? low : high) = mid;
        }
        lambda = high;
    }
    return lambda / double(counted.bits);
}

std::string berText(const BitErrors &counted, double confidence)
{
    char text[160];
    const double mbit = double(counted.bits) / 1e6;
    const double bound = berUpperBound(counted, confidence);
    if (counted.errors == 0)
        std::snprintf(text, sizeof text, "0 bit errors in %.1f Mbit: BER <= %.1e at %g %%", mbit, bound,
                      confidence * 100);
    else
        std::snprintf(text, sizeof text, "%llu bit errors in %.1f Mbit: BER %.2e, at most %.2e at %g %%",
                      static_cast<unsigned long long>(counted.errors), mbit, counted.rate(), bound, confidence * 100);
    return text;
}
