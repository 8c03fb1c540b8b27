// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFileSeries.h"

#include "LogDirectory.h"
#include "LogFileChoice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// Forms the file names of a numbered series and finds the number of the file written last. The
// constructor derives the number range from the width once, and the other methods work from the
// stored parts. formName trusts its buffer, so the buffer has to be sized from longestName first.
uint32_t rangeOf(uint32_t numberWidth)
{
    // Width 3 gives 1000; width 0 leaves 1, so a number taken modulo the range is 0. Stopping at 9
    // digits keeps the product within 32 bits, which a tenth would exceed.
    uint32_t range = 1;
    for (uint32_t digit = 0; digit < std::min(numberWidth, LogFileSeries::MaxCountedDigits); ++digit)
        range *= 10;
    return range;
}

constexpr std::size_t PatternWildcardLength = 1;  // "*"
constexpr std::size_t PointLength = 1;            // "."
}

LogFileSeries::LogFileSeries(std::string directory, std::string prefix, std::string extension,
                             uint32_t numberWidth)
    : directory_(std::move(directory)),
      prefix_(std::move(prefix)),
      extension_(std::move(extension)),
      numberWidth_(numberWidth),
      numberRange_(rangeOf(numberWidth))
{
}

std::size_t LogFileSeries::longestName() const
{
    // Numbers stay below numberRange, so they never need more than
    // numberWidth digits.
    return directory_.size() + prefix_.size() + numberWidth_ + PointLength + extension_.size();
}

bool LogFileSeries::namesFit() const
{
    // The pattern is the longer of the two only at width 0, where "*" stands against no digits.
    const std::size_t pattern = directory_.size() + prefix_.size() + PatternWildcardLength
                                + PointLength + extension_.size();
    return std::max(longestName(), pattern) <= MaxNameLength;
}

void LogFileSeries::formName(uint32_t number, char *buffer) const
{
    const std::size_t size = longestName() + 1;
    // Needs its own format, since "%0*u" with width 0 would still print the number.
    if (numberWidth_ == 0)
        std::snprintf(buffer, size, "%s%s.%s", directory_.c_str(), prefix_.c_str(),
                      extension_.c_str());
    else
        std::snprintf(buffer, size, "%s%s%0*u.%s", directory_.c_str(), prefix_.c_str(),
                      static_cast<int>(numberWidth_), number, extension_.c_str());
}

uint32_t LogFileSeries::currentNumber() const
{
    std::string name;
    // A result of 0 can mean either no file or a file numbered 0.
    if (!findLatestFile(directory_, prefix_, extension_, name))
        return 0;
    return seriesFileNumber(name, prefix_.size(), numberRange_);
}
