// SPDX-License-Identifier: GPL-3.0-or-later
// A result file takes its name in one step, over an earlier file of that
// name or none, on Linux and on Windows (where rename refuses an existing
// name): the name holds the new text and the temporary file is gone; a
// move that fails leaves the earlier file as it was. Names are the
// program's UTF-8, also where Windows' ANSI code page has no such letters.

#include "DurableFile.h"

#include "kits/files/Utf8Path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The two ways a temporary file takes its name: at the run's end, and at
// an immediate end by a second stop signal.
enum class Way { Durable, AtOnce };

struct ReplaceCase {
    const char *name;
    Way way;
    bool earlierFile;
    const char *fileName;
};

// Outside every ANSI code page at once.
constexpr char WideName[] = "Łukasz 測試.json";

void PrintTo(const ReplaceCase &c, std::ostream *out) { *out << c.name; }

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool replace(Way way, const fs::path &temporary, const fs::path &path)
{
    if (way == Way::AtOnce)
        return check::replaceFileAtOnce(utf8Text(temporary).c_str(), utf8Text(path).c_str());
    const std::string problem = check::replaceFile(utf8Text(temporary), utf8Text(path));
    EXPECT_EQ(problem, "");
    return problem.empty();
}

class Replace : public ::testing::TestWithParam<ReplaceCase> {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() /
                  ("quorvel-durable-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_P(Replace, GivesTheNewTextItsNameAndLeavesNoTemporaryFile)
{
    const std::string name = GetParam().fileName;
    const fs::path path = folder_ / utf8Path(name);
    const fs::path temporary = folder_ / utf8Path("." + name + ".a1b2c3");
    if (GetParam().earlierFile)
        writeAll(path, "the earlier run's text, longer than the new one\n");
    writeAll(temporary, "new\n");

    ASSERT_TRUE(replace(GetParam().way, temporary, path));

    EXPECT_EQ(readAll(path), "new\n");
    EXPECT_FALSE(fs::exists(temporary));
    const fs::directory_iterator entries(folder_);
    ASSERT_NE(entries, fs::directory_iterator());
    EXPECT_EQ(utf8Text(entries->path().filename()), name);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_P(Replace, ThatFailsLeavesTheEarlierFile)
{
    const std::string name = GetParam().fileName;
    const fs::path path = folder_ / utf8Path(name);
    writeAll(path, "earlier\n");
    const fs::path missing = folder_ / utf8Path("." + name + ".gone00");

    if (GetParam().way == Way::AtOnce)
        EXPECT_FALSE(check::replaceFileAtOnce(utf8Text(missing).c_str(), utf8Text(path).c_str()));
    else
        EXPECT_NE(check::replaceFile(utf8Text(missing), utf8Text(path)), "");
    EXPECT_EQ(readAll(path), "earlier\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, Replace,
                         ::testing::Values(ReplaceCase{"durable_new_name", Way::Durable, false, "run.json"},
                                           ReplaceCase{"durable_over_earlier", Way::Durable, true, WideName},
                                           ReplaceCase{"at_once_new_name", Way::AtOnce, false, WideName},
                                           ReplaceCase{"at_once_over_earlier", Way::AtOnce, true, "run.json"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
