// SPDX-License-Identifier: GPL-3.0-or-later
// The log file: where it writes, what it writes, rotation, and its faults.

#include "LogFileTestSupport.h"

#include "LogMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The header the log writes at each start, times masked.
std::string expectedHeader()
{
    const std::string program = programPath();
    return std::string("\n--- *** Start logging. - Time:  ") + MaskedTime + "  *** ---\n"
           + "--- *** File: " + program + " *** ---\r\n" + "--- *** Modification: "
           + modificationText(program.c_str())
           + " - IName: logfile_tests - Version: 1.2.3.4 *** ---\r\n";
}

TEST_F(LogFileTest, FreshStartWritesTheHeaderAndTheOpenedLine)
{
    auto file = makeLogFile(MainFileSize, MainFilesKept);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
    waitUntilWritten(*file);

    const std::string name = seriesName(directory, 0);
    EXPECT_EQ(maskTimes(readFile(name)),
              expectedHeader() + masked("I LogFile: File \"" + name + "\" opened."));
    EXPECT_EQ(filesIn(directory), std::vector<std::string>{"Pelvar_GUI00.log"});
}

TEST_F(LogFileTest, AppendsToTheFileWrittenLast)
{
    const std::time_t base = std::time(nullptr) - 1000;
    for (uint32_t number = 0; number <= 41; ++number) {
        std::ofstream(seriesName(directory, number), std::ios::binary) << "old " << number << "\n";
        setModificationTime(seriesName(directory, number), base + number);
    }
    // Newer, but none of them a file of the series.
    fs::create_directory(seriesName(directory, 77));
    setModificationTime(seriesName(directory, 77), base + 100);
    std::ofstream(directory / "Pelvar_GUI88.txt", std::ios::binary) << "other extension\n";
    std::ofstream(directory / "Other55.log", std::ios::binary) << "other prefix\n";

    auto file = makeLogFile(MainFileSize, MainFilesKept);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
    waitUntilWritten(*file);

    const std::string current = seriesName(directory, 41);
    EXPECT_EQ(maskTimes(readFile(current)),
              "old 41\n" + expectedHeader()
                  + masked("I LogFile: File \"" + current + "\" opened."));
    EXPECT_EQ(readFile(seriesName(directory, 40)), "old 40\n");
    EXPECT_FALSE(fs::exists(seriesName(directory, 42)));
}

TEST_F(LogFileTest, DirectoryIsTrimmedOrReplacedByTheTemporaryDirectory)
{
    const fs::path temporary = directory / "tmp";
    const TemporaryDirectory setTemporary(temporary);
    // The system gives its temporary directory with a separator at the end.
    const fs::path temporaryGiven = ownTemporaryFolder(temporary) / "";
    std::ofstream(directory / "plain-file", std::ios::binary) << "not a directory\n";
    const std::string here = directory.string();
    struct Case {
        std::string requested;
        fs::path expected;
    };
    const Case cases[] = {
        {here + "/", directory},
        {here + "///", directory},
        {here + "  ", directory},
        {here + "\t", directory},
        {here + "/ \t\\/\r\n", directory},
        {here + "/missing", temporaryGiven},
        {here + "/plain-file", temporaryGiven},
        {"", temporaryGiven},
        {" /\t", temporaryGiven},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("\"" + c.requested + "\"");
        {
            auto file = makeLogFile(MainFileSize, MainFilesKept);
            file->configure(c.requested.c_str(), TestPrefix, TestExtension, 2);
            waitUntilWritten(*file);
        }
        const std::string name = seriesName(c.expected, 0);
        EXPECT_NE(readFile(name).find("LogFile: File \"" + name + "\" opened."), std::string::npos);
        fs::remove(name);
    }
}

// What the writer must have produced, line by line, if it wrote every line
// with a write of its own: a file ends with the line that brings it to the
// limit, and each new number deletes the file filesKept places back.
class SeriesModel {
public:
    SeriesModel(uint32_t maxFileSize, uint32_t filesKept, uint32_t numberRange)
        : maxFileSize(maxFileSize), filesKept(filesKept), numberRange(numberRange)
    {
    }

    void write(const std::string &line)
    {
        std::string &content = files[current];
        content += line;
        if (content.size() < maxFileSize)
            return;
        current = (current + 1) % numberRange;
        files.erase((current + numberRange - filesKept % numberRange) % numberRange);
    }

