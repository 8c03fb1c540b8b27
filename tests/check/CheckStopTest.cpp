// SPDX-License-Identifier: GPL-3.0-or-later
// A stop signal in the middle of a run, in this process, so that the test
// reaches the very card the run drives: video is stopped (read back from
// the card) before the card is closed, and the results are complete.

#include "CheckOptions.h"
#include "CheckProcess.h"
#include "CheckRun.h"
#include "GrabberRegisters.h"
#include "RegisterAccess.h"
#include "RunningCard.h"
#include "StopSignals.h"
#include "hudaq_sim_control.h"

#include <signal.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr uint32_t TransfersBeforeStop = 3;

// Counts started transfers, and reads the card back when the run writes its
// last video control register.
class RunWatch : public RegisterObserver {
public:
    void registerAccessed(RegisterAccessKind kind, volatile void *region, uint32_t offset, uint32_t value) override
    {
        if (kind != RegisterAccessKind::Write)
            return;
        std::lock_guard lock(mutex_);
        if (offset == DMA_CONTROL && value == DMA_CONTROL_START) {
            ++transfers;
            changed_.notify_all();
        }
        if (offset == VIDEO_CONTROL_B && (value & VIDEO_RUN) == 0) {
            handle = handleOfRegion(region);
            HudaqSimRegisterStats a{}, b{};
            stopSeen = hudaqSimSync(handle) == 0 && hudaqSimRegisterStats(handle, 0, VIDEO_CONTROL_A, &a) == 0 &&
                       hudaqSimRegisterStats(handle, 0, VIDEO_CONTROL_B, &b) == 0 &&
                       (a.lastValue & VIDEO_RUN) == 0 && (b.lastValue & VIDEO_RUN) == 0;
        }
    }

    void waitForTransfers(uint32_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return transfers >= count; });
    }

    uint32_t transfers = 0;
    HUDAQHANDLE handle = 0;
    bool stopSeen = false;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

TEST(CheckStop, StopSignalStopsVideoClosesTheCardAndCompletesTheResults)
{
    ScratchDirectory dir;
    check::CheckOptions options;
    options.duration = 1h;
    options.quiet = true;
    options.jsonFile = (dir / "run.json").string();
    options.csvFile = (dir / "run.csv").string();

    // Slow frames: a loaded machine does not run two into one interrupt.
    setenv("HUDAQ_SIM", "rate1=10,rate2=5", 1);
    RunWatch watch;
    setRegisterObserver(&watch);
    std::ostringstream out, err;
    int exitCode = -1;
    const check::StopSignals stopSignals;
    std::thread run([&] { exitCode = check::runCheck(options, out, err); });
    watch.waitForTransfers(TransfersBeforeStop);
    kill(getpid(), SIGINT);
    run.join();
    setRegisterObserver(nullptr);

    ASSERT_NE(exitCode, 3) << err.str();
    ASSERT_NE(watch.handle, 0u);
    EXPECT_TRUE(watch.stopSeen) << "the card still ran when its last control word was written";
    EXPECT_LT(hudaqSimFaults(watch.handle), 0) << "the card was not closed";

    const nlohmann::json result = nlohmann::json::parse(readTextFile(dir / "run.json"));
    EXPECT_EQ(result["stopped_by_signal"], true);
    EXPECT_EQ(result["exit_code"], exitCode);
    EXPECT_GE(result["frames"]["fetched"], 1);
    EXPECT_TRUE(out.str().find("stopped by a signal") != std::string::npos) << out.str();
}

// Once the outputs have stated the exit code, stop signals change nothing:
// a second one would end the process at once were the run not settled.
TEST(CheckStop, StopSignalsAfterTheOutputsChangeNeitherTheExitCodeNorTheOutputs)
{
    ScratchDirectory dir;
    check::CheckOptions options;
    options.frames = 3;
    options.quiet = true;
    options.jsonFile = (dir / "run.json").string();
    setenv("HUDAQ_SIM", "rate1=10,rate2=5", 1);
    std::ostringstream out, err;
    const check::StopSignals stopSignals;
    const int exitCode = check::runCheck(options, out, err);
    raise(SIGINT);
    raise(SIGTERM);
    EXPECT_FALSE(check::StopSignals::stopRequested());
    EXPECT_EQ(exitCode, 0) << out.str() << err.str();
    const nlohmann::json result = nlohmann::json::parse(readTextFile(dir / "run.json"));
    EXPECT_EQ(result["exit_code"], exitCode);
}

}  // namespace
