// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of a numbered series of log files: directory, prefix, the number
// padded with zeros to numberWidth digits, ".", extension.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class LogFileSeries {
public:
    // Longest name of a file or of the search pattern, terminator excluded.
    static constexpr std::size_t MaxNameLength = 259;
    // Beyond this many digits numbers are not counted further.
    static constexpr uint32_t MaxCountedDigits = 9;

    LogFileSeries() = default;
    // `directory` ends in a separator. A numberWidth of 0 gives one name
    // without a number.
    LogFileSeries(std::string directory, std::string prefix, std::string extension,
                  uint32_t numberWidth);

    const std::string &directory() const { return directory_; }
    // The same series in another directory, which ends in a separator.
    LogFileSeries inDirectory(std::string directory) const
    {
        return LogFileSeries(std::move(directory), prefix_, extension_, numberWidth_);
    }
    uint32_t numberWidth() const { return numberWidth_; }
    // 10 to the power of numberWidth, counting at most 9 digits.
    uint32_t numberRange() const { return numberRange_; }

    // True when every name and the search pattern stay within MaxNameLength.
    bool namesFit() const;
    // The longest name, terminator excluded.
    std::size_t longestName() const;

    // Forms the name of file `number` in `buffer`, which holds at least
    // longestName() + 1 characters.
    void formName(uint32_t number, char *buffer) const;

    // The number of the series' file written last in the directory, 0 when
    // there is none: the digits after the prefix, modulo numberRange().
    uint32_t currentNumber() const;

private:
    std::string directory_;
    std::string prefix_;
    std::string extension_;
    uint32_t numberWidth_ = 0;
    uint32_t numberRange_ = 1;
};
