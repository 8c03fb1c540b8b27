// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quorvel-check's log: the log library's file target with its own series,
// Quorvel_check00.log to Quorvel_check99.log, and a target that keeps the
// latest error line, for standard error when a run cannot start.

#include "logging/MessageTarget.h"

#include <mutex>
#include <string>

namespace check {

// Creates the directory when missing and attaches the log file at the
// window's level. A directory that cannot be made is replaced by the
// temporary directory, as the log file does for the window.
void setupCheckLogging(const std::string &directory);

// Keeps the text of the latest line of level 2 (E) or more severe, without
// the log's prefix.
class LatestErrorLine : public MessageTarget {
public:
    LatestErrorLine();
    ~LatestErrorLine() override;

    void outputMessage(int level, const char *line) override;
    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::string text_;
};

}  // namespace check
