// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary file a result is written to: created under a name of its
// own beside the result's, opened again emptied, and removed, by its UTF-8
// name, also where Windows' ANSI code page has no such letters.

#include "UniqueFile.h"

#include "kits/files/Utf8Path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Placeholders = "XXXXXX";

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool writeAll(int descriptor, std::string_view text)
{
    return ::write(descriptor, text.data(), text.size()) == static_cast<long>(text.size()) &&
           ::close(descriptor) == 0;
}

class UniqueFile : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("quorvel-unique-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The one entry of the folder, by its UTF-8 name; empty when there is
    // none or more than one.
    std::string onlyEntry() const
    {
        fs::directory_iterator entries(folder_);
        if (entries == fs::directory_iterator())
            return {};
        const std::string name = utf8Text(entries->path().filename());
        return ++entries == fs::directory_iterator() ? name : std::string();
    }

    fs::path folder_;
};

TEST_P(UniqueFile, IsCreatedReopenedEmptiedAndRemovedUnderItsName)
{
    const std::string stem = "." + std::string(GetParam()) + ".";
    std::string pattern = utf8Text(folder_ / utf8Path(stem + std::string(Placeholders)));

    const int created = check::createUniqueFile(pattern.data());
    ASSERT_GE(created, 0);
    ASSERT_TRUE(writeAll(created, "the first text, longer than the second\n"));
    const std::string name = onlyEntry();
    EXPECT_EQ(name.substr(0, stem.size()), stem);
    EXPECT_EQ(name.size(), stem.size() + Placeholders.size());
    EXPECT_EQ(utf8Text(utf8Path(pattern).filename()), name);

    const int reopened = check::reopenUniqueFile(pattern.c_str());
    ASSERT_GE(reopened, 0);
    ASSERT_TRUE(writeAll(reopened, "second\n"));
    EXPECT_EQ(readAll(utf8Path(pattern)), "second\n");

    EXPECT_TRUE(check::removeUniqueFile(pattern.c_str()));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 0);
    EXPECT_FALSE(check::removeUniqueFile(pattern.c_str()));
}

// Outside every ANSI code page at once, and plain ASCII.
INSTANTIATE_TEST_SUITE_P(Names, UniqueFile, ::testing::Values("run.json", "Łukasz 測試.json"),
                         [](const auto &info) { return info.index == 0 ? "ascii" : "outside_the_code_page"; });

}  // namespace
