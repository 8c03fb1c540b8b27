// SPDX-License-Identifier: GPL-3.0-or-later
// Configuration: HUDAQ_SIM keys and values, and what a bad one gives.

#include "SimCardTest.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Config = SimCardTest;

// Opens with HUDAQ_SIM = config and returns what went to standard error.
std::string openFailing(const HudaqLibrary &lib, const char *config, HUDAQHANDLE *handle)
{
    setenv("HUDAQ_SIM", config, 1);
    // Capturing must begin before openDevice, because the message is written during that call.
    testing::internal::CaptureStderr();
    *handle = lib.openDevice("", 1, 0);
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST_F(Config, BadKeyOrValueGivesOneLineNamingItAndNoCard)
{
    struct Case {
        const char *config;
        const char *named;  // what the line must name
    };
    const Case cases[] = {
        {"colour=red", "\"colour\""},
        {"width", "\"width\" is not a key=value pair"},
        {"width=abc", "for width"},
        {"width=15", "for width"},
        {"width=70000", "for width"},
        {"height=0", "for height"},
        {"height=-5", "for height"},
        {"rate1=-1", "for rate1"},
        {"rate1=1.2345", "for rate1"},
        {"rate2=1000.5", "for rate2"},
        {"rate2=", "for rate2"},
        {"pattern=plaid", "for pattern"},
        {"bandwidth=0", "for bandwidth"},
        {"buffer=4096", "for buffer"},
        {"busaddr=xyz", "for busaddr"},
        {"busaddr=1002", "for busaddr"},  // not 4-byte aligned
        {"fault=nocard+bogus", "\"bogus\""},
        {"fault=", "for fault"},
        {"resizeevery=0", "for resizeevery"},
        {"clock=slow", "for clock"},
        {"bitflip=0.5", "for bitflip"},
        {"bitflip=abc", "for bitflip"},
        {"bitflip=-1e-6", "for bitflip"},
        {"bitflip=1e-6x", "for bitflip"},
        {"width=4096,height=3072,buffer=16", "buffer"},
        {"busaddr=FFFFFFFFFFF00000", "busaddr"},
        // Line breaks and other control bytes in what is quoted stay escapes
        // (found by fuzzing): the error is still one line.
        {"fault=dma\n\ninfo", "\"dma\\x0A\\x0Ainfo\""},
        {"wid\rth\n=1", "\"wid\\x0Dth\\x0A\""},
        {"pattern=\"bars\"\x7F", "\"\\x22bars\\x22\\x7F\""},
        {"\n", "\"\\x0A\" is not a key=value pair"},
    };
    for (const Case &c : cases) {
        HUDAQHANDLE handle = 0;
        const std::string err = openFailing(lib, c.config, &handle);
        EXPECT_EQ(handle, 0u) << c.config;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.config << ": " << err;
        EXPECT_EQ(err.rfind("hudaq_sim: HUDAQ_SIM: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.named), std::string::npos) << c.config << ": " << err;
        if (handle)
            lib.closeDevice(handle);
    }
}

TEST_F(Config, EveryKeyTakesEffect)
{
    // The blanks around the keys and the trailing comma are deliberate input: both must be
    // accepted.
    ASSERT_NO_FATAL_FAILURE(open(" width=800 , height=600,rate1=10,rate2=5,pattern=checkers,bandwidth=200,"
                                 "buffer=8,busaddr=0x10000,fault=wrongid+lostirq,resizeevery=7,"));
    // Width sits in the upper 16 bits and height in the lower.
    EXPECT_EQ(reg0(FRAME_FORMAT), 800u << 16 | 600u);
    EXPECT_EQ(bus, 0x10000u);
    // The buffer key counts MiB, so 8 becomes 8 << 20 bytes.
    EXPECT_EQ(bufferSize, 8u << 20);
    EXPECT_EQ(hudaqSimFaults(h), int64_t(HUDAQ_SIM_FAULT_WRONGID | HUDAQ_SIM_FAULT_LOSTIRQ));
    startVideo();
    advanceMs(1000);
    EXPECT_EQ(counters().frames1, 10u);
    EXPECT_EQ(counters().frames2, 5u);
    HudaqSimFrameInfo info{};
    ASSERT_EQ(hudaqSimCurrentFrame(h, &info), 0);
    EXPECT_EQ(info.pattern, uint32_t(HUDAQ_SIM_PATTERN_CHECKERS));

    ASSERT_EQ(hudaqSimSetFaults(h, 0), 0);
    const uint32_t bytes = 800 * 600 * 4;
    startFrameTransfer(*card, host, bus, 0, readFrameId(*card), bytes);
    // The transfer needs 1,920,000 bytes / 200 MB/s = 9.6 ms, so 10 ms is enough to complete it.
    advanceMs(10);
    const HudaqSimDescriptorRecord d = lastDescriptor();
    ASSERT_EQ(d.outcome, HUDAQ_SIM_DMA_COMPLETED);
    EXPECT_EQ(d.endNs - d.startNs, int64_t(bytes) * 1000 / 200) << "200 MB/s";
}

TEST_F(Config, EmptyConfigurationGivesTheDefaults)
{
    // Naming the clock keeps open from adding a prefix, so every other key is left out.
    ASSERT_NO_FATAL_FAILURE(open("clock=manual"));
    EXPECT_EQ(reg0(FRAME_FORMAT), 640u << 16 | 480u);
    // This default lies above 4 GiB, so transfers in other tests need the high address word too.
    EXPECT_EQ(bus, 0x280000000u);
    EXPECT_EQ(bufferSize, 64u << 20);
    EXPECT_EQ(hudaqSimFaults(h), 0);
}

TEST_F(Config, OnlyCardNumberOneExists)
{
    // openDevice is called directly because open expects a card; 2 and 0 are the neighbours of the
    // one valid number.
    setenv("HUDAQ_SIM", "", 1);
    EXPECT_EQ(lib.openDevice("", 2, 0), 0u);
    EXPECT_EQ(lib.openDevice("", 0, 0), 0u);
}
