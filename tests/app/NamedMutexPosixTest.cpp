// SPDX-License-Identifier: GPL-3.0-or-later
// The named mutex: a lock file that other processes can detect, safe in a
// shared directory.

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "NamedMutex.h"

namespace {

// What another process would do to find a running instance: an exclusive
// lock fails while any instance holds its shared one.
bool instanceDetected(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

class NamedMutex : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(directory.isValid()); }
    std::string path(const char *name) const { return directory.filePath(name).toStdString(); }
    QTemporaryDir directory;
};

TEST_F(NamedMutex, NamesMapToTheSharedOrThePerUserDirectory)
{
    const char *saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1234", 1);
    EXPECT_EQ(namedMutexPath("Global\\PelvarTestGUI_Mutex"), "/tmp/PelvarTestGUI_Mutex");
    EXPECT_EQ(namedMutexPath("PelvarTestGUI_Mutex"), "/run/user/1234/PelvarTestGUI_Mutex");
    EXPECT_EQ(namedMutexPath("Global\\"), "");
    EXPECT_EQ(namedMutexPath("Global\\../etc/x"), "");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(namedMutexPath("PelvarTestGUI_Mutex"), "");
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

TEST_F(NamedMutex, HeldForTheProcessAndSharedBySecondInstances)
{
    const std::string lock = path("PelvarTestGUI_Mutex");
    EXPECT_FALSE(instanceDetected(lock));
    const int first = openLockFile(lock);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(instanceDetected(lock));
    // A second instance starts normally.
    const int second = openLockFile(lock);
    EXPECT_GE(second, 0);
    ::close(first);
    EXPECT_TRUE(instanceDetected(lock));
    ::close(second);
    EXPECT_FALSE(instanceDetected(lock));
}

TEST_F(NamedMutex, PlantedFilesAreNeitherFollowedNorTruncatedNorWaitedOn)
{
    const std::string target = path("victim");
    { std::ofstream(target) << "precious"; }
    const std::string link = path("link");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(openLockFile(link), -1);

    const std::string existing = path("existing");
    { std::ofstream(existing) << "kept"; }
    const int fd = openLockFile(existing);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct stat status;
    ASSERT_EQ(::stat(existing.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 4);

    // A pipe would block an ordinary open until a writer came.
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(openLockFile(fifo), -1);
    EXPECT_EQ(openLockFile(directory.path().toStdString()), -1);
}

}  // namespace

namespace {

// A lock file that cannot be taken is said in the one warning start-up logs;
// the per-user name is taken instead when it can be.
TEST_F(NamedMutex, LockFileThatCannotBeTakenGivesOneWarning)
{
    const char *saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    const std::string fifoName = "quorvel-test-fifo-" + std::to_string(::getpid());
    const std::string fifo = "/tmp/" + fifoName;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string global = "Global\\" + fifoName;
    ::setenv("XDG_RUNTIME_DIR", directory.path().toLocal8Bit().constData(), 1);

    EXPECT_EQ(takeNamedMutex(global.c_str(), "local"),
              "Named mutex: lock file \"" + fifo + "\" cannot be taken: No such device or address; \"" +
                  path("local") + "\" is held instead.");
    EXPECT_TRUE(instanceDetected(path("local")));

    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(takeNamedMutex(global.c_str(), "local"),
              "Named mutex: lock file \"" + fifo + "\" cannot be taken: No such device or address; \"local\" has no "
              "place for its lock file either; the program runs without a named mutex.");
    ::unlink(fifo.c_str());
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

}  // namespace
