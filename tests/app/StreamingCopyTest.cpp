// SPDX-License-Identifier: GPL-3.0-or-later
// The copy past the cache: every byte arrives wherever the target starts and
// whatever the length, and not one byte beside the target is touched.

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <tuple>
#include <vector>

#include "StreamingCopy.h"

namespace {

constexpr unsigned char Guard = 0xEE;
constexpr size_t Margin = 64;

// Target offsets from a 64-byte boundary (the head before the first
// aligned store), and lengths about the block of 64 bytes.
class StreamingCopy : public ::testing::TestWithParam<std::tuple<size_t, size_t, size_t>> {};

TEST_P(StreamingCopy, CopiesEveryByteAndNothingBeside)
{
    const auto [targetOffset, sourceOffset, bytes] = GetParam();
    std::vector<unsigned char> source(bytes + Margin);
    std::iota(source.begin(), source.end(), static_cast<unsigned char>(1));
    alignas(64) static unsigned char target[2 * Margin + 8192];
    std::fill(std::begin(target), std::end(target), Guard);
    unsigned char *to = target + Margin + targetOffset;
    copyPastTheCache(to, source.data() + sourceOffset, bytes);
    for (size_t i = 0; i < bytes; ++i)
        ASSERT_EQ(to[i], source[sourceOffset + i]) << "byte " << i;
    for (const unsigned char *p = target; p < to; ++p)
        ASSERT_EQ(*p, Guard) << "before the target at " << (to - p);
    for (const unsigned char *p = to + bytes; p < std::end(target); ++p)
        ASSERT_EQ(*p, Guard) << "past the target at " << (p - to - bytes);
}

INSTANTIATE_TEST_SUITE_P(TargetsAndLengths, StreamingCopy,
                         ::testing::Combine(::testing::Values(0, 1, 15, 16, 17, 48, 63),
                                            ::testing::Values(0, 3),
                                            ::testing::Values(0, 1, 15, 16, 63, 64, 65, 127, 128, 1000, 7680 + 13)));

}  // namespace
