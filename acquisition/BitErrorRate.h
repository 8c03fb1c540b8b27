// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bit error rate of a payload checked bit for bit, as link validation
// tools state it: the errors counted over the bits seen, and the upper bound
// of the rate at a confidence level (for no error in n bits, about
// 3.0 / n at 95 %: "BER <= 1e-12 at 95 %" needs about 3e12 bits).

#include <cstdint>
#include <string>

// The confidence the program states its bounds at.
inline constexpr double PayloadConfidence = 0.95;

struct BitErrors {
    uint64_t bits = 0;
    uint64_t errors = 0;
    double rate() const { return bits ? double(errors) / double(bits) : 0; }
};

// The rate's upper bound at confidence (0 < confidence < 1): the Poisson
// mean whose chance of giving at most `errors` is 1 - confidence, over the
// bits. Infinite for no bits.
double berUpperBound(const BitErrors &counted, double confidence);

// "0 bit errors in 294.9 Mbit: BER <= 1.0e-8 at 95 %".
std::string berText(const BitErrors &counted, double confidence);
