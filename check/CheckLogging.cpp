// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckLogging.h"

#include "ResultFiles.h"
#include "logging/LogFile.h"
#include "logging/LogMessage.h"
#include "kits/files/Utf8Path.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace check {

namespace {

// Sets up the log of a check run and reports on it: the file target is given its series and level
// and then attached, after which messages reach it. At the end the count of unwritten lines
// becomes a failure text. A separate target keeps recent error texts in memory under its own
// mutex.
constexpr char LogFileExtension[] = "log";
constexpr uint32_t LogFileNumberWidth = 2;
// The window's level: every fetch is a line.
constexpr int CheckLogLevel = Debug;

}  // namespace

bool isCheckLogFile(const std::string &directory, const std::string &path, const char *seriesPrefix)
{
    namespace fs = std::filesystem;
    const fs::path file = utf8Path(resolvedResultPath(path));
    const std::string name = utf8Text(file.filename());
    const std::string prefix = seriesPrefix;
    const std::string extension = std::string(".") + LogFileExtension;
    // With prefix "Quorvel_check", "Quorvel_check07.log" fits: 13 + 2 + 4 = 19 characters. The
    // length is tested first, so the compare positions after it cannot run past the name.
    const bool numbered = name.size() == prefix.size() + LogFileNumberWidth + extension.size() &&
                          name.compare(0, prefix.size(), prefix) == 0 &&
                          name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
                          std::all_of(name.begin() + std::ptrdiff_t(prefix.size()),
                                      name.end() - std::ptrdiff_t(extension.size()),
                                      [](char c) { return c >= '0' && c <= '9'; });
    if (!numbered)
        return false;
    std::error_code error;
    // A bare file name has no parent path and lies in the working directory. Weakly canonical
    // paths also work for folders that do not exist yet.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return fs::weakly_canonical(fs::absolute(folder, error), error) ==
           fs::weakly_canonical(fs::absolute(utf8Path(directory), error), error);
}

std::optional<std::string> checkLogProblem()
{
    // Lines still queued are not counted yet, so the flush comes before the count.
    mainLogFile.flushAsAtEnd();
    const uint64_t lost = mainLogFile.linesNotWritten();
    if (lost == 0)
        return std::nullopt;
    char path[LogFileSeries::MaxNameLength + 1];
    const std::string where = mainLogFile.crashLogPath().read(path, sizeof path) ? std::string(" to ") + path : "";
    return "the log: " + std::to_string(lost) + " lines could not be written" + where;
}

void setupCheckLogging(const std::string &directory, const char *prefix)
{
    mainLogFile.level = CheckLogLevel;
    std::error_code ignored;
    std::filesystem::create_directories(utf8Path(directory), ignored);
    mainLogFile.configure(directory.c_str(), prefix, LogFileExtension, LogFileNumberWidth);
    attachMessageTarget(&mainLogFile);
    logFlags = FlattenLines;
}

ErrorLines::ErrorLines() : MessageTarget(Error) {}

ErrorLines::~ErrorLines()
{
    // Must happen here, while mutex_ and lines_ still exist; the base destructor runs after they
    // are gone.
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
    // A line shorter than the prefix gives an empty text instead of a reversed range.
    lines_.emplace_back(line + std::min(length, LogPrefixLength), line + length);
}

std::vector<std::string> ErrorLines::lines() const
{
    const std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace check
