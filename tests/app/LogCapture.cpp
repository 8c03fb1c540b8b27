// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogCapture.h"

#include <ostream>

#include "logging/LogMessage.h"

// Stores dispatched log lines for tests to read back and compare. outputMessage strips the prefix
// and line feed before it takes the lock, and readers get a copy made under that lock, so a line
// arriving later cannot disturb a comparison.
LogCapture::LogCapture() : MessageTarget(Other) {}

LogCapture::~LogCapture()
{
    retire();
}

void LogCapture::outputMessage(int level, const char *line)
{
    std::string text(line);
    // A line exactly as long as the prefix becomes empty, hence the empty test before back().
    if (text.size() >= LogPrefixLength)
        text.erase(0, LogPrefixLength);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    const std::lock_guard lock(mutex_);
    lines_.push_back({level, std::move(text)});
}

std::vector<CapturedLine> LogCapture::lines() const
{
    const std::lock_guard lock(mutex_);
    return lines_;
}

void LogCapture::clear()
{
    const std::lock_guard lock(mutex_);
    lines_.clear();
}

LogCapture &logCapture()
{
    static LogCapture capture;
    return capture;
}

std::vector<CapturedLine> linesBesidesSelfCheck()
{
    std::vector<CapturedLine> lines = logCapture().lines();
    // Self-check lines are told by seven leading dashes.
    std::erase_if(lines, [](const CapturedLine &line) { return line.text.starts_with("-------"); });
    return lines;
}

void PrintTo(const CapturedLine &line, std::ostream *out)
{
    *out << "level " << line.level << " \"" << line.text << '"';
}