    std::map<uint32_t, std::string> files;
    uint32_t current = 0;

private:
    uint32_t maxFileSize;
    uint32_t filesKept;
    uint32_t numberRange;
};

struct RotationCase {
    int numberWidth;
    uint32_t filesKept;
    uint32_t maxFileSize;
    int lines;
};

class LogFileRotation : public LogFileTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(LogFileRotation, FilesEndAtTheLimitAndTheOldestIsDeleted)
{
    const RotationCase c = GetParam();
    const uint32_t range = c.numberWidth == 0 ? 1 : (c.numberWidth == 1 ? 10 : 100);
    auto file = makeLogFile(c.maxFileSize, c.filesKept);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, c.numberWidth);
    waitUntilWritten(*file);

    SeriesModel model(c.maxFileSize, c.filesKept, range);
    const std::string first = seriesName(directory, 0, c.numberWidth);
    for (const std::string &line :
         splitLines(expectedHeader() + masked("I LogFile: File \"" + first + "\" opened.")))
        model.write(line);
    for (int i = 0; i < c.lines; ++i) {
        LogMessage message(Info, "rotation line %05d%*s", i, i % 37, "");
        message.send();
        model.write(maskTimes(message.line()));
    }
    waitUntilWritten(*file);

    std::map<uint32_t, std::string> written;
    for (const std::string &name : filesIn(directory)) {
        const uint32_t number = c.numberWidth == 0 ? 0 : std::stoul(name.substr(10));
        written[number] = maskTimes(readFile(directory / name));
    }
    EXPECT_LE(written.size(), c.filesKept);
    EXPECT_EQ(written, model.files);
}

INSTANTIATE_TEST_SUITE_P(
    Series, LogFileRotation,
    ::testing::Values(RotationCase{2, 99, 300, 1600},  // three full cycles of 00 to 99
                      RotationCase{1, 9, 200, 120},
                      RotationCase{1, 3, 250, 100},
                      RotationCase{2, 1, 300, 400},
                      RotationCase{0, 1, 200, 30}),
    [](const auto &info) {
        const RotationCase &c = info.param;
        return "Width" + std::to_string(c.numberWidth) + "Kept" + std::to_string(c.filesKept);
    });

// The free-space figure the tests give the writer.
std::atomic<uint64_t> freeSpaceFigure{0};

bool fixedFreeSpace(const char *, uint64_t &bytes)
{
    bytes = freeSpaceFigure;
    return true;
}

TEST_F(LogFileTest, LowFreeSpaceIsReportedOnceUntilThereIsEnoughAgain)
{
    constexpr uint32_t limit = 200;
    auto file = makeLogFile(limit, 99);
    file->setFreeSpaceQuery(fixedFreeSpace);
    // A file per line, so that every line opens one.
    auto writeLines = [&](int count) {
        for (int i = 0; i < count; ++i)
            LogMessage(Info, "a line long enough to finish a file of %u bytes%*s", limit, 150, "")
                .send();
        waitUntilWritten(*file);
    };
    const std::string warning =
        masked("W LogFile: Not enough space in directory \"" + directory.string() + "/\".");

    freeSpaceFigure = limit - 1;
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
    writeLines(5);
    EXPECT_EQ(captured.count("Not enough space"), 1u);
    freeSpaceFigure = limit;
    writeLines(2);
    freeSpaceFigure = 0;
    writeLines(5);
    EXPECT_EQ(captured.count("Not enough space"), 2u);

    // Writing went on throughout: the warnings are in the files too.
    std::size_t inFiles = 0;
    for (const std::string &name : filesIn(directory))
        inFiles += maskTimes(readFile(directory / name)).find(warning) != std::string::npos;
    EXPECT_EQ(inFiles, 2u);
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsReportedOnceUntilTheNextConfigure)
{
    // The file cannot be opened in the log directory, nor in the temporary
    // directory the log then turns to: no permission there, whoever we are
    // (an existing file cannot be opened through a missing directory).
    const fs::path temporary = directory / "tmp";
    const TemporaryDirectory setTemporary(temporary);
    const std::string name = seriesName(directory, 0);
    // The system gives its temporary directory with a separator at the end.
    const std::string fallbackName = seriesName(ownTemporaryFolder(temporary) / "", 0);
    fs::create_directory(name);
    fs::create_directory(fallbackName);
    auto file = makeLogFile(MainFileSize, MainFilesKept);
    const std::string refused = "LogFile: Log file " + name + " is refused: the name is taken by a directory.";
    const std::string fallbackRefused =
        "LogFile: Log file " + fallbackName + " is refused: the name is taken by a directory.";

    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
    ASSERT_EQ(captured.waitFor(fallbackRefused), 1u);
    for (int i = 0; i < 5; ++i) {
        LogMessage(Info, "line %d while the file cannot be opened", i).send();
        file->flush(2, 5);
    }
    EXPECT_EQ(captured.count(refused), 1u);
    EXPECT_EQ(captured.count(fallbackRefused), 1u);

    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
    EXPECT_EQ(captured.waitFor(fallbackRefused, 2), 2u);
    EXPECT_EQ(captured.count(refused), 2u);

    // The series is in the temporary directory now.
    fs::remove(fallbackName);
    LogMessage(Info, "line once the file can be opened").send();
    waitUntilWritten(*file);
    const std::string content = readFile(fallbackName);
    EXPECT_NE(content.find("  line once the file can be opened\n"), std::string::npos);
    EXPECT_NE(content.find("LogFile: File \"" + fallbackName + "\" opened."), std::string::npos);
    // The line in hand at the first failure was the first header's first
    // line; the second header's may have gone the same way.
    EXPECT_EQ(content.find("\n--- *** Start logging."), content.rfind("\n--- *** Start logging."));
    EXPECT_EQ(captured.count(refused), 2u);
}

