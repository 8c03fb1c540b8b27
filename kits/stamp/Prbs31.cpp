// SPDX-License-Identifier: GPL-3.0-or-later
#include "Prbs31.h"

#include <bit>

namespace stamp {

// Writes or checks a payload, each call restarting the stream from seed.
void fillPrbs(uint32_t *words, size_t count, uint32_t seed)
{
    Prbs31 prbs(seed);
    for (size_t i = 0; i < count; ++i)
        words[i] = prbs.next();
}

uint64_t prbsBitErrors(const uint32_t *words, size_t count, uint32_t seed)
{
    Prbs31 prbs(seed);
    uint64_t errors = 0;
    // The generator runs on its own output, so one flipped bit counts as one error.
    for (size_t i = 0; i < count; ++i)
        errors += uint64_t(std::popcount(words[i] ^ prbs.next()));
    return errors;
}

}  // namespace stamp
