// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text from outside (paths, host names, labels, the card's settings) as it
// may stand in HTML or SVG, in an element or a quoted attribute: &, <, >,
// " and ' escaped, control characters but tab and line feed dropped, and
// bytes that are not UTF-8 replaced by U+FFFD.

#include <string>
#include <string_view>

namespace check {

std::string htmlText(std::string_view text);

}  // namespace check
