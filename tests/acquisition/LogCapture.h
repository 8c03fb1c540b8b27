// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A log target that keeps every line it is given, for tests of what the
// device layer logs.

#include "LogMessage.h"
#include "MessageTarget.h"

#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class LogCapture : public MessageTarget {
public:
    LogCapture() : MessageTarget(Other) { attachMessageTarget(this); }
    ~LogCapture() override { retire(); }

    void outputMessage(int level, const char *line) override
    {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, line});
    }

    struct Line {
        int level;
        std::string text;
        bool operator==(const Line &) const = default;
    };

    std::vector<Line> take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

    // The same without each line's prefix and line feed: level and text.
    std::vector<Line> takeTexts()
    {
        std::vector<Line> lines = take();
        for (Line &l : lines) {
            l.text.erase(0, LogPrefixLength);
            if (!l.text.empty() && l.text.back() == '\n')
                l.text.pop_back();
        }
        return lines;
    }

    friend void PrintTo(const Line &line, std::ostream *out)
    {
        *out << "level " << line.level << " \"" << line.text << '"';
    }

private:
    std::mutex mutex_;
    std::vector<Line> lines_;
};
