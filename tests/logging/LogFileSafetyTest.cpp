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
#include <iostream>
#include <optional>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// /dev/zero's own device under the log file's name; where devices cannot be
// made, a link to it.
bool makeZeroDevice(const std::string &name)
{
    // Making a device usually needs root. The two ways leave different kinds of file behind, which
    // is why this case has no fixed wording in the table below.
    return ::mknod(name.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0 || ::symlink("/dev/zero", name.c_str()) == 0;
}

// One way of occupying the log file's name before the log is configured.
struct TakenCase {
    const char *what;
    // Gets the full file name and returns whether it could put something there.
    std::function<bool(const std::string &)> plant;
    // The refusal's words for what it found, or null when that depends on what plant managed to
    // create.
    const char *taken;
};

// Adds what the tests here share: logging a single line from start to end, and the paths the log
// falls back to below a temporary directory inside the test's own directory.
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
    // Where the log goes when it falls back.
    fs::path fallback() const { return ownTemporaryFolder(temporary()); }
};

// For each kind of obstacle, the refusal and the change of directory must be reported, the line
// must arrive in the fallback file, and whatever a link points to must stay as it was.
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
        // Written anew for each case, so that a change made in one cannot be mistaken for the
        // result of another.
        std::ofstream(target) << "keep me";
        const std::string name = seriesName(directory, 0);
        ASSERT_TRUE(c.plant(name));
        // For /dev/zero the expected words follow from what is really there: a link where the
        // device could not be made.
        const std::string taken = c.taken ? c.taken : fs::is_symlink(name) ? "a symbolic link" : "a special file";
        const std::string refusal = "LogFile: Log file " + name + " is refused: the name is taken by " + taken + ".";
        // The captured messages add up over the cases, and the FIFO and the socket give the same
        // text under the same name, so only the increase counts.
        const std::size_t refusalsBefore = captured.count(refusal);
        testing::internal::CaptureStderr();

        logOneLine(c.what);

        const std::string standardError = testing::internal::GetCapturedStderr();
        EXPECT_EQ(captured.count("E YYYY/MM/DD hh:mm:ss.mmm  " + refusal), refusalsBefore + 1);
        const std::string fallbackNotice = "LogFile: Log file " + name + " cannot be opened; the log files go to \"" +
                                           fallback().string() + "/\".";
        EXPECT_NE(standardError.find(fallbackNotice + "\n"), std::string::npos) << standardError;
        // Both notices belong in the fallback file along with the line, so a reader of that log
        // learns why it is there.
        const std::string content = readFile(seriesName(fallback(), 0));
        EXPECT_NE(content.find(std::string("  ") + c.what + "\n"), std::string::npos) << content;
        EXPECT_NE(content.find(refusal), std::string::npos);
        EXPECT_NE(content.find(fallbackNotice), std::string::npos);
        EXPECT_EQ(readFile(target), "keep me");
        // The next case plants something under the same name, and its fallback file must not hold
        // lines from this one.
        fs::remove(name);
        fs::remove(seriesName(fallback(), 0));
    }
}

// The fallback directory gets the same protection as the log directory: a link under the first
// file name there is refused, not followed.
TEST_F(LogFileSafetyTest, PlantedLinkInTheTemporaryDirectoryIsNeverFollowed)
{
    const TemporaryDirectory setTemporary(temporary());
    const fs::path target = directory / "target.txt";
    std::ofstream(target) << "keep me";
    fs::create_symlink(target, seriesName(fallback(), 0));
    // The log directory itself is missing: the log goes to the temporary
    // directory, where the link waits.
    {
        auto file = makeLogFile(MainFileSize, MainFilesKept);
        file->configure((directory / "missing").c_str(), TestPrefix, TestExtension, 2);
        LogMessage(Info, "a line").send();
        waitUntilWritten(*file);
    }
    EXPECT_EQ(readFile(target), "keep me");
    // A lower bound, since the name may be tried more than once.
    EXPECT_GE(captured.count("LogFile: Log file " + seriesName(fallback(), 0) +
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
        // Called by the log's writer, so the exception ends the writer and not the test.
        file->setFreeSpaceQuery([](const char *, uint64_t &) -> bool { throw std::runtime_error("no"); });
        file->configure(directory.c_str(), TestPrefix, TestExtension, 2);
        // The writer runs in its own thread; waiting for its message makes sure the failure has
        // been handled before the files are checked.
        ASSERT_EQ(captured.waitFor("LogFile: Unexpected crash in log thread."), 1u);
    }
    EXPECT_EQ(readFile(target), "keep me");
    // The link must still be there as well: the marker neither goes through it nor takes its
    // place.
    EXPECT_TRUE(fs::is_symlink(directory / LogFile::FailureMarkerName));
}

TEST_F(LogFileSafetyTest, DirectoryNobodyMayWriteInSendsTheLogToTheTemporaryDirectory)
{
    // A read-only mount refuses writes even to root, which permission bits on a directory would
    // not.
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
                               fallback().string() + "/\".";
    // Compared as a whole, so that nothing else may appear on standard error.
    EXPECT_EQ(standardError, notice + "\n");
    // In the log right behind the header, although no target was attached
    // when it was said.
    const std::vector<std::string> lines = splitLines(maskTimes(readFile(seriesName(fallback(), 0))));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "W YYYY/MM/DD hh:mm:ss.mmm  " + notice + "\n");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "I YYYY/MM/DD hh:mm:ss.mmm  a line\n"), lines.end());
}

