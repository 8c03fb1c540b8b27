// SPDX-License-Identifier: GPL-3.0-or-later
// The named mutex on Windows: a mutex object of the system that another
// process finds by its name.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "NamedMutex.h"

namespace {

// Names of this test process's own, so that runs side by side never meet.
std::string uniqueName(const std::string &prefix, const char *what)
{
    return prefix + "QuorvelTest_" + what + "_" + std::to_string(GetCurrentProcessId());
}

// What another process does to find a running instance.
bool instanceDetected(const std::string &name)
{
    const HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (mutex == nullptr)
        return false;
    CloseHandle(mutex);
    return true;
}

TEST(NamedMutex, TheLogNamesTheMutexAsGiven)
{
    EXPECT_EQ(namedMutexPath("Global\\PelvarTestGUI_Mutex"), "Global\\PelvarTestGUI_Mutex");
    EXPECT_EQ(namedMutexPath("PelvarTestGUI_Mutex"), "PelvarTestGUI_Mutex");
}

class NamedMutexName : public ::testing::TestWithParam<const char *> {};

TEST_P(NamedMutexName, HeldForTheProcessAndSharedBySecondInstances)
{
    const std::string name = uniqueName(GetParam(), "Held");
    EXPECT_FALSE(instanceDetected(name));
    std::string failure;
    ASSERT_TRUE(createNamedMutex(name.c_str(), failure)) << failure;
    EXPECT_TRUE(instanceDetected(name));
    // A second instance starts normally.
    EXPECT_TRUE(createNamedMutex(name.c_str(), failure)) << failure;
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(instanceDetected(name));
}

INSTANTIATE_TEST_SUITE_P(Namespaces, NamedMutexName, ::testing::Values("Global\\", ""),
                         [](const auto &info) { return std::string(*info.param ? "Global" : "Session"); });

// A name that another kind of object holds cannot be had as a mutex: the one
// warning start-up logs says why, and the local name is held instead.
TEST(NamedMutex, ANameThatCannotBeHadGivesOneWarning)
{
    const std::string global = uniqueName("Global\\", "Taken");
    const std::string localTaken = uniqueName("", "LocalTaken");
    const HANDLE events[] = {CreateEventA(nullptr, FALSE, FALSE, global.c_str()),
                             CreateEventA(nullptr, FALSE, FALSE, localTaken.c_str())};
    for (const HANDLE event : events)
        ASSERT_NE(event, nullptr);
    const std::string reason = std::system_category().message(ERROR_INVALID_HANDLE);
    const std::string globalFailure = "Named mutex: mutex \"" + global + "\" cannot be created: " + reason;

    const std::string local = uniqueName("", "Local");
    EXPECT_EQ(takeNamedMutex(global.c_str(), local.c_str()), globalFailure + "; \"" + local + "\" is held instead.");
    EXPECT_TRUE(instanceDetected(local));

    EXPECT_EQ(takeNamedMutex(global.c_str(), localTaken.c_str()),
              globalFailure + "; mutex \"" + localTaken + "\" cannot be created: " + reason +
                  " either; the program runs without a named mutex.");
    EXPECT_FALSE(instanceDetected(global));
    for (const HANDLE event : events)
        CloseHandle(event);
}

}  // namespace
