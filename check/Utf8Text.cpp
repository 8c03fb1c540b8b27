// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8Text.h"

#include <algorithm>
#include <cstdint>

namespace check {

namespace {

// Checks bytes for valid UTF-8 and rewrites those that are not. Both rewriting functions walk the
// text with utf8Length, which relies on isUtf8: a valid sequence is taken whole, and a failure
// consumes a single byte, so the walk always advances and resumes at the next byte.
constexpr char Replacement[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr char HexDigits[] = "0123456789ABCDEF";

}  // namespace

bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            // A continuation byte with no lead before it, or 0xF8 and above.
            return false;
        }
        // Checked before the loop below reads the continuation bytes, so a sequence cut off by the
        // end is refused.
        if (i + std::size_t(length) > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and codes beyond Unicode are not UTF-8.
        constexpr uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Smallest is indexed by length. E2 82 AC gives 0x20AC, above 0x800, and passes; C0 80
        // gives 0, below 0x80, and is overlong.
        if (code < Smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += std::size_t(length);
    }
    return true;
}

std::size_t utf8Length(std::string_view text, std::size_t i)
{
    // A sequence is not valid until its last byte is there, so the shortest valid prefix is
    // exactly one character. At or past the end the loop does not run and the result is 0.
    for (std::size_t length = 1; length <= 4 && i + length <= text.size(); ++length)
        if (isUtf8(text.substr(i, length)))
            return length;
    return 0;
}

std::string withInvalidUtf8Replaced(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8Length(text, i);
        out += length != 0 ? text.substr(i, length) : std::string_view(Replacement);
        // The bytes E2 82 41 become two replacements and then "A": the broken sequence does not
        // swallow the letter.
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}

std::string percentEncodedInvalidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8Length(text, i);
        // "%" is encoded as well, so that decoding is unambiguous: the byte FF becomes "%FF",
        // while the literal text "%FF" becomes "%25FF".
        if (length != 0 && text[i] != '%') {
            out += text.substr(i, length);
            i += length;
            continue;
        }
        // Unsigned, since a negative char would give an index outside HexDigits.
        const auto byte = static_cast<unsigned char>(text[i]);
        out += '%';
        out += HexDigits[byte >> 4];
        out += HexDigits[byte & 0xF];
        ++i;
    }
    return out;
}

}  // namespace check
