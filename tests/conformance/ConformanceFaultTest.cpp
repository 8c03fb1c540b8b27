// SPDX-License-Identifier: GPL-3.0-or-later
// Each test of the suite shown able to fail: the clean simulated card passes
// every test, and each of the card's faults fails exactly the tests of the
// rule it breaks, with every other test OK or NOT RUN (a failure does not
// cascade into other failures).

#include "ConformanceProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace {

struct FaultCase {
    std::string name;
    std::string setting;  // added to FullCard
    std::set<std::string> failing;
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

// The table, fault_table.txt, which the runs under Wine read too.
std::vector<FaultCase> faultTable()
{
    std::vector<FaultCase> cases;
    std::ifstream in(QUORVEL_FAULT_TABLE);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        FaultCase c;
        std::string failing;
        std::getline(fields, c.name, '|');
        std::getline(fields, c.setting, '|');
        std::getline(fields, failing);
        std::istringstream names(failing);
        for (std::string name; names >> name;)
            c.failing.insert(name);
        cases.push_back(c);
    }
    EXPECT_FALSE(cases.empty()) << "no fault table at " << QUORVEL_FAULT_TABLE;
    return cases;
}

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

INSTANTIATE_TEST_SUITE_P(SimulatedCard, ConformanceFault, testing::ValuesIn(faultTable()),
                         [](const testing::TestParamInfo<FaultCase> &info) { return info.param.name; });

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
