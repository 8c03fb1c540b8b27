// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kits/imaging/KitString.h"

namespace {

// Checks that formatString() returns the complete text for unsigned numbers up to the largest
// 32-bit value and for strings of very different lengths.
TEST(KitString, FormatsUnsignedFileNumbers)
{
    EXPECT_EQ(formatString("Frame%u.bmp", 0u), "Frame0.bmp");
    EXPECT_EQ(formatString("Frame%u.bmp", 1000u), "Frame1000.bmp");
    EXPECT_EQ(formatString("Frame%u.bmp", UINT32_MAX), "Frame4294967295.bmp");
}

class KitStringLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(KitStringLength, KeepsEveryCharacter)
{
    // Lengths on both sides of what fits a first attempt.
    const std::string text(GetParam(), 'x');
    // The brackets add two characters, so lengths 253, 254 and 255 give results of 255, 256 and
    // 257.
    EXPECT_EQ(formatString("<%s>", text.c_str()), "<" + text + ">");
}

INSTANTIATE_TEST_SUITE_P(ShortAndLong, KitStringLength, ::testing::Values(0, 253, 254, 255, 5000));

} // namespace
