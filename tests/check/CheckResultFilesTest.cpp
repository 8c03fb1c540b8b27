// SPDX-License-Identifier: GPL-3.0-or-later
// The result-file rules, on the files a user may name: regular files and
// new names are taken; FIFOs, directories, sockets, devices and links to
// them are refused saying which; two outputs naming one file are refused.

#include "ResultFiles.h"
#include "SpecialFiles.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Each test gets its own fixture object and so its own empty directory, which lets several tests
// use names such as "null" or "dir" without meeting.
class ResultFileRules : public ::testing::Test {
protected:
    ResultFileRules()
    {
        // A writable array, since mkdtemp puts the name it chose over the X's in place.
        char pattern[] = "/tmp/quorvel-result-files-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    // remove_all deletes links without following them, so the link to /dev/null goes and the
    // device stays.
    ~ResultFileRules() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(ResultFileRules, RegularFilesAndNewNamesAreTaken)
{
    // The unnamed stream closes at the end of the statement, so the content is written before any
    // check looks at the file.
    std::ofstream(path("old.json")) << "{}";
    std::filesystem::create_symlink(path("old.json"), path("link.json"));
    EXPECT_EQ(check::unsuitableResultPath(path("old.json")), std::nullopt);
    EXPECT_EQ(check::unsuitableResultPath(path("new.json")), std::nullopt);
    EXPECT_EQ(check::unsuitableResultPath(path("link.json")), std::nullopt);
    // An empty path is an output not asked for, and must raise no problem.
    EXPECT_EQ(check::checkResultFiles({{"--csv", path("a.csv")}, {"--json", path("a.json")}, {"--frame-log", ""}}),
              std::nullopt);
}

TEST_F(ResultFileRules, SpecialFilesAndLinksToThemAreRefusedSayingWhich)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(path("dir"));
    std::filesystem::create_symlink("/dev/null", path("null"));
    std::filesystem::create_symlink(path("fifo"), path("to_fifo"));
    ASSERT_TRUE(plantSocket(path("socket")));
    // The reason alone, as unsuitableResultPath returns it; checkResultFiles puts the option and
    // quoted path before it and ", not a regular file" after it.
    const std::pair<const char *, const char *> cases[] = {
        {"fifo", "is a FIFO"},
        {"dir", "is a directory"},
        {"null", "is a link to a character device"},
        {"to_fifo", "is a link to a FIFO"},
        {"socket", "is a socket"},
    };
    for (const auto &[name, why] : cases) {
        EXPECT_EQ(check::unsuitableResultPath(path(name)), std::string(why)) << name;
        // The --csv path is acceptable, so the problem reported has to be the one of --json.
        const auto problem = check::checkResultFiles({{"--csv", path("a.csv")}, {"--json", path(name)}});
        ASSERT_TRUE(problem) << name;
        EXPECT_EQ(*problem, "--json: \"" + path(name) + "\" " + why + ", not a regular file");
    }
}

TEST_F(ResultFileRules, ACharacterDeviceMadeHereIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a character device (mknod) needs root; the link to /dev/null case covers it otherwise";
    // Root may lack the right to make devices too, as in many containers, so a refusal skips the
    // test instead of failing it.
    if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod refused here: " << std::strerror(errno);
    EXPECT_EQ(check::unsuitableResultPath(path("null")), std::string("is a character device"));
}

// A result goes to the file at the end of a chain of links, so that no
// link is ever replaced; a loop of links ends somewhere.
TEST_F(ResultFileRules, AResultGoesWhereItsLinksLead)
{
    std::filesystem::create_directory(path("dir"));
    // A relative target counts from the folder of the link, not from the working directory. The
    // target is never created, so a dangling chain must resolve too.
    std::filesystem::create_symlink("dir/target.json", path("first"));
    std::filesystem::create_symlink("first", path("second"));
    std::filesystem::create_symlink(path("loop-b"), path("loop-a"));
    std::filesystem::create_symlink(path("loop-a"), path("loop-b"));
    EXPECT_EQ(check::resolvedResultPath(path("second")), path("dir/target.json"));
    EXPECT_EQ(check::resolvedResultPath(path("first")), path("dir/target.json"));
    EXPECT_EQ(check::resolvedResultPath(path("plain.json")), path("plain.json"));
    // Either link may be where the walk stops; what matters is that the call returns.
    const std::string loop = check::resolvedResultPath(path("loop-a"));
    EXPECT_TRUE(loop == path("loop-a") || loop == path("loop-b")) << loop;
}

TEST_F(ResultFileRules, TwoOutputsNamingTheSameFileAreRefused)
{
    std::ofstream(path("same.csv")) << "x";
    std::filesystem::create_symlink(path("same.csv"), path("alias.csv"));
    // new.csv never exists here, so its two spellings must be matched by path, while alias.csv
    // matches only once its link is followed.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {path("new.csv"), path("./new.csv")},
        {path("same.csv"), path("alias.csv")},
        {path("new.csv"), path("dir/../new.csv")},
    };
    std::filesystem::create_directory(path("dir"));
    for (const auto &[a, b] : pairs) {
        // The empty --json between the two is passed over, and the message quotes the later
        // spelling, such as "./new.csv" under the test directory.
        const auto problem = check::checkResultFiles({{"--csv", a}, {"--json", ""}, {"--frame-log", b}});
        ASSERT_TRUE(problem) << a << " " << b;
        EXPECT_EQ(*problem, "--csv and --frame-log name the same file \"" + b + "\"");
    }
}

}  // namespace