// Runs the log through three states: room, no room, and room again. The file must end on a whole
// line while the disk is full, keep its earlier content, and later tell how many lines were lost.
TEST_F(LogFileSafetyTest, FullDiskLeavesWholeLinesAndSaysWhatWasLostOnceThereIsRoomAgain)
{
    SmallFileSystem disk(64 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    auto file = makeLogFile(MainFileSize, MainFilesKept);
    file->configure(disk.path().c_str(), TestPrefix, TestExtension, 2);
    waitUntilWritten(*file);
    const std::string name = seriesName(disk.path(), 0);
    // Takes the remaining room after the log file has been opened and its header written, so that
    // it is the later lines that fail.
    disk.fill("filler");
    // Each line at most fills what is left of the last page.
    for (int i = 0; i < 200; ++i) {
        // A line is about 136 bytes with its prefix, so 200 of them come to some 27000 bytes, far
        // more than a 4096-byte page can still take.
        LogMessage(Info, "line %d %s", i, std::string(100, '.').c_str()).send();
        file->flush(2, 1);
    }
    waitUntilWritten(*file);
    const std::string whileFull = readFile(name);
    // Must stop here when empty, because back() on an empty string is undefined.
    ASSERT_FALSE(whileFull.empty());
    EXPECT_EQ(whileFull.back(), '\n') << "the file ends on a whole line";

    fs::remove(fs::path(disk.path()) / "filler");
    LogMessage(Info, "after the disk had room again").send();
    waitUntilWritten(*file);
    // The warning is sent after the first line that could be written.
    ASSERT_EQ(captured.waitFor("lines could not be written to the log file, the first at"), 1u);
    // Waits a second time because the warning is itself a log line and has to reach the file
    // before it is read.
    waitUntilWritten(*file);
    const std::string content = readFile(name);
    // What was written before must still be the start of the file: the recovery appends and does
    // not rewrite.
    EXPECT_EQ(content.substr(0, whileFull.size()), whileFull);
    EXPECT_NE(content.find("  after the disk had room again\n"), std::string::npos);
    EXPECT_NE(content.find("lines could not be written to the log file, the first at "), std::string::npos);
    EXPECT_EQ(content.back(), '\n');
}

// The refusal has to be seen on standard error, as no log file takes it. configure prints it and
// returns here; an exception would fail the test.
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
    EXPECT_NE(standardError.find("LogFile: Names of log files in \"" + ownTemporaryFolder(longTemporary).string() +
                                 "/\" beginning with \"Pelvar_GUI\" and ending in \".log\" would be longer "
                                 "than 259 characters; the configuration is refused.\n"),
              std::string::npos)
        << standardError;
}