TEST_F(LogFileTest, AnOldFileThatCannotBeDeletedIsReportedAndTheSeriesGoesOn)
{
    // Number 1 follows 0 and deletes number 9 (two kept of ten); a directory
    // of that name cannot be deleted as a file.
    fs::create_directory(seriesName(directory, 9, 1));
    const auto file = rotateToTheSecondFileOfTwo();

    const std::string warning =
        masked("W LogFile: Cannot delete old log file \"" + seriesName(directory, 9, 1)
               + "\". Error=" + directoryAsFileError());
    EXPECT_EQ(captured.count(warning), 1u);
    EXPECT_EQ(maskTimes(readFile(seriesName(directory, 1, 1))),
              warning + masked("I a line for the second file"));
    EXPECT_TRUE(fs::is_directory(seriesName(directory, 9, 1)));
}

// Holds the writer inside its free-space query until the test lets it go
// with a figure.
class WriterGate {
public:
    static bool query(const char *, uint64_t &bytes)
    {
        std::unique_lock<std::mutex> guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [] { return open; });
        bytes = figure;
        return true;
    }
    static void waitUntilEntered()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [] { return entered; });
    }
    static void release(uint64_t freeSpace = UINT64_MAX)
    {
        std::lock_guard<std::mutex> guard(lock);
        figure = freeSpace;
        open = true;
        changed.notify_all();
    }

private:
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool entered = false;
    static inline bool open = false;
    static inline uint64_t figure = 0;
};

TEST_F(LogFileTest, AFullRingGetsTheMarkAndDropsTheLinesAfterIt)
{
    auto file = makeLogFile(MainFileSize, MainFilesKept);
    file->setFreeSpaceQuery(WriterGate::query);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
    WriterGate::waitUntilEntered();

    // The writer holds no line yet: the three header lines fill three slots.
    constexpr int fitting = LogFile::RingSlots - 1 - 3;
    for (int i = 0; i < fitting + 2; ++i) {
        const std::string line = "queued line " + std::to_string(i) + "\n";
        file->outputMessage(Info, line.c_str());
    }

    // A stalled writer: flush spends its whole bound, count + 2 pauses.
    const auto flushStart = Clock::now();
    file->flush(2, 20);
    EXPECT_GE(Clock::now() - flushStart, 4 * 20ms);

    WriterGate::release();
    waitUntilWritten(*file);
    file->outputMessage(Info, "a line after the writer caught up\n");
    waitUntilWritten(*file);

    // The writer's "opened" line found the ring full as well.
    std::string expected = expectedHeader();
    for (int i = 0; i < fitting; ++i)
        expected += "queued line " + std::to_string(i) + "\n";
    expected += LogFile::BufferFullMark;
    expected += "a line after the writer caught up\n";
    EXPECT_EQ(maskTimes(readFile(seriesName(directory, 0))), expected);

    // On an idle file flush returns before its first pause. The pause is
    // long, so that no load on the machine comes near it.
    const auto idleStart = Clock::now();
    file->flush(1, 10000);
    EXPECT_LT(Clock::now() - idleStart, 10000ms);
}

