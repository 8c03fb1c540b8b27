// SPDX-License-Identifier: GPL-3.0-or-later
// Several producers at full speed while the files rotate: every line is
// whole, written once and in its producer's order, or accounted for by a
// buffer-full mark.

#include "LogFileTestSupport.h"

#include "LogMessage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <thread>

namespace {
constexpr int Producers = 4;
constexpr int LinesEach = 20000;
constexpr uint32_t FileLimit = 128 * 1024;
constexpr char Padding[] = "........................................";

// The text of producer t's line i, without its prefix.
std::string producerText(int producer, int line)
{
    char text[128];
    std::snprintf(text, sizeof text, "producer %d line %06d %s\n", producer, line, Padding);
    return text;
}

TEST_F(LogFileTest, FourProducersWhileTheFilesRotate)
{
    auto file = makeLogFile(FileLimit, 99);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
    waitUntilWritten(*file);
    std::vector<std::thread> threads;
    for (int producer = 0; producer < Producers; ++producer) {
        threads.emplace_back([producer] {
            for (int line = 0; line < LinesEach; ++line)
                LogMessage(Info, "producer %d line %06d %s", producer, line, Padding).send();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    waitUntilWritten(*file);

    // Far fewer than 99 files: none was deleted, and they run from 00 on.
    const std::vector<std::string> names = filesIn(directory);
    ASSERT_LT(names.size(), 99u);
    std::array<int, Producers> last;
    last.fill(-1);
    std::array<bool, Producers> markSinceLast{};
    std::array<int, Producers> written{};
    std::array<int, Producers> dropped{};
    int marks = 0;
    int otherLines = 0;
    for (std::size_t number = 0; number < names.size(); ++number) {
        const std::string path = seriesName(directory, static_cast<uint32_t>(number));
        ASSERT_EQ(names[number], fs::path(path).filename().string());
        const std::string content = readFile(path);
        const std::vector<std::string> lines = splitLines(content);
        ASSERT_FALSE(lines.empty());
        // Every file but the current one ends with the line that reached the limit.
        if (number + 1 < names.size()) {
            EXPECT_GE(content.size(), FileLimit) << path;
            EXPECT_LT(content.size() - lines.back().size(), FileLimit) << path;
        }
        for (const std::string &line : lines) {
            ASSERT_EQ(line.back(), '\n');
            if (line == LogFile::BufferFullMark) {
                ++marks;
                markSinceLast.fill(true);
                continue;
            }
            int producer = -1;
            int index = -1;
            if (!hasPrefix(line, 'I')
                || std::sscanf(line.c_str() + LogPrefixLength, "producer %d line %d", &producer,
                               &index) != 2) {
                ++otherLines;  // the header and the file's own lines
                continue;
            }
            ASSERT_TRUE(producer >= 0 && producer < Producers) << line;
            ASSERT_EQ(line.substr(LogPrefixLength), producerText(producer, index));
            ASSERT_GT(index, last[producer]) << "out of order or twice: " << line;
            if (index != last[producer] + 1) {
                ASSERT_TRUE(markSinceLast[producer]) << "lost without a mark before: " << line;
                dropped[producer] += index - last[producer] - 1;
            }
            last[producer] = index;
            markSinceLast[producer] = false;
            ++written[producer];
        }
    }
    for (int producer = 0; producer < Producers; ++producer) {
        SCOPED_TRACE(producer);
        if (last[producer] != LinesEach - 1) {
            EXPECT_TRUE(markSinceLast[producer]) << "the last lines were lost without a mark";
            dropped[producer] += LinesEach - 1 - last[producer];
        }
        EXPECT_EQ(written[producer] + dropped[producer], LinesEach);
    }
    // The header's lines and the "opened" line.
    EXPECT_EQ(otherLines, 5);
    if (marks == 0) {
        EXPECT_EQ(written, (std::array<int, Producers>{LinesEach, LinesEach, LinesEach, LinesEach}));
    }
}
}
