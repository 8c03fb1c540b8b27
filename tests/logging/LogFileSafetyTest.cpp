// SPDX-License-Identifier: GPL-3.0-or-later
// What the log file does where it cannot write as asked: a name taken by a
// link or a special file, a directory nobody may write in, a full disk, a
// configuration refused before any target is attached. Nothing is written
// through a link, nothing blocks, and a person learns of it.

#include "LogFileTestSupport.h"

#include "LogMessage.h"
#include "SmallFileSystem.h"
#include "SpecialFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// /dev/zero's own device under the log file's name; where devices cannot be
// made, a link to it.
bool makeZeroDevice(const std::string &name)
{
    return ::mknod(name.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0 || ::symlink("/dev/zero", name.c_str()) == 0;
}

struct TakenCase {
    const char *what;
    std::function<bool(const std::string &)> plant;
    const char *taken;
};

class LogFileSafetyTest : public LogFileTest {
protected:
    // Configures a log file on `directory` with the temporary directory at
    // `temporary`, logs one line and writes it out.
    void logOneLine(const char *line)
    {
        auto file = makeLogFile(MainFileSize, MainFilesKept);
        file->configure(directory.c_str(), TestPrefix, TestExtension, 2);
        LogMessage(Info, "%s", line).send();
        waitUntilWritten(*file);
    }

    fs::path temporary() const { return directory / "tmp"; }
};

TEST_F(LogFileSafetyTest, NameTakenByALinkOrSpecialFileIsRefusedAndTheLogGoesToTheTemporaryDirectory)
{
    const TemporaryDirectory setTemporary(temporary());
    const fs::path target = directory / "target.txt";
    const TakenCase cases[] = {
        {"link to a file", [&](const std::string &name) { return ::symlink(target.c_str(), name.c_str()) == 0; },
         "a symbolic link"},
        {"FIFO", [](const std::string &name) { return ::mkfifo(name.c_str(), 0600) == 0; }, "a special file"},
        {"/dev/zero", makeZeroDevice, nullptr},
        {"socket", plantSocket, "a special file"},
        {"directory", [](const std::string &name) { return ::mkdir(name.c_str(), 0700) == 0; }, "a directory"},
    };
    for (const TakenCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(target) << "keep me";
        const std::string name = seriesName(directory, 0);
        ASSERT_TRUE(c.plant(name));
        const std::string taken = c.taken ? c.taken : fs::is_symlink(name) ? "a symbolic link" : "a special file";
        const std::string refusal = "LogFile: Log file " + name + " is refused: the name is taken by " + taken + ".";
        const std::size_t refusalsBefore = captured.count(refusal);
        testing::internal::CaptureStderr();

        logOneLine(c.what);

        const std::string standardError = testing::internal::GetCapturedStderr();
        EXPECT_EQ(captured.count("E YYYY/MM/DD hh:mm:ss.mmm  " + refusal), refusalsBefore + 1);
        const std::string fallback = "LogFile: Log file " + name + " cannot be opened; the log files go to \"" +
                                     temporary().string() + "/\".";
        EXPECT_NE(standardError.find(fallback + "\n"), std::string::npos) << standardError;
        const std::string content = readFile(seriesName(temporary(), 0));
        EXPECT_NE(content.find(std::string("  ") + c.what + "\n"), std::string::npos) << content;
        EXPECT_NE(content.find(refusal), std::string::npos);
        EXPECT_NE(content.find(fallback), std::string::npos);
        EXPECT_EQ(readFile(target), "keep me");
        fs::remove(name);
        fs::remove(seriesName(temporary(), 0));
    }
}

TEST_F(LogFileSafetyTest, PlantedLinkInTheTemporaryDirectoryIsNeverFollowed)
{
    const TemporaryDirectory setTemporary(temporary());
    const fs::path target = directory / "target.txt";
    std::ofstream(target) << "keep me";
    fs::create_symlink(target, seriesName(temporary(), 0));
    // The log directory itself is missing: the log goes to the temporary
    // directory, where the link waits.
    {
        auto file = makeLogFile(MainFileSize, MainFilesKept);
        file->configure((directory / "missing").c_str(), TestPrefix, TestExtension, 2);
        LogMessage(Info, "a line").send();
        waitUntilWritten(*file);
    }
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_GE(captured.count("LogFile: Log file " + seriesName(temporary(), 0) +
                             " is refused: the name is taken by a symbolic link."),
              1u);
}

TEST_F(LogFileSafetyTest, MarkerFileIsNeverWrittenThroughALink)
{
    // The writer ends with an exception when the free-space query throws;
    // it then creates the marker file, here a planted link.
    const fs::path target = directory / "target.txt";
    std::ofstream(target) << "keep me";
    fs::create_symlink(target, directory / LogFile::FailureMarkerName);
    {
        auto file = makeLogFile(MainFileSize, MainFilesKept);
        file->setFreeSpaceQuery([](const char *, uint64_t &) -> bool { throw std::runtime_error("no"); });
        file->configure(directory.c_str(), TestPrefix, TestExtension, 2);
        ASSERT_EQ(captured.waitFor("LogFile: Unexpected crash in log thread."), 1u);
    }
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_TRUE(fs::is_symlink(directory / LogFile::FailureMarkerName));
}

TEST_F(LogFileSafetyTest, DirectoryNobodyMayWriteInSendsTheLogToTheTemporaryDirectory)
{
    SmallFileSystem readOnly(64 * 1024, SmallFileSystem::ReadOnly);
    SKIP_UNLESS_MOUNTED(readOnly);
    const TemporaryDirectory setTemporary(temporary());
    testing::internal::CaptureStderr();
    {
        auto file = makeLogFile(MainFileSize, MainFilesKept);
        file->configure(readOnly.path().c_str(), TestPrefix, TestExtension, 2);
        LogMessage(Info, "a line").send();
        waitUntilWritten(*file);
    }
    const std::string standardError = testing::internal::GetCapturedStderr();
    const std::string notice = "LogFile: Directory \"" + readOnly.path() +
                               "\" does not exist or cannot be written; the log files go to \"" +
                               temporary().string() + "/\".";
    EXPECT_EQ(standardError, notice + "\n");
    // In the log right behind the header, although no target was attached
    // when it was said.
    const std::vector<std::string> lines = splitLines(maskTimes(readFile(seriesName(temporary(), 0))));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "W YYYY/MM/DD hh:mm:ss.mmm  " + notice + "\n");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "I YYYY/MM/DD hh:mm:ss.mmm  a line\n"), lines.end());
}

