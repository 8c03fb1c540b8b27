// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A target that records what reaches it, and a fixture that gives each test
// the log's process-wide state as it is at the start of the process.

#include "LogMessage.h"
#include "MessageTarget.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

struct RecordedLine {
    int level;
    std::string line;
};

class RecordingTarget : public MessageTarget {
public:
    explicit RecordingTarget(int32_t level) : MessageTarget(level) {}
    ~RecordingTarget() override { retire(); }

    void outputMessage(int level, const char *line) override;

    std::vector<RecordedLine> lines() const;
    // The text parts (everything after the prefix) of the recorded lines.
    std::vector<std::string> texts() const;

private:
    mutable std::mutex lock_;
    std::vector<RecordedLine> lines_;
};

// True when the line begins with the letter, a blank, a date as yyyy/mm/dd,
// a blank, a time as hh:mm:ss.mmm and two blanks.
bool hasPrefix(const std::string &line, char letter);

class LogStateTest : public ::testing::Test {
protected:
    // No targets attached, logMaxLevel 0, logFlags as at process start, and
    // no message remembered for repeat collapsing.
    void SetUp() override;
};
