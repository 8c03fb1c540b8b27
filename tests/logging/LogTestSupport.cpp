// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogTestSupport.h"

void RecordingTarget::outputMessage(int level, const char *line)
{
    if (level > this->level.load())
        return;
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back({level, line});
}

std::vector<RecordedLine> RecordingTarget::lines() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
}

std::vector<std::string> RecordingTarget::texts() const
{
    std::vector<std::string> texts;
    for (const RecordedLine &recorded : lines())
        texts.push_back(recorded.line.substr(LogPrefixLength));
    return texts;
}

bool hasPrefix(const std::string &line, char letter)
{
    static constexpr char shape[] = "L 0000/00/00 00:00:00.000  ";  // 0 for a digit
    if (line.size() < LogPrefixLength || line[0] != letter)
        return false;
    for (std::size_t i = 1; i < LogPrefixLength; ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == '0' ? !digit : line[i] != shape[i])
            return false;
    }
    return true;
}

void LogStateTest::SetUp()
{
    // Targets of earlier tests retired their slots when they were destroyed.
    // A message no test sends replaces whatever an earlier test left
    // remembered; it reaches nobody.
    logFlags = CollapseRepeats;
    logMaxLevel = Fatal;
    LogMessage(Fatal, "(start of test %s)",
               ::testing::UnitTest::GetInstance()->current_test_info()->name())
        .send();
    logFlags = CollapseRepeats | FlattenLines;
}
