// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in normal context and, inside a crash report, in the crashed
// process's context.

#include "FileNameVersion.h"

#include <string_view>

namespace {

constexpr std::string_view SharedObjectMark = ".so.";
constexpr int VersionParts = 4;
constexpr uint64_t PartLimit = 0x10000;
constexpr int PartBits = 16;

}  // namespace

uint64_t fileVersionFromName(const char *path)
{
    if (!path)
        return 0;
    std::string_view name(path);
    // Only the last path component is searched, so a directory with ".so." in its name is not
    // mistaken for the version.
    if (std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::size_t mark = name.find(SharedObjectMark);
    if (mark == std::string_view::npos || mark == 0)
        return 0;
    std::string_view rest = name.substr(mark + SharedObjectMark.size());

    uint64_t version = 0;
    int parts = 0;
    while (true) {
        uint64_t part = 0;
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            part = part * 10 + static_cast<uint64_t>(rest[digits] - '0');
            // Tested after every digit, so a long run of digits returns before part can overflow,
            // and no part spills into its neighbour's bits.
            if (part >= PartLimit)
                return 0;
            ++digits;
        }
        // Refuses an empty part, as in "6..4" or "6.", and a fifth part, whose shift below would
        // be negative.
        if (digits == 0 || parts == VersionParts)
            return 0;
        // Parts fill from the top, so absent ones stay zero: "6.4.2" gives 0x0006000400020000.
        version |= part << (PartBits * (VersionParts - 1 - parts));
        ++parts;
        rest.remove_prefix(digits);
        if (rest.empty())
            return version;
        if (rest.front() != '.')
            return 0;
        rest.remove_prefix(1);
    }
}
