// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which file of a numbered series is the current one, decided from the
// entries of a directory listing one by one, and the number in its name.
// No file system access: the listing is the caller's.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

class LatestSeriesFile {
public:
    // The series' files are named `prefix`, anything, ".", `extension`.
    LatestSeriesFile(const std::string &prefix, const std::string &extension);

    bool matches(const char *name) const;
    // A file of the series (not a directory) written at `written`; between
    // equal times the one considered later wins.
    void consider(const char *name, const struct timespec &written);

    bool found() const { return found_; }
    const std::string &name() const { return name_; }

private:
    std::string prefix_;
    std::string suffix_;  // "." and the extension
    bool found_ = false;
    struct timespec latest_ {};
    std::string name_;
};

// The number in the name of a series file: the digits after the prefix as
// strtol reads them (none give 0), modulo `range`.
uint32_t seriesFileNumber(const std::string &name, std::size_t prefixLength, uint32_t range);
