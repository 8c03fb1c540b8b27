// SPDX-License-Identifier: GPL-3.0-or-later
// The process's device library: named by HUDAQ_LIBRARY (the test is run with
// it pointing at a missing file, empty, and at the simulated card), loaded
// once on first use.

#include "HudaqLibrary.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

TEST(ProcessHudaqLibrary, NamedByTheEnvironmentAndLoadedOnceOnFirstUse)
{
    LogCapture capture;
    const char *env = std::getenv("HUDAQ_LIBRARY");
    const std::string expected = env && *env ? env : HUDAQ_VENDOR_LIBRARY;

    // First use from two threads at once: still one load.
    auto other = std::async(std::launch::async, [] { return &hudaqLibrary(); });
    const HudaqLibrary &lib = hudaqLibrary();
    EXPECT_EQ(other.get(), &lib);
    EXPECT_EQ(lib.name(), expected);

    const auto lines = capture.take();
    if (lib.loaded()) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Error);
    EXPECT_NE(lines[0].text.find(expected), std::string::npos) << lines[0].text;
    EXPECT_EQ(lib.openDevice("", 1, 0), 0u) << "no card";
    hudaqLibrary();
    EXPECT_TRUE(capture.take().empty()) << "not loaded again";
}
