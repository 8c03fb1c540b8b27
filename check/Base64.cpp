// SPDX-License-Identifier: GPL-3.0-or-later
#include "Base64.h"

#include <algorithm>
#include <cstdint>

namespace check {

namespace {

constexpr char Standard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char UrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encoded(std::string_view bytes, const char *alphabet)
{
    std::string out;
    // Three bytes become four characters and a partial group still takes four, so 4 bytes reserve
    // (4 + 2) / 3 * 4 = 8, the exact final length.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = 0;
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // Bytes past the end count as zero bits. The cast keeps a byte above 0x7F from
        // sign-extending over the rest of the group.
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes give n + 1 characters, then padding: "M" (0x4D) makes group 0x4D0000, indices 19
        // and 16, hence "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

}  // namespace

std::string base64(std::string_view bytes) { return encoded(bytes, Standard); }

std::string base64Url(std::string_view bytes) { return encoded(bytes, UrlSafe); }

}  // namespace check
