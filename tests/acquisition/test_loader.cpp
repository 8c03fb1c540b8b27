// SPDX-License-Identifier: GPL-3.0-or-later
// The loader: the five functions by name, and a library that cannot be used
// logged once at level 2 (E) and treated as no card.

#include "HudaqLibrary.h"
#include "LoaderReasons.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Loads one usable library and three unusable ones through HudaqLibrary and checks both the
// results of its five calls and the log. One capture serves the whole process, so each check
// empties it with take() first, and what is found later belongs to the load just made. A library
// that did not load must still be callable: expectNoCard expects zero, null or negative results
// from it.
LogCapture &capture()
{
    static LogCapture target;
    return target;
}

// The calls a program makes find no card.
void expectNoCard(const HudaqLibrary &lib)
{
    EXPECT_EQ(lib.openDevice("", 1, 0), 0u);
    EXPECT_EQ(lib.deviceResources(1), nullptr);
    uint64_t bus = 0;
    void *host = nullptr;
    uint32_t size = 0;
    EXPECT_LT(lib.dmaInfo(1, &bus, &host, &size), 0);
    EXPECT_LT(lib.waitForIrq(1, 10, 1), 0);
    // Has no result to check; it only has to return.
    lib.closeDevice(1);
}

}  // namespace

TEST(HudaqLoader, LoadsALibraryAndCallsItsFiveFunctions)
{
    capture().take();
    const HudaqLibrary lib(HUDAQ_SIM_LIBRARY);
    EXPECT_TRUE(lib.loaded());
    EXPECT_TRUE(capture().take().empty());

    // Set before the device is opened, so the simulated card starts on a manual clock.
    setenv("HUDAQ_SIM", "clock=manual", 1);
    const HUDAQHANDLE h = lib.openDevice("", 1, 0);
    ASSERT_NE(h, 0u);
    EXPECT_NE(lib.deviceResources(h), nullptr);
    uint64_t bus = 0;
    void *host = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(lib.dmaInfo(h, &bus, &host, &size), 0);
    EXPECT_NE(host, nullptr);
    EXPECT_EQ(lib.waitForIrq(h, 0, 1), 0);
    lib.closeDevice(h);
    EXPECT_EQ(lib.deviceResources(h), nullptr) << "closed";
    unsetenv("HUDAQ_SIM");
}

TEST(HudaqLoader, UnusableLibraryIsOneErrorLineAndNoCard)
{
    struct Case {
        const char *library;
        std::string reason;  // part of the loader's reason
    };
    // The third library can be opened but lacks one function, and the log line has to name it.
    const Case cases[] = {
        {"/nonexistent/libhudaq.so", missingLibraryReason()},
        {HUDAQ_NOT_A_LIBRARY, notALibraryReason()},
        {HUDAQ_INCOMPLETE_LIBRARY, "HudaqWaitForIrq"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.library);
        capture().take();
        const HudaqLibrary lib(c.library);
        EXPECT_FALSE(lib.loaded());
        const auto lines = capture().take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, Error);
        EXPECT_EQ(lines[0].text[0], 'E');
        EXPECT_NE(lines[0].text.find(std::string("\"") + c.library + "\""), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.reason), std::string::npos) << lines[0].text;
        expectNoCard(lib);
        EXPECT_TRUE(capture().take().empty()) << "logged once, not per call";
    }
}
