// SPDX-License-Identifier: GPL-3.0-or-later
// A recording's rows and manifest values as another machine may have left
// them: any line either is refused or is a row whose text parses back to
// the same row, and any value comes back from its manifest form unchanged.
//
// Input: the line (or value) itself.

#include "FuzzCheck.h"
#include "kits/recording/Recording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    FUZZ_CHECK(recording::unescapeValue(recording::escapeValue(input)) == input);
    FUZZ_CHECK(recording::escapeValue(input).find('\n') == std::string::npos);

    const auto row = recording::parseRow(input);
    if (!row)
        return 0;
    std::string text = recording::rowText(*row);
    FUZZ_CHECK(!text.empty() && text.back() == '\n');
    text.pop_back();
    const auto again = recording::parseRow(text);
    FUZZ_CHECK(again && recording::rowText(*again) == recording::rowText(*row));
    return 0;
}
