// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated card's HUDAQ_SIM text: any bytes give a configuration or one
// line naming what was wrong, never both, never a crash.

#include "FuzzCheck.h"
#include "sim/SimConfig.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string error;
    const std::optional<hudaqsim::SimConfig> config = hudaqsim::parseSimConfig(text, &error);
    FUZZ_CHECK(config.has_value() == error.empty());
    FUZZ_CHECK(error.find('\n') == std::string::npos);
    return 0;
}
