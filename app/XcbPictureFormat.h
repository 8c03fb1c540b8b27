// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Format_RGB32 as the X server takes it: 32-bit words 0xffRRGGBB, of which
// a window of depth 24 uses the low three bytes.

#include <cstdint>

namespace xcbpicture {

inline constexpr uint8_t Depth = 24;
inline constexpr uint8_t BitsPerPixel = 32;
inline constexpr int BytesPerPixel = 4;
inline constexpr uint32_t RedMask = 0xFF0000, GreenMask = 0x00FF00, BlueMask = 0x0000FF;

}  // namespace xcbpicture
