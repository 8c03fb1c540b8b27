// SPDX-License-Identifier: GPL-3.0-or-later
#include "HtmlText.h"

#include "Utf8Text.h"

namespace check {

// Repairs the UTF-8 first, then escapes byte by byte. That leaves longer characters whole, since
// their bytes are all 0x80 or above. Text must pass through once only: a second pass would escape
// the ampersands of the first.
std::string htmlText(std::string_view text)
{
    const std::string valid = withInvalidUtf8Replaced(text);
    std::string out;
    out.reserve(valid.size());
    for (const char c : valid) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default: {
            // Where char is signed, a byte such as 0xC3 would be negative and be dropped as a
            // control character.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte >= 0x20 && byte != 0x7F) || c == '\t' || c == '\n')
                out += c;
        }
        }
    }
    return out;
}

}  // namespace check
