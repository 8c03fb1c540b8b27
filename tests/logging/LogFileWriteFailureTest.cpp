// SPDX-License-Identifier: GPL-3.0-or-later
// The log file when the system refuses a write part way: POSIX's file size
// limit makes that happen on demand.

#include "LogFileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <csignal>
#include <string>
#include <sys/resource.h>

namespace {

// Sets the largest file size the process may write and puts it back; writes
// beyond it fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        set(bytes);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    void set(rlim_t bytes)
    {
        struct rlimit limit = previous;
        limit.rlim_cur = std::min(bytes, previous.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void lift() { set(previous.rlim_max); }

private:
    struct rlimit previous {};
    void (*previousHandler)(int) = SIG_DFL;
};

TEST_F(LogFileTest, AFailedWriteLosesTheLineItHitLeavesNoHalfLineAndTheRestWait)
{
    auto file = makeLogFile(MainFileSize, MainFilesKept);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
    waitUntilWritten(*file);
    const std::string name = seriesName(directory, 0);
    const std::string header = readFile(name);
    auto line = [](int i) { return "line " + std::to_string(100 + i) + std::string(40, '.') + "\n"; };
    const std::size_t lineLength = line(0).size();

    // Room for ten lines and half of the eleventh: the write that holds the
    // eleventh fails part way.
    FileSizeLimit limit(header.size() + 10 * lineLength + lineLength / 2);
    for (int i = 0; i < 30; ++i)
        file->outputMessage(Info, line(i).c_str());
    file->flush(5, 10);

    limit.lift();
    file->outputMessage(Info, "after the limit was lifted\n");
    waitUntilWritten(*file);

    std::string expected = header;
    for (int i = 0; i < 10; ++i)
        expected += line(i);
    std::string content = readFile(name);
    ASSERT_EQ(content.substr(0, expected.size()), expected) << "no half of line 10";
    // Once writing works again, one warning says how many lines were lost
    // and since when; it comes in among the lines that waited.
    const std::regex lostLines("W \\d{4}/\\d\\d/\\d\\d [\\d:.]{12}  LogFile: (\\d+) lines could not be written to the "
                               "log file, the first at \\d{4}/\\d\\d/\\d\\d [\\d:.]{12}\\.\\n");
    std::smatch warning;
    ASSERT_TRUE(std::regex_search(content, warning, lostLines)) << content;
    const int lost = std::stoi(warning[1]);
    content.erase(std::size_t(warning.position(0)), std::size_t(warning.length(0)));
    // Each wake-up while writing failed lost the line in hand; the lines
    // after it waited, in order, for the limit to go.
    const std::string rest = content.substr(expected.size());
    const int firstKept = 10 + lost;
    std::string kept;
    for (int i = firstKept; i < 30; ++i)
        kept += line(i);
    EXPECT_EQ(rest, kept + "after the limit was lifted\n");
    EXPECT_LE(firstKept, 22);
    EXPECT_FALSE(std::regex_search(content, lostLines)) << "one warning";
}

}  // namespace
