// SPDX-License-Identifier: GPL-3.0-or-later
// Each test of the suite shown able to fail: the clean simulated card passes
// every test, and each of the card's faults fails exactly the tests of the
// rule it breaks, with every other test OK or NOT RUN (a failure does not
// cascade into other failures).

#include "ConformanceProcess.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct FaultCase {
    const char *name;
    const char *setting;  // added to FullCard
    std::set<std::string> failing;
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class ConformanceFault : public testing::TestWithParam<FaultCase> {};

TEST_P(ConformanceFault, FailsExactlyTheTestsOfItsRule)
{
    const FaultCase &c = GetParam();
    const ScratchDirectory dir;
    const ConformanceEnd end = runConformance(dir, {}, std::string(FullCard) + "," + c.setting);
    ASSERT_TRUE(end.json.contains("tests")) << end.output;
    EXPECT_EQ(end.exitCode, c.failing.empty() ? 0 : 1) << end.output;
    std::set<std::string> failed;
    for (const auto &test : end.json["tests"]) {
        const std::string name = test["name"], status = test["status"];
        if (status == "fail")
            failed.insert(name);
        else if (c.failing.empty())
            EXPECT_EQ(status, "ok") << name << ": " << test["text"];
        else
            EXPECT_TRUE(status == "ok" || status == "not_run") << name << ": " << status << ": " << test["text"];
    }
    EXPECT_EQ(failed, c.failing) << end.output;
    EXPECT_EQ(end.json["totals"]["failed"], c.failing.size());
    EXPECT_EQ(end.json["totals"]["tests"], end.json["tests"].size());
}

INSTANTIATE_TEST_SUITE_P(
    SimulatedCard, ConformanceFault,
    testing::Values(FaultCase{"clean", "resizeevery=30", {}}, FaultCase{"noresources", "fault=noresources", {"library.resources"}},
                    FaultCase{"smallregion", "fault=smallregion", {"library.resources"}},
                    FaultCase{"dmainfo", "fault=dmainfo", {"library.dmainfo"}},
                    FaultCase{"badhandle", "fault=badhandle", {"library.badhandle"}},
                    FaultCase{"earlywait", "fault=earlywait", {"library.waittimeout"}},
                    FaultCase{"spuriouswake", "fault=spuriouswake", {"library.waittimeout", "library.nospurious"}},
                    FaultCase{"selfclear", "fault=selfclear", {"irq.sticky"}},
                    FaultCase{"noack", "fault=noack", {"irq.ack"}},
                    FaultCase{"oversize", "fault=oversize", {"video.format"}},
                    FaultCase{"stall2", "fault=stall2", {"video.start"}},
                    FaultCase{"stuckid", "fault=stuckid", {"video.frameid"}},
                    FaultCase{"wrongid", "fault=wrongid", {"video.frameid"}},
                    FaultCase{"nostop", "fault=nostop", {"video.stop"}},
                    FaultCase{"ackboth", "fault=ackboth", {"irq.ackone"}},
                    FaultCase{"dmahang", "fault=dmahang", {"dma.transfer"}},
                    FaultCase{"dmalate", "fault=dmalate", {"dma.transfer"}},
                    FaultCase{"dmashort", "fault=dmashort", {"dma.fill"}},
                    FaultCase{"dmaover", "fault=dmaover", {"dma.guard"}},
                    FaultCase{"wrongframe", "fault=wrongframe", {"dma.frameid"}},
                    FaultCase{"donestuck", "fault=donestuck", {"dma.doneclear"}},
                    FaultCase{"tagignored", "fault=tagignored", {"dma.badtag"}},
                    FaultCase{"nocarry", "fault=nocarry", {"dma.carry"}},
                    FaultCase{"dmadrop", "fault=dmadrop", {"dma.thousand"}},
                    FaultCase{"onewaiter", "fault=onewaiter", {"irq.wakeall"}},
                    FaultCase{"nodual", "fault=nodual", {"video.dualpixel"}},
                    FaultCase{"bitflip", "bitflip=1e-6", {"payload.prbs"}},
                    FaultCase{"noreopen", "fault=noreopen", {"library.reopen"}},
                    FaultCase{"leakmap", "fault=leakmap", {"lifecycle.cycles"}}),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

// The bit errors are found and quantified: the rate measured is the rate
// flipped, within what chance allows for the bits seen.
TEST(ConformancePayload, MeasuresTheRateOfFlippedBits)
{
    const ScratchDirectory dir;
    const ConformanceEnd end = runConformance(dir, {"--test", "payload.prbs"}, std::string(FullCard) + ",bitflip=2e-6");
    const auto &figures = testIn(end.json, "payload.prbs")["figures"];
    ASSERT_TRUE(figures.contains("bits")) << end.output;
    const double rate = figures["bit_errors"].get<double>() / figures["bits"].get<double>();
    EXPECT_GT(rate, 1.5e-6) << end.output;
    EXPECT_LT(rate, 2.5e-6) << end.output;
    EXPECT_GT(figures["ber_upper_bound"].get<double>(), rate);
}

}  // namespace
