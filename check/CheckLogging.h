// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quorvel-check's log: the log library's file target with its own series,
// Quorvel_check00.log to Quorvel_check99.log, and a target that keeps the
// error lines, for standard error when a run cannot start (the loader's
// reason comes a line before "no device").

#include "logging/MessageTarget.h"

#include <mutex>
#include <string>
#include <vector>

namespace check {

// Creates the directory when missing and attaches the log file at the
// window's level. A directory that cannot be made is replaced by the
// temporary directory, as the log file does for the window.
// prefix names the series (quorvel-conformance has its own).
void setupCheckLogging(const std::string &directory, const char *prefix = "Quorvel_check");

// Keeps the texts of the latest few lines of level 2 (E) or more severe,
// without the log's prefix.
class ErrorLines : public MessageTarget {
public:
    static constexpr std::size_t Kept = 4;

    ErrorLines();
    ~ErrorLines() override;

    void outputMessage(int level, const char *line) override;
    // Oldest first.
    std::vector<std::string> lines() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace check
