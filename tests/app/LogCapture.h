// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A log target for tests: keeps every line the log dispatches, as level and
// text (the line without its prefix and line feed).

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "logging/MessageTarget.h"

struct CapturedLine {
    int level;
    std::string text;
    bool operator==(const CapturedLine &) const = default;
};

class LogCapture : public MessageTarget {
public:
    LogCapture();
    ~LogCapture() override;

    void outputMessage(int level, const char *line) override;

    std::vector<CapturedLine> lines() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<CapturedLine> lines_;
};

// The one capture of the test program, attached before the tests run.
LogCapture &logCapture();

// Its lines without the self-check, which the window's own timer may run in
// any event loop of a test.
std::vector<CapturedLine> linesBesidesSelfCheck();

// Printed by GoogleTest when a comparison fails.
void PrintTo(const CapturedLine &line, std::ostream *out);
