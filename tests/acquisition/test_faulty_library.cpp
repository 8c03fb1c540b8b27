// SPDX-License-Identifier: GPL-3.0-or-later
// Values a loaded device library hands back are checked where they are used:
// a record or DMA buffer that the program cannot use safely is refused with
// one level 2 (E) line the first time in a run, and treated as a null record
// or a failed HudaqGetDMAinfo. Run with HUDAQ_LIBRARY naming the faulty
// library of faulty_hudaq.cpp.

#include "CardAccess.h"
#include "FrameTransfer.h"
#include "HudaqLibrary.h"
#include "InterruptThread.h"
#include "LogCapture.h"
#include "RegisterAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

class AccessCount : public RegisterObserver {
public:
    AccessCount() { setRegisterObserver(this); }
    ~AccessCount() override { setRegisterObserver(nullptr); }
    void registerAccessed(RegisterAccessKind, volatile void *, uint32_t, uint32_t) override { ++count; }
    int count = 0;
};

// Each use of the card the program makes, as far as it meets the value.
enum class Use { VideoControl, InterruptThread, Transfer };

bool useSucceeds(Use use, HUDAQHANDLE device)
{
    switch (use) {
    case Use::VideoControl:
        return writeVideoControlWord(device, 0);
    case Use::InterruptThread: {
        auto shared = std::make_shared<IrqShared>([] {}, [] {});
        shared->device = device;
        shared->stopIrqThread = true;
        return irqThreadProc(shared.get()) != IRQ_THREAD_NO_RESOURCES;
    }
    case Use::Transfer:
        // 64 x 48 pixels: more than the small buffer holds.
        return transferFrame(device, 0, 0x2A, 64 * 48 * 4) != nullptr;
    }
    return false;
}

struct FaultCase {
    const char *fault;
    Use use;
    const char *named;  // what the line must say
};

void PrintTo(const FaultCase &c, std::ostream *out) { *out << c.fault; }

class FaultyLibrary : public testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override { ASSERT_EQ(setenv("HUDAQ_FAULTY_VALUE", GetParam().fault, 1), 0); }
    void TearDown() override { unsetenv("HUDAQ_FAULTY_VALUE"); }
};

TEST_P(FaultyLibrary, RefusedWithOneErrorLineAndNeverTouched)
{
    const FaultCase &c = GetParam();
    const HudaqLibrary &library = hudaqLibrary();
    ASSERT_TRUE(library.loaded());
    const HUDAQHANDLE device = library.openDevice("", 1, 0);
    ASSERT_NE(device, 0u);
    LogCapture capture;
    AccessCount accesses;

    EXPECT_FALSE(useSucceeds(c.use, device));
    EXPECT_EQ(accesses.count, 0) << "no register touched";
    const auto lines = capture.take();
    const auto refusal = std::find_if(lines.begin(), lines.end(), [&](const LogCapture::Line &line) {
        return line.text.find(c.named) != std::string::npos;
    });
    ASSERT_NE(refusal, lines.end()) << "no line names " << c.named;
    EXPECT_EQ(refusal->level, Error);
    EXPECT_EQ(std::find_if(refusal + 1, lines.end(),
                           [&](const LogCapture::Line &line) { return line.text.find(c.named) != std::string::npos; }),
              lines.end())
        << "one line";

    // The same fault again: refused as before, without a second line.
    EXPECT_FALSE(useSucceeds(c.use, device));
    for (const LogCapture::Line &line : capture.take())
        EXPECT_EQ(line.text.find(c.named), std::string::npos) << "logged again: " << line.text;
    EXPECT_EQ(accesses.count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    DeviceLibraryValues, FaultyLibrary,
    testing::Values(FaultCase{"nullregion0", Use::VideoControl, "region0 is null"},
                    FaultCase{"nullregion1", Use::InterruptThread, "region1 is null"},
                    FaultCase{"smallregion0", Use::VideoControl, "region0 has 64 bytes"},
                    FaultCase{"smallregion1", Use::Transfer, "region1 has 8192 bytes"},
                    FaultCase{"nullhost", Use::Transfer, "no host address"},
                    FaultCase{"tinybuffer", Use::Transfer, "its 16 bytes cannot hold"},
                    FaultCase{"smallbuffer", Use::Transfer, "the DMA buffer of 1024 bytes cannot hold"},
                    FaultCase{"wrappingbus", Use::Transfer, "would wrap past 2^64"}),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.fault); });

TEST(FaultyLibraryRecord, NullRecordIsSkippedAsSpecifiedWithoutARefusal)
{
    ASSERT_EQ(setenv("HUDAQ_FAULTY_VALUE", "norecord", 1), 0);
    LogCapture capture;
    AccessCount accesses;
    EXPECT_FALSE(writeVideoControlWord(hudaqLibrary().openDevice("", 1, 0), 0));
    EXPECT_EQ(accesses.count, 0);
    EXPECT_TRUE(capture.take().empty());
    unsetenv("HUDAQ_FAULTY_VALUE");
}

TEST(FaultyLibraryRecord, SoundValuesAreUsed)
{
    unsetenv("HUDAQ_FAULTY_VALUE");
    LogCapture capture;
    AccessCount accesses;
    EXPECT_TRUE(writeVideoControlWord(hudaqLibrary().openDevice("", 1, 0), 0));
    EXPECT_EQ(accesses.count, 2) << "both video control registers";
    EXPECT_TRUE(capture.take().empty());
}

}  // namespace
