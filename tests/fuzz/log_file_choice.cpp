// SPDX-License-Identifier: GPL-3.0-or-later
// The log file series: names formed for any prefix, extension and width stay
// within their buffer; the current file chosen from a listing of any names
// and times belongs to the series and is the latest; the number read from
// its name is within the series' range.
//
// Input: prefix, extension, then listed names, separated by zero bytes; the
// first byte is the number width, each name's first byte its time.

#include "FuzzCheck.h"
#include "LogFileChoice.h"
#include "LogFileSeries.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t numberWidth = data[0] % 16;
    const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        parts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    if (parts.size() < 2)
        return 0;
    const std::string &prefix = parts[0];
    const std::string &extension = parts[1];

    const LogFileSeries series("dir/", prefix, extension, numberWidth);
    if (series.namesFit()) {
        std::vector<char> name(series.longestName() + 1, '\x7F');
        series.formName(series.numberRange() - 1, name.data());
        FUZZ_CHECK(name.back() == '\0');
    }

    LatestSeriesFile latest(prefix, extension);
    long latestTime = -1;
    for (std::size_t i = 2; i < parts.size(); ++i) {
        if (parts[i].empty())
            continue;
        const std::string listed = parts[i].substr(1);
        if (!latest.matches(listed.c_str()))
            continue;
        // A series file begins with the prefix and ends with the extension.
        FUZZ_CHECK(listed.compare(0, prefix.size(), prefix) == 0);
        FUZZ_CHECK(listed.size() > extension.size() &&
                   listed.compare(listed.size() - extension.size(), extension.size(), extension) == 0);
        const struct timespec written{static_cast<unsigned char>(parts[i][0]), 0};
        latest.consider(listed.c_str(), written);
        if (written.tv_sec >= latestTime) {
            latestTime = written.tv_sec;
            FUZZ_CHECK(latest.name() == listed);
        }
    }
    if (latest.found())
        FUZZ_CHECK(seriesFileNumber(latest.name(), prefix.size(), series.numberRange()) < series.numberRange());
    return 0;
}