TEST_F(LogFileTest, LinesTakenAllAtOnceStillEndEachFileAtTheLineThatReachesItsSize)
{
    // A held writer finds every line waiting when it goes on, and writes
    // them together: the files must be those of one write per line.
    constexpr uint32_t limit = 700;
    constexpr uint32_t kept = 4;
    auto file = makeLogFile(limit, kept);
    file->setFreeSpaceQuery(WriterGate::query);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 1);
    WriterGate::waitUntilEntered();

    SeriesModel model(limit, kept, 10);
    for (const std::string &line : splitLines(expectedHeader()))
        model.write(line);
    // Lines of 9 to 45 bytes, so that the files end at different places in
    // their last line, and one line that brings its file exactly to the
    // limit.
    uint32_t exactFile = UINT32_MAX;
    for (int i = 0; i < 180; ++i) {
        std::string line = "held " + std::to_string(100 + i) + std::string(i % 37, '.') + "\n";
        const std::size_t room = limit - model.files[model.current].size();
        if (exactFile == UINT32_MAX && i >= 130 && room >= line.size() && room < 2 * line.size()) {
            line.insert(line.size() - 1, room - line.size(), '=');
            exactFile = model.current;
        }
        file->outputMessage(Info, line.c_str());
        model.write(line);
    }
    const std::string first = seriesName(directory, 0, 1);
    model.write(masked("I LogFile: File \"" + first + "\" opened."));

    WriterGate::release();
    waitUntilWritten(*file);

    std::map<uint32_t, std::string> written;
    for (const std::string &name : filesIn(directory))
        written[std::stoul(name.substr(10))] = maskTimes(readFile(directory / name));
    ASSERT_GE(model.current, kept + 1) << "the lines fill more files than are kept";
    ASSERT_EQ(model.files.count(exactFile), 1u) << "the file ending exactly at the limit is kept";
    EXPECT_EQ(model.files.at(exactFile).size(), limit);
    EXPECT_EQ(written, model.files);
}

TEST_F(LogFileTest, LinesOfAnyLengthAreWrittenWholeAndInOrder)
{
    auto file = makeLogFile(MainFileSize, MainFilesKept);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
    waitUntilWritten(*file);
    const std::string before = readFile(seriesName(directory, 0));
    const std::string lines[] = {
        std::string(100000, 'a') + "\n", "short\n", std::string(70000, 'b') + "\n",
        std::string(200, 'c') + "\n",    "\n",      std::string(65536, 'd') + "\n",
    };
    std::string expected = before;
    for (const std::string &line : lines) {
        file->outputMessage(Info, line.c_str());
        expected += line;
    }
    waitUntilWritten(*file);
    EXPECT_TRUE(readFile(seriesName(directory, 0)) == expected);
}

struct ThrowingCase {
    const char *label;
    bool (*query)(const char *, uint64_t &);
    const char *report;
};

bool throwLogMessage(const char *, uint64_t &)
{
    throw LogMessage(Error, "free space query failed");
}

bool throwOther(const char *, uint64_t &)
{
    throw std::runtime_error("not a log message");
}

class LogFileWriterEnd : public LogFileTest, public ::testing::WithParamInterface<ThrowingCase> {};

