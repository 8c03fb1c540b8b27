// SPDX-License-Identifier: GPL-3.0-or-later
// The flight recorder's options: their defaults, their ranges taken at both
// edges, and the options that need --record refused without it.

#include "CheckOptions.h"
#include "CommandLineParse.h"
#include "ExitCodes.h"

#include <gtest/gtest.h>

namespace {

// Each test passes an argument list to parse and checks what comes back: options when the list is
// accepted, an exit code and a message in errors when it is refused. Accepted values are compared
// with the constants in check, refused ones with pieces of the message. The limits also stand here
// as literal text, so a changed limit must be changed in both tests.
TEST(RecordOptions, DefaultsEdgesAndTheArgumentsKept)
{
    std::string errors;
    const auto defaults = parse({"--record", "night"}, errors);
    ASSERT_TRUE(defaults.options) << errors;
    EXPECT_EQ(defaults.options->recordDirectory, "night");
    EXPECT_EQ(defaults.options->recordSeconds, check::DefaultRecordSeconds);
    EXPECT_EQ(defaults.options->recordMemoryMb, check::DefaultRecordMemoryMb);
    EXPECT_FALSE(defaults.options->recordAlways);
    // The program's name comes first although the list given to parse does not hold it.
    EXPECT_EQ(defaults.options->arguments, (std::vector<std::string>{"quorvel-check", "--record", "night"}));

    struct Edge {
        const char *seconds, *memory;
        std::chrono::seconds wantSeconds;
        uint64_t wantMemory;
    };
    // The upper edge is text on one side and a constant on the other, so this fails if 3600 and
    // MaxRecordSeconds part ways.
    for (const Edge e : {Edge{"1", "1", std::chrono::seconds(1), 1},
                         Edge{"3600", "1048576", check::MaxRecordSeconds, check::MaxRecordMemoryMb}}) {
        const auto parsed =
            parse({"--record", "r", "--record-seconds", e.seconds, "--record-memory", e.memory, "--record-always"},
                  errors);
        ASSERT_TRUE(parsed.options) << errors;
        EXPECT_EQ(parsed.options->recordSeconds, e.wantSeconds);
        EXPECT_EQ(parsed.options->recordMemoryMb, e.wantMemory);
        EXPECT_TRUE(parsed.options->recordAlways);
    }
}

TEST(RecordOptions, OutOfRangeOrWithoutRecordAreUsageErrors)
{
    struct Bad {
        std::vector<std::string> arguments;
        const char *message;
    };
    // The limits are missed by one: 0 is below 1, 3601 above 3600, 1048577 above 1048576.
    const Bad cases[] = {
        {{"--record", "r", "--record-seconds", "0"}, "seconds as a whole number from 1 to 3600, not \"0\""},
        {{"--record", "r", "--record-seconds", "3601"}, "from 1 to 3600, not \"3601\""},
        {{"--record", "r", "--record-seconds", "-1"}, "from 1 to 3600"},
        {{"--record", "r", "--record-memory", "0"}, "megabytes as a whole number from 1 to 1048576, not \"0\""},
        {{"--record", "r", "--record-memory", "1048577"}, "from 1 to 1048576"},
        {{"--record", ""}, "must not be empty"},
        {{"--record-seconds", "5"}, "--record-seconds requires --record"},
        {{"--record-memory", "64"}, "--record-memory requires --record"},
        {{"--record-always"}, "--record-always requires --record"},
    };
    for (const Bad &c : cases) {
        // Fresh for each case, so that a message left by an earlier one cannot satisfy the search
        // below.
        std::string errors;
        const auto parsed = parse(c.arguments, errors);
        EXPECT_FALSE(parsed.options) << c.arguments.back();
        EXPECT_EQ(parsed.exitCode, check::ExitUsage);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

}  // namespace
