// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PRBS-31 payload (x^31 + x^28 + 1, as link test equipment uses it) of
// the simulated card's prbs pattern: written by the card, checked bit for
// bit by the program. Bit n of the stream is s[n] = s[n-28] ^ s[n-31]; each
// 32-bit word carries the next 32 bits, the earliest in bit 0. The seed's
// bits 0..30 are the 31 bits before the stream's first: s[-31] .. s[-1].

#include <cstddef>
#include <cstdint>

namespace stamp {

inline constexpr uint32_t PrbsSeedMask = 0x7FFFFFFF;

// A seed the generator can run from (never all zero) for any value.
constexpr uint32_t prbsSeed(uint32_t value)
{
    const uint32_t seed = (value * 0x9E3779B1u ^ value >> 15) & PrbsSeedMask;
    return seed != 0 ? seed : 1;
}

class Prbs31 {
public:
    explicit Prbs31(uint32_t seed) : previous_((seed & PrbsSeedMask) << 1) {}
    // The stream's next 32 bits.
    uint32_t next()
    {
        const uint32_t p = previous_;
        // Bits 0..27 depend on the previous word alone; 28..31 also on
        // the word's own first bits.
        uint32_t w = ((p >> 4) ^ (p >> 1)) & 0x0FFFFFFF;
        w |= (((w >> 0) ^ (p >> 29)) & 1) << 28;
        w |= (((w >> 1) ^ (p >> 30)) & 1) << 29;
        w |= (((w >> 2) ^ (p >> 31)) & 1) << 30;
        w |= (((w >> 3) ^ (w >> 0)) & 1) << 31;
        previous_ = w;
        return w;
    }

private:
    uint32_t previous_;
};

// Fills count words with the stream of seed.
void fillPrbs(uint32_t *words, size_t count, uint32_t seed);

// The bits of count words that differ from the stream of seed.
uint64_t prbsBitErrors(const uint32_t *words, size_t count, uint32_t seed);

}  // namespace stamp
