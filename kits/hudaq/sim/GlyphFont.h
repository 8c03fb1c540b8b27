// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 5 x 7 pixel font of digits, capital letters and a few signs, for the
// captions a person reads on the card's pictures.

#include <cstdint>

namespace hudaqsim {

inline constexpr int GlyphWidth = 5;
inline constexpr int GlyphHeight = 7;
inline constexpr int GlyphAdvance = GlyphWidth + 1;
inline constexpr int LineAdvance = GlyphHeight + 2;
// Background around the text, in font pixels.
inline constexpr int BoxMargin = 1;

// Draws text with its top-left corner at (x, y), each font pixel as a
// scale x scale square, on a background box BoxMargin font pixels wider all
// round; clipped to the picture. Characters without a glyph show as blanks.
void drawText(uint32_t *pixels, uint32_t width, uint32_t height, int x, int y, int scale,
              const char *text, uint32_t foreground, uint32_t background);

}  // namespace hudaqsim
