// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include "TerminalWidth.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace check {

namespace {

// Formats a run's progress as one line and writes it to standard output. show() builds the line
// with formatStatusLine(); on a terminal it cuts it with fitToWidth() and overwrites the previous
// one, elsewhere it prints it without the bar at intervals. shown_ records that a line stands on
// the terminal, so clear() writes nothing otherwise.
constexpr int BarWidth = 20;
// Carriage return, the text, then erase to the end of the line, in case
// the previous text was longer.
constexpr char LineStart[] = "\r";
constexpr char EraseToEnd[] = "\033[K";

std::string bar(double done)
{
    // Clamped because a run can pass its planned length; the cast rounds down, so 0.37 fills 7 of
    // 20.
    const int filled = static_cast<int>(std::clamp(done, 0.0, 1.0) * BarWidth);
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(BarWidth - filled), '.') + "]";
}

void writeAll(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The terminal line has no line end, so it needs an explicit flush to appear.
    std::fflush(stdout);
}

}  // namespace

std::string formatStatusLine(const Progress &progress)
{
    char counts[256];
    std::string position;
    double done = 0;
    if (progress.framesWanted != 0) {
        done = static_cast<double>(progress.fetched) / static_cast<double>(progress.framesWanted);
        std::snprintf(counts, sizeof counts, "%" PRIu64 "/%" PRIu64 " frames, %llds",
                      progress.fetched, progress.framesWanted,
                      static_cast<long long>(progress.elapsed.count() / 1000));
    } else {
        // A total of 0 shows a full bar instead of dividing by zero.
        done = progress.total.count() > 0
                   ? static_cast<double>(progress.elapsed.count()) / static_cast<double>(progress.total.count())
                   : 1.0;
        std::snprintf(counts, sizeof counts, "%llds/%llds",
                      static_cast<long long>(progress.elapsed.count() / 1000),
                      static_cast<long long>(progress.total.count() / 1000));
    }
    // Copied out before the buffer is reused for the counts.
    position = counts;
    std::snprintf(counts, sizeof counts,
                  "  fetched %" PRIu64 "  verified %" PRIu64 "  failures %" PRIu64 "  ch1 %.1f fps  ch2 %.1f fps",
                  progress.fetched, progress.verified, progress.failures, progress.fps1, progress.fps2);
    return bar(done) + "  " + position + counts;
}

std::string fitToWidth(const std::string &line, unsigned columns)
{
    // With 80 columns, 79 characters pass whole and 80 are cut to 79.
    if (columns == 0 || line.size() < columns)
        return line;
    return line.substr(0, columns - 1);
}

// Quiet leaves both flags false, so show() writes nothing.
StatusLine::StatusLine(bool quiet)
    : terminal_(!quiet && isatty(STDOUT_FILENO) == 1), plain_(!quiet && isatty(STDOUT_FILENO) != 1)
{
}

StatusLine::~StatusLine()
{
    clear();
}

void StatusLine::show(const Progress &progress)
{
    if (plain_ && progress.elapsed >= nextPlain_) {
        // Steps from the due time, not from elapsed: a line at 10.4 s makes the next due at 20 s.
        nextPlain_ += PlainInterval;
        // Skips the bar: 20 cells, two brackets and two spaces.
        writeAll("quorvel-check: running, " + formatStatusLine(progress).substr(BarWidth + 4) + "\n");
    }
    if (!terminal_)
        return;
    // The erase sequence is added after the cut, so a narrow terminal cannot lose it.
    writeAll(LineStart + fitToWidth(formatStatusLine(progress), terminalColumns()) + EraseToEnd);
    shown_ = true;
}

void StatusLine::clear()
{
    if (!shown_)
        return;
    writeAll(std::string(LineStart) + EraseToEnd);
    shown_ = false;
}

}  // namespace check