// Sets or clears an environment variable for one test and puts it back.
class ScopedVariable {
public:
    // Keeps the name as a pointer, so it must outlive the object; the tests pass literals. The old
    // value is copied, because the pointer from getenv may not survive the change.
    ScopedVariable(const char *name, const std::optional<std::string> &value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            previous_ = old;
        set(value);
    }
    ~ScopedVariable() { set(previous_); }

private:
    // No value means the variable is removed, which is different from setting it to empty text.
    void set(const std::optional<std::string> &value)
    {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char *name_;
    std::optional<std::string> previous_;
};

// Where the log of a run whose log directory is missing ends up.
enum class Outcome {
    OwnFolder,         // this user's folder below TMPDIR
    RuntimeDirectory,  // XDG_RUNTIME_DIR
    Nowhere,           // configure refuses: nothing can be written
    FileRefused,       // the folder is used, but the file in it is not ours
};

// One state of TMPDIR and the runtime directory, with the place where the log must then end up.
struct FallbackCase {
    const char *what;
    // Prepares TMPDIR and this user's folder in it; an empty answer goes
    // on, anything else is why the case is skipped.
    std::function<std::string(const fs::path &temporary, const fs::path &own)> prepare;
    bool runtimeDirectory;  // XDG_RUNTIME_DIR names a folder fit for the log
    Outcome outcome;
};

// Falls back to 65534, the customary number, where the user database has no such entry.
uid_t nobody()
{
    const struct passwd *entry = ::getpwnam("nobody");
    return entry != nullptr ? entry->pw_uid : static_cast<uid_t>(65534);
}

// Answers in the form FallbackCase::prepare uses: empty when the action worked, otherwise the
// reason for skipping. Without root the action is not tried.
std::string asRoot(const std::function<bool()> &action)
{
    if (::geteuid() != 0)
        return "giving a file to another user needs root";
    return action() ? "" : "cannot give a file to another user";
}

// The log directory is missing in each case, so the choice is between this user's folder below
// TMPDIR, the runtime directory and refusing. A folder that is a link, open to others or owned by
// someone else must not be used.
TEST_F(LogFileSafetyTest, TemporaryFallbackUsesOnlyAFolderAndFileOfThisUser)
{
    const fs::path runtime = directory / "runtime";
    fs::create_directory(runtime);
    // Open to its owner alone, which makes it fit for the log; the cases differ in whether the
    // variable names it.
    fs::permissions(runtime, fs::perms::owner_all);
    const fs::path elsewhere = directory / "elsewhere";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms::owner_all);
    const auto nothing = [](const fs::path &, const fs::path &) { return std::string(); };
    // The link leads to a folder that would itself be acceptable, so being a link is the one
    // reason to reject it.
    const auto link = [&](const fs::path &, const fs::path &own) {
        fs::create_directory_symlink(elsewhere, own);
        return std::string();
    };
    const auto openToOthers = [](const fs::path &, const fs::path &own) {
        fs::create_directory(own);
        // Sets the mode explicitly, because the one given at creation is reduced by the umask.
        fs::permissions(own, fs::perms::all);
        return std::string();
    };
    const auto othersFolder = [](const fs::path &, const fs::path &own) {
        fs::create_directory(own);
        fs::permissions(own, fs::perms::owner_all);
        // The mode is as strict as required, so just the owner is wrong. A group of -1 leaves the
        // group unchanged.
        return asRoot([&] { return ::chown(own.c_str(), nobody(), static_cast<gid_t>(-1)) == 0; });
    };
    // The file lies in TMPDIR itself and not in the user's folder, so it must not stand in the
    // way: the expected outcome is OwnFolder.
    const auto othersFileInTemporary = [](const fs::path &temporary, const fs::path &) {
        const fs::path name = temporary / (std::string(TestPrefix) + "00." + TestExtension);
        std::ofstream(name) << "not ours\n";
        return asRoot([&] { return ::chown(name.c_str(), nobody(), static_cast<gid_t>(-1)) == 0; });
    };
    // The folder is acceptable and the file in it is not, so the folder is chosen first and
    // opening the file fails afterwards.
    const auto othersFileInOwnFolder = [](const fs::path &, const fs::path &own) {
        fs::create_directory(own);
        fs::permissions(own, fs::perms::owner_all);
        const fs::path name = own / (std::string(TestPrefix) + "00." + TestExtension);
        std::ofstream(name) << "not ours\n";
        return asRoot([&] { return ::chown(name.c_str(), nobody(), static_cast<gid_t>(-1)) == 0; });
    };
    const FallbackCase cases[] = {
        {"nothing in the way", nothing, false, Outcome::OwnFolder},
        {"another user's file under the log's name in TMPDIR", othersFileInTemporary, false, Outcome::OwnFolder},
        {"link at the folder's name", link, true, Outcome::RuntimeDirectory},
        {"link at the folder's name, no runtime directory", link, false, Outcome::Nowhere},
        {"folder open to others", openToOthers, true, Outcome::RuntimeDirectory},
        {"another user's folder", othersFolder, false, Outcome::Nowhere},
        {"another user's file in the folder", othersFileInOwnFolder, false, Outcome::FileRefused},
    };
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path temporary = directory / "tmp";
        const TemporaryDirectory setTemporary(temporary);
        // Holds the user's number, so users sharing one TMPDIR get separate folders.
        const fs::path own = temporary / ("quorvel-" + std::to_string(::geteuid()));
        const std::string skipped = c.prepare(temporary, own);
        if (!skipped.empty()) {
            std::cout << "[ SKIPPED  ] " << c.what << ": " << skipped << "\n";
            // The skipped case may have left files behind, and the clean-up at the end of the loop
            // is not reached from here.
            fs::remove_all(temporary);
            continue;
        }
        // The variable is removed when the case has no runtime directory; otherwise the real one
        // of the person running the test could take the log.
        const ScopedVariable setRuntime("XDG_RUNTIME_DIR",
                                        c.runtimeDirectory ? std::optional(runtime.string()) : std::nullopt);
        const std::string line = std::string("a line for ") + c.what;
        std::string refusal;
        testing::internal::CaptureStderr();
        {
            auto file = makeLogFile(MainFileSize, MainFilesKept);
            try {
                file->configure((directory / "missing").c_str(), TestPrefix, TestExtension, 2);
                LogMessage(Info, "%s", line.c_str()).send();
                waitUntilWritten(*file);
            } catch (const LogMessage &failure) {
                refusal = failure.text();
            }
        }
        const std::string standardError = testing::internal::GetCapturedStderr();
        const std::string inOwn = readFile(seriesName(own, 0));
        const std::string inRuntime = readFile(seriesName(runtime, 0));
        // Position 0 means the text begins with the refusal; an empty text gives npos, as the
        // other outcomes expect.
        EXPECT_EQ(refusal.find("LogFile: the log cannot be written anywhere: directory \""),
                  c.outcome == Outcome::Nowhere ? 0 : std::string::npos)
            << refusal;
        // The line names its case, so text left from another case cannot satisfy this. Both places
        // are checked each time, so a line in the wrong one fails too.
        EXPECT_EQ(inOwn.find(line) != std::string::npos, c.outcome == Outcome::OwnFolder) << inOwn;
        EXPECT_EQ(inRuntime.find(line) != std::string::npos, c.outcome == Outcome::RuntimeDirectory) << inRuntime;
        const std::string nowhere = "LogFile: the log cannot be written anywhere: log file " + seriesName(own, 0) +
                                    " cannot be opened";
        EXPECT_EQ(standardError.find(nowhere) != std::string::npos, c.outcome == Outcome::FileRefused)
            << standardError;
        // The first and last position are equal when the text occurs once, and both are npos when
        // it does not occur.
        EXPECT_EQ(standardError.find(nowhere), standardError.rfind(nowhere)) << "said once, not for every line";
        // The other user's file must not have been extended or replaced.
        if (c.outcome == Outcome::FileRefused)
            EXPECT_EQ(inOwn, "not ours\n");
        EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing written through the link";
        // Removes a planted link without following it, so elsewhere survives for the next case.
        fs::remove_all(temporary);
        fs::remove(seriesName(runtime, 0));
    }
}

