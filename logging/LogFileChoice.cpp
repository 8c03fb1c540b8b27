// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFileChoice.h"

#include <cstdlib>
#include <string_view>

namespace {

// Keeps the name with the latest modification time among those offered one at a time, and reads
// the number out of a name; consider does not call matches, so names have to be filtered before
// they reach it.
bool laterThan(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

LatestSeriesFile::LatestSeriesFile(const std::string &prefix, const std::string &extension)
    : prefix_(prefix), suffix_("." + extension)
{
}

bool LatestSeriesFile::matches(const char *name) const
{
    // The pattern prefix*.extension, compared byte by byte.
    const std::string_view text(name);
    // The length test keeps prefix and suffix from sharing characters: with prefix "a.log" and
    // extension "log", the name "a.log" would otherwise match.
    return text.size() >= prefix_.size() + suffix_.size() && text.starts_with(prefix_)
           && text.ends_with(suffix_);
}

void LatestSeriesFile::consider(const char *name, const struct timespec &written)
{
    if (!found_ || !laterThan(latest_, written)) {
        latest_ = written;
        name_ = name;
        found_ = true;
    }
}

uint32_t seriesFileNumber(const std::string &name, std::size_t prefixLength, uint32_t range)
{
    if (prefixLength > name.size() || range == 0)
        return 0;
    const long number = std::strtol(name.c_str() + prefixLength, nullptr, 10);
    // Keeps the result below range: digits 1234 with range 1000 give 234.
    return static_cast<uint32_t>(number) % range;
}
