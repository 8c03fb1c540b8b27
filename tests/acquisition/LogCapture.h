#pragma once
// A log target that keeps every line it is given, for tests of what the
// device layer logs.

#include "LogMessage.h"
#include "MessageTarget.h"

#include <mutex>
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
    };

    std::vector<Line> take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Line> lines_;
};
