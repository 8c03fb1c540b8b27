// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one line that shows a run's progress on a terminal, rewritten in
// place each second and cut to the terminal's width so that it never wraps;
// on output that is not a terminal, a plain progress line every
// PlainInterval instead, so that a long run in a CI log shows it is alive.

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

// "[#######.............]  12s/60s  fetched 360  verified 360  failures 0
// ch1 30.0 fps  ch2 25.0 fps", without line end: what matters most first,
// since a narrow terminal cuts the end.
std::string formatStatusLine(const Progress &progress);
// The line cut to fit columns - 1 characters (the last column would wrap on
// some terminals); whole when columns is 0 (unknown).
std::string fitToWidth(const std::string &line, unsigned columns);

inline constexpr std::chrono::seconds PlainInterval{10};

// Writes lines to a terminal's standard output in place, or plain lines to
// other output; nothing when the user asked for quiet.
class StatusLine {
public:
    explicit StatusLine(bool quiet);
    // Clears the line, so that what follows starts on a clean one.
    ~StatusLine();

    void show(const Progress &progress);
    void clear();

private:
    bool terminal_;
    bool plain_;
    bool shown_ = false;
    std::chrono::milliseconds nextPlain_{PlainInterval};
};

}  // namespace check
