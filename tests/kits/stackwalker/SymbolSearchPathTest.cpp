// SPDX-License-Identifier: GPL-3.0-or-later
#include "SymbolSearchPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks how the symbol search path is put together from a given path, the working and program
// directories and these environment variables, and how debugInfoSearchPath turns such a path into
// one for libdwfl. The fixture saves and clears the variables before each of its tests, so a test
// sees just what it sets, and restores them afterwards. A variable the path starts to read has to
// be added here, or the surroundings of the run would change the results.
constexpr const char *Variables[] = {"_NT_SYMBOL_PATH", "_NT_ALTERNATE_SYMBOL_PATH", "SYSTEMROOT",
                                     "SYSTEMDRIVE"};

// Clears the variables the path reads and puts them back afterwards.
class SymbolSearchPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : Variables) {
            const char *value = std::getenv(name);
            // An unset variable is kept apart from one set to empty text, so that TearDown
            // restores either state exactly. The value is copied because getenv's pointer may not
            // survive later changes.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        cwd_ = std::filesystem::current_path().string();
        // The directory of the running executable, which need not be the working directory.
        programDir_ = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    }
    void TearDown() override
    {
        for (auto &[name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string cwd_;
    std::string programDir_;
};

TEST_F(SymbolSearchPath, BuildsTheEntriesInOrder)
{
    // Without SYSTEMDRIVE the server's cache falls back to c:, and unset variables add no empty
    // entries.
    EXPECT_EQ(buildSymbolSearchPath(nullptr, true, true),
              ".;" + cwd_ + ";" + programDir_
                  + ";/usr/lib/debug;SRV*c:\\websymbols*https://debuginfod.debian.net;");

    setenv("_NT_SYMBOL_PATH", "/sym", 1);
    setenv("_NT_ALTERNATE_SYMBOL_PATH", "/alt", 1);
    setenv("SYSTEMROOT", "/win", 1);
    setenv("SYSTEMDRIVE", "d:", 1);
    // SYSTEMROOT gives two entries, /win and /win\system32.
    EXPECT_EQ(buildSymbolSearchPath("/given", true, true),
              "/given;.;" + cwd_ + ";" + programDir_
                  + ";/sym;/alt;/win;/win\\system32;/usr/lib/debug;"
                    "SRV*d:\\websymbols*https://debuginfod.debian.net;");
}

TEST_F(SymbolSearchPath, OptionsLeaveOutTheBuiltPathOrTheServer)
{
    // Without the built path the server is left out too, even though its own flag is true.
    EXPECT_EQ(buildSymbolSearchPath("/given", false, true), "/given;");
    EXPECT_EQ(buildSymbolSearchPath(nullptr, false, false), "");
    EXPECT_EQ(buildSymbolSearchPath(nullptr, true, false),
              ".;" + cwd_ + ";" + programDir_ + ";/usr/lib/debug;");
}

TEST_F(SymbolSearchPath, CutsLongValuesAndTheWholePath)
{
    std::string longValue(3000, 'x');
    setenv("_NT_SYMBOL_PATH", ("/" + longValue).c_str(), 1);
    setenv("_NT_ALTERNATE_SYMBOL_PATH", ("/" + longValue).c_str(), 1);
    setenv("SYSTEMROOT", ("/" + longValue).c_str(), 1);
    std::string path = buildSymbolSearchPath(nullptr, true, true);
    EXPECT_EQ(path.size(), 4096u);
    // One value keeps 1023 characters, the slash and 1022 x's, and makes 1024 with its separator.
    // Four entries of that size alone reach 4096, so the total limit applies as well.
    std::string cutValue = "/" + longValue.substr(0, 1022) + ";";
    EXPECT_NE(path.find(";" + cutValue + cutValue), std::string::npos) << path;
}

TEST(DebugInfoSearchPath, PassesAbsoluteDirectoriesToLibdwfl)
{
    // Relative entries, the server entry and the directory with a colon are dropped; a colon
    // separates entries in the result. ":.debug" is there even for an empty path.
    EXPECT_EQ(debugInfoSearchPath(".;/home/u/run;/opt/app;relative;/with:colon;/usr/lib/debug;"
                                  "SRV*c:\\websymbols*https://debuginfod.debian.net;"),
              ":.debug:/home/u/run:/opt/app:/usr/lib/debug");
    EXPECT_EQ(debugInfoSearchPath(""), ":.debug");
}

}  // namespace
