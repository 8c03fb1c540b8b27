#pragma once
// The simulated card's one way to complain: one line on standard error.

#include <string_view>

namespace hudaqsim {

void reportError(std::string_view text);

}  // namespace hudaqsim
