// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckLogging.h"

#include "logging/LogFile.h"
#include "logging/LogMessage.h"
#include "kits/files/Utf8Path.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace check {

namespace {

constexpr char LogFilePrefix[] = "Quorvel_check";
constexpr char LogFileExtension[] = "log";
constexpr uint32_t LogFileNumberWidth = 2;
// The window's level: every fetch is a line.
constexpr int CheckLogLevel = Debug;

}  // namespace

void setupCheckLogging(const std::string &directory)
{
    mainLogFile.level = CheckLogLevel;
    std::error_code ignored;
    std::filesystem::create_directories(utf8Path(directory), ignored);
    mainLogFile.configure(directory.c_str(), LogFilePrefix, LogFileExtension, LogFileNumberWidth);
    attachMessageTarget(&mainLogFile);
    logFlags = FlattenLines;
}

ErrorLines::ErrorLines() : MessageTarget(Error) {}

ErrorLines::~ErrorLines()
{
    retire();
}

void ErrorLines::outputMessage(int level, const char *line)
{
    if (level > this->level.load(std::memory_order_relaxed))
        return;
    std::size_t length = std::strlen(line);
    while (length > LogPrefixLength && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        --length;
    const std::lock_guard lock(mutex_);
    if (lines_.size() == Kept)
        lines_.erase(lines_.begin());
    lines_.emplace_back(line + std::min(length, LogPrefixLength), line + length);
}

std::vector<std::string> ErrorLines::lines() const
{
    const std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace check
