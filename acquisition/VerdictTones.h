// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours a verdict is shown in, as 0xRRGGBB: the statistics window's
// table and the check's HTML report alike.

#include <cstdint>

struct ToneColours {
    uint32_t background;
    uint32_t text;
};

inline constexpr ToneColours GoodColours{0xc8e6c9, 0x1b5e20};
inline constexpr ToneColours CautionColours{0xffe0b2, 0x8a4b00};
inline constexpr ToneColours FailureColours{0xffcdd2, 0xb71c1c};
