// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated card's one way to complain: one line on standard error.

#include <string>
#include <string_view>

namespace hudaqsim {

void reportError(std::string_view text);

// Text from the outside, in double quotes for an error line: control bytes,
// quotes and backslashes written as escapes, so that the line stays one line.
std::string quoted(std::string_view text);

}  // namespace hudaqsim
