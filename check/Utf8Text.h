// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text from outside (paths, environment, a library's messages) is bytes:
// the checks and repairs each output format makes before it writes them.

#include <cstddef>
#include <string>
#include <string_view>

namespace check {

// Valid UTF-8: no overlong forms, surrogates or codes beyond U+10FFFF.
bool isUtf8(std::string_view text);
// The length of the UTF-8 sequence at text[i], 0 when none starts there.
std::size_t utf8Length(std::string_view text, std::size_t i);
// Each byte that starts no UTF-8 sequence replaced by U+FFFD.
std::string withInvalidUtf8Replaced(std::string_view text);
// Lossless: each byte that starts no UTF-8 sequence, and each "%", written
// as %HH (upper-case hex); all else as it is.
std::string percentEncodedInvalidUtf8(std::string_view text);

}  // namespace check