TEST_F(LogFileSafetyTest, FullDiskLeavesWholeLinesAndSaysWhatWasLostOnceThereIsRoomAgain)
{
    SmallFileSystem disk(64 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    auto file = makeLogFile(MainFileSize, MainFilesKept);
    file->configure(disk.path().c_str(), TestPrefix, TestExtension, 2);
    waitUntilWritten(*file);
    const std::string name = seriesName(disk.path(), 0);
    disk.fill("filler");
    // Each line at most fills what is left of the last page.
    for (int i = 0; i < 200; ++i) {
        LogMessage(Info, "line %d %s", i, std::string(100, '.').c_str()).send();
        file->flush(2, 1);
    }
    waitUntilWritten(*file);
    const std::string whileFull = readFile(name);
    ASSERT_FALSE(whileFull.empty());
    EXPECT_EQ(whileFull.back(), '\n') << "the file ends on a whole line";

    fs::remove(fs::path(disk.path()) / "filler");
    LogMessage(Info, "after the disk had room again").send();
    waitUntilWritten(*file);
    // The warning is sent after the first line that could be written.
    ASSERT_EQ(captured.waitFor("lines could not be written to the log file, the first at"), 1u);
    waitUntilWritten(*file);
    const std::string content = readFile(name);
    EXPECT_EQ(content.substr(0, whileFull.size()), whileFull);
    EXPECT_NE(content.find("  after the disk had room again\n"), std::string::npos);
    EXPECT_NE(content.find("lines could not be written to the log file, the first at "), std::string::npos);
    EXPECT_EQ(content.back(), '\n');
}

TEST_F(LogFileSafetyTest, ConfigurationRefusedBeforeAnyTargetIsAttachedIsSaidOnStandardError)
{
    // The log directory cannot be used and the temporary directory's name
    // is longer than the series allows.
    const fs::path longTemporary = directory / std::string(250, 't');
    const TemporaryDirectory setTemporary(longTemporary);
    testing::internal::CaptureStderr();
    {
        LogFile file(MainFileSize, MainFilesKept);
        file.configure((directory / "missing").c_str(), TestPrefix, TestExtension, 2);
    }
    const std::string standardError = testing::internal::GetCapturedStderr();
    EXPECT_NE(standardError.find("LogFile: Names of log files in \"" + longTemporary.string() +
                                 "/\" beginning with \"Pelvar_GUI\" and ending in \".log\" would be longer "
                                 "than 259 characters; the configuration is refused.\n"),
              std::string::npos)
        << standardError;
}

}  // namespace
