// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingCases.h"

#include <atomic>
#include <string>
#include <unistd.h>

// Gives each test a scratch folder of its own, kept apart by process id and a serial number, and
// computes rows and pixels from n alone, so that a test can work out again what it wrote instead
// of keeping it.
RecordingFolder::RecordingFolder(const std::filesystem::path &below)
{
    static std::atomic<int> serial{0};
    path_ = below / ("quorvel-recording-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
}

RecordingFolder::~RecordingFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

recording::RecordedRow caseRow(uint64_t n, uint32_t width, uint32_t height, bool withPixels)
{
    recording::RecordedRow row;
    row.index = n;
    row.frameId = uint32_t(100 + 3 * n);
    row.hostNs = int64_t(7000000 + n * 33333331);
    row.hostIntervalNs = n == 0 ? -1 : 33333331;
    // Rows 2, 5, 8 and so on are unstamped.
    row.stamped = n % 3 != 2;
    row.cardMs = uint32_t(500 + 33 * n);
    row.cardIntervalMs = n == 0 ? -1 : 33;
    row.transferNs = withPixels ? int64_t(410000 + n) : -1;
    row.result = withPixels ? (n % 4 == 3 ? "torn" : "verified") : "time_out";
    row.width = width;
    row.height = height;
    return row;
}

std::vector<uint32_t> casePixels(uint64_t n, uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels(std::size_t(width) * height);
    // Word 5 of frame 2 is 0xA5020005; frames share no value while each has at most 0x10000 words.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(0xA5000000u + n * 0x10000 + i);
    return pixels;
}
