// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quorvel-check's log: the log library's file target with its own series,
// Quorvel_check00.log to Quorvel_check99.log, and a target that keeps the
// error lines, for standard error when a run cannot start (the loader's
// reason comes a line before "no device").

#include "logging/MessageTarget.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace check {

// Creates the directory when missing and attaches the log file at the
// window's level. A directory that cannot be made is replaced by the
// temporary directory, as the log file does for the window.
void setupCheckLogging(const std::string &directory);

// Whether path is, or may become, a file of the log in directory: a
// result file may not be one.
bool isCheckLogFile(const std::string &directory, const std::string &path);

// Lines of the log that could not be written, as a result failure ("the
// log: 3 lines could not be written to ..."); nothing when all were.
// Waits for the log's writer first, within the log's end bound.
std::optional<std::string> checkLogProblem();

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
