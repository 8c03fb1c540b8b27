// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one line that shows a run's progress on a terminal, rewritten in
// place each second.

#include <chrono>
#include <cstdint>
#include <string>

namespace check {

struct Progress {
    std::chrono::milliseconds elapsed{0};
    // Of a run by time: its length; of a run by frames: frames fetched and
    // wanted.
    std::chrono::milliseconds total{0};
    uint64_t framesWanted = 0;  // 0: a run by time
    double fps1 = 0;
    double fps2 = 0;
    uint64_t fetched = 0;
    uint64_t verified = 0;
    uint64_t failures = 0;
};

// "[#######.............]  12s/60s  ch1 30.0 fps  ch2 25.0 fps  fetched 360
// verified 360  failures 0", without line end.
std::string formatStatusLine(const Progress &progress);

// Writes lines to a terminal's standard output in place; does nothing when
// standard output is no terminal or the user asked for quiet.
class StatusLine {
public:
    explicit StatusLine(bool quiet);
    // Clears the line, so that what follows starts on a clean one.
    ~StatusLine();

    void show(const Progress &progress);
    void clear();

private:
    bool enabled_;
    bool shown_ = false;
};

}  // namespace check