// Here TMPDIR exists but no folder can be made in it. With a runtime directory the log goes there;
// without one configure must throw.
TEST_F(LogFileSafetyTest, TemporaryDirectoryNobodyMayWriteInLeavesOnlyTheRuntimeDirectory)
{
    SmallFileSystem readOnly(64 * 1024, SmallFileSystem::ReadOnly);
    SKIP_UNLESS_MOUNTED(readOnly);
    const TemporaryDirectory setTemporary(readOnly.path());
    const fs::path runtime = directory / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    for (const bool withRuntime : {true, false}) {
        // Tells the two rounds apart in a failure, since both run the same checks.
        SCOPED_TRACE(withRuntime ? "with XDG_RUNTIME_DIR" : "without XDG_RUNTIME_DIR");
        const ScopedVariable setRuntime("XDG_RUNTIME_DIR",
                                        withRuntime ? std::optional(runtime.string()) : std::nullopt);
        std::string refusal;
        {
            auto file = makeLogFile(MainFileSize, MainFilesKept);
            try {
                file->configure((directory / "missing").c_str(), TestPrefix, TestExtension, 2);
                LogMessage(Info, "a line").send();
                waitUntilWritten(*file);
            } catch (const LogMessage &failure) {
                refusal = failure.text();
            }
        }
        // Without a runtime directory the file must not hold the line either, although the folder
        // exists: the variable decides, not the folder.
        EXPECT_EQ(readFile(seriesName(runtime, 0)).find("  a line\n") != std::string::npos, withRuntime);
        EXPECT_EQ(refusal.find("LogFile: the log cannot be written anywhere: directory \""),
                  withRuntime ? std::string::npos : 0)
            << refusal;
        // Otherwise a file from the first round would still be found in the second.
        fs::remove(seriesName(runtime, 0));
    }
}

}  // namespace
