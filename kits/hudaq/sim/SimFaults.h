// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's faults by name: the one table that the configuration and the
// control interface share. The bits are HUDAQ_SIM_FAULT_* of the control API.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hudaqsim {

// Parses names joined by '+'; on failure says what was wrong in *error.
std::optional<uint32_t> parseFaults(std::string_view text, std::string *error);

// Every fault bit, for validating a mask given through the control API.
uint32_t allFaults();

}  // namespace hudaqsim
