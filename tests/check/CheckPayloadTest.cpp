// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-check on the simulated card's PRBS payload: checked bit for bit,
// the bit errors of the bitflip fault counted at their rate; the other
// patterns' frames judged by their stamp's sums as before, with no payload
// figures.

#include "CheckProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

constexpr uint64_t Frames = 20;
constexpr uint64_t PayloadBitsPerFrame = (640 * 480 - 20) * 32;

struct PayloadCase {
    const char *name;
    const char *sim;
    int exitCode;
    uint64_t payloadBits;
    double rate;  // of bit errors, within a quarter
    const char *said;  // in the summary; empty: no payload line
};

void PrintTo(const PayloadCase &c, std::ostream *out) { *out << c.name; }

class CheckPayload : public testing::TestWithParam<PayloadCase> {};

TEST_P(CheckPayload, CountsBitErrorsOfThePrbsPayloadOnly)
{
    const PayloadCase &c = GetParam();
    const ScratchDirectory dir;
    const CheckEnd end = runCheckProcess(
        dir, {"--frames", std::to_string(Frames), "--max-late", "1000", "--json", "run.json", "--quiet"},
        std::string("rate1=10,rate2=5,") + c.sim);
    ASSERT_TRUE(end.exited) << end.err;
    EXPECT_EQ(end.exitCode, c.exitCode) << end.out;
    const nlohmann::json frames = nlohmann::json::parse(readTextFile(dir / "run.json"))["frames"];
    EXPECT_EQ(frames["payload_bit_count"], c.payloadBits);
    const double rate = c.payloadBits ? frames["bit_errors"].get<double>() / double(c.payloadBits) : 0;
    EXPECT_NEAR(rate, c.rate, c.rate / 4) << end.out;
    if (*c.said)
        EXPECT_NE(end.out.find(c.said), std::string::npos) << end.out;
    else
        EXPECT_EQ(end.out.find("Payload:"), std::string::npos) << end.out;
}

INSTANTIATE_TEST_SUITE_P(
    SimulatedCard, CheckPayload,
    testing::Values(PayloadCase{"prbs", "pattern=prbs", 0, Frames * PayloadBitsPerFrame, 0,
                                ". Payload: 0 bit errors in 196.6 Mbit: BER <= 1.5e-08 at 95 %."},
                    PayloadCase{"prbs_bitflip", "pattern=prbs,bitflip=2e-6", 1, Frames * PayloadBitsPerFrame, 2e-6,
                                " bit errors in 196.6 Mbit: BER "},
                    PayloadCase{"bars", "pattern=bars", 0, 0, 0, ""},
                    PayloadCase{"bars_bitflip", "pattern=bars,bitflip=2e-6", 1, 0, 0, ""}),
    [](const testing::TestParamInfo<PayloadCase> &info) { return std::string(info.param.name); });

}  // namespace