TEST_P(LogFileWriterEnd, LeavesTheMarkerAndQueueingGoesOnWithoutWriting)
{
    auto file = makeLogFile(MainFileSize, MainFilesKept);
    file->setFreeSpaceQuery(GetParam().query);
    file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);

    EXPECT_EQ(captured.waitFor(masked(GetParam().report)), 1u);
    const fs::path marker = directory / LogFile::FailureMarkerName;
    // The writer makes it right after its last word; only a fault waits
    // the whole bound.
    const auto deadline = Clock::now() + 10s;
    while (!fs::exists(marker) && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(fs::exists(marker));

    // Far more lines than the ring holds: none of these calls waits. Short
    // and long lines alike stay queued until the file goes.
    const std::string longLine = std::string(300, 'l') + "\n";
    for (int i = 0; i < 2 * static_cast<int>(LogFile::RingSlots); ++i)
        file->outputMessage(Info, i % 2 == 0 ? "a line nobody writes\n" : longLine.c_str());
    const auto flushStart = Clock::now();
    file->flush(1, 10);
    EXPECT_GE(Clock::now() - flushStart, 3 * 10ms);
    // The file was opened before the query threw, and stays empty.
    EXPECT_EQ(readFile(seriesName(directory, 0)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, LogFileWriterEnd,
    ::testing::Values(ThrowingCase{"LogMessage", throwLogMessage, "E free space query failed"},
                      ThrowingCase{"Other", throwOther,
                                   "S LogFile: Unexpected crash in log thread."}),
    [](const auto &info) { return std::string(info.param.label); });

constexpr std::size_t DeepDirectoryLength = 245;

TEST_F(LogFileTest, NamesTooLongAreRefusedAndTheEarlierConfigurationStays)
{
    const fs::path valid = directory / "valid";
    // A directory of 245 characters: one that every system makes (Windows
    // makes none longer than 247), with no room beside it for a series name.
    const fs::path deep =
        directory / std::string(DeepDirectoryLength - directory.string().size() - 1, 'd');
    fs::create_directories(valid);
    fs::create_directories(deep);
    auto file = makeLogFile(MainFileSize, MainFilesKept);
    file->configure(valid.string().c_str(), TestPrefix, TestExtension, 2);

    // Room left in a 259-character name beside the valid directory, its
    // separator, two digits, the point and the extension.
    const std::size_t room = 259 - valid.string().size() - 1 - 2 - 1 - 3;
    struct Case {
        std::string directory;
        std::string prefix;
        std::string extension;
        uint32_t numberWidth;
    };
    const Case refused[] = {
        {deep.string(), TestPrefix, TestExtension, 2},
        {valid.string(), std::string(300, 'p'), TestExtension, 2},
        {valid.string(), TestPrefix, std::string(300, 'x'), 2},
        {valid.string(), TestPrefix, TestExtension, 300},
        {valid.string(), std::string(room + 1, 'p'), TestExtension, 2},
    };
    std::size_t refusals = 0;
    for (const Case &c : refused) {
        SCOPED_TRACE(c.directory.size() + c.prefix.size() + c.extension.size() + c.numberWidth);
        file->configure(c.directory.c_str(), c.prefix.c_str(), c.extension.c_str(), c.numberWidth);
        EXPECT_EQ(captured.waitFor("the configuration is refused.", ++refusals), refusals);
    }
    LogMessage(Info, "still in the valid file").send();
    waitUntilWritten(*file);
    EXPECT_NE(readFile(seriesName(valid, 0)).find("  still in the valid file\n"), std::string::npos);
    EXPECT_EQ(filesIn(deep), std::vector<std::string>{});

    // One character less fits exactly.
    const std::string longest(room, 'p');
    file->configure(valid.string().c_str(), longest.c_str(), TestExtension, 2);
    LogMessage(Info, "in the longest name").send();
    waitUntilWritten(*file);
    const std::string name = (valid / (longest + "00.log")).string();
    EXPECT_EQ(name.size(), 259u);
    EXPECT_NE(readFile(name).find("  in the longest name\n"), std::string::npos);
}

TEST_F(LogFileTest, DestructionWhileTheWriterSendsItsOwnMessages)
{
    {
        auto file = makeLogFile(MainFileSize, MainFilesKept);
        file->setFreeSpaceQuery(WriterGate::query);
        file->configure(directory.string().c_str(), TestPrefix, TestExtension, 2);
        WriterGate::waitUntilEntered();
        for (int i = 0; i < 200; ++i)
            LogMessage(Info, "queued line %d", i).send();
        // The writer goes on with its warning and its "opened" line while
        // the file is being destroyed.
        WriterGate::release(0);
    }
    EXPECT_EQ(captured.count(masked("W LogFile: Not enough space in directory \""
                                    + directory.string() + "/\".")),
              1u);
    EXPECT_EQ(captured.count("LogFile: File \""), 1u);
}
}
