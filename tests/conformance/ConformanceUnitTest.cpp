// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own parts: the table, the statuses and their totals, the name
// patterns, the bit error rate, and the PRBS-31 payload with the stamp that
// carries its seed.

#include "BitErrorRate.h"
#include "ConformanceOptions.h"
#include "ConformanceRun.h"
#include "ConformanceTest.h"
#include "kits/stamp/FrameStamp.h"
#include "kits/stamp/Prbs31.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace conformance {
namespace {

// Each test's dependencies are looked up before its own name is added, so a test that depends on
// itself or on a later one fails here. A table that passes has no cycles, and one pass from top to
// bottom meets each dependency first.
TEST(ConformanceTable, NamesAreUniqueAndEveryDependencyComesEarlier)
{
    std::set<std::string> earlier;
    for (const ConformanceTest &test : conformanceTests()) {
        EXPECT_FALSE(test.rule.empty()) << test.name;
        EXPECT_FALSE(test.description.empty()) << test.name;
        EXPECT_NE(test.run, nullptr) << test.name;
        // The part before the dot is the group, by which a pattern such as "dma" selects.
        EXPECT_NE(test.name.find('.'), std::string::npos) << test.name;
        for (const std::string &d : test.depends)
            EXPECT_TRUE(earlier.count(d)) << test.name << " depends on " << d << ", not above it";
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(earlier.insert(test.name).second) << test.name << " twice";
    }
}

// The manual page lists every test under its name.
TEST(ConformanceTable, ManualPageNamesEveryTest)
{
    // If the page cannot be opened, the text stays empty and the search fails for every test.
    std::ifstream in(QUORVEL_CONFORMANCE_MAN_PAGE);
    std::stringstream page;
    page << in.rdbuf();
    for (const ConformanceTest &test : conformanceTests())
        EXPECT_NE(page.str().find("\n.B " + test.name + "\n"), std::string::npos) << test.name;
}

TEST(ConformanceTotals, CountEachStatusAndFailOnlyOnAFailure)
{
    Totals totals;
    // Three, two and four of a kind: different counts, so that a status added to the wrong total
    // shows in the text.
    for (Status s : {Status::Ok, Status::Ok, Status::Ok, Status::NotSupported, Status::NotSupported, Status::NotRun,
                     Status::NotRun, Status::NotRun, Status::NotRun})
        totals.count(s);
    EXPECT_EQ(totals.text(), "9 tests, 3 OK, 0 failed, 2 not supported, 4 not run");
    EXPECT_EQ(exitCode(totals), 0) << "not supported and not run are no failures";
    totals.count(Status::Fail);
    EXPECT_EQ(totals.text(), "10 tests, 3 OK, 1 failed, 2 not supported, 4 not run");
    EXPECT_EQ(exitCode(totals), 1);
}

struct PatternCase {
    const char *pattern;
    const char *name;
    bool matches;
};

class NamePattern : public testing::TestWithParam<PatternCase> {};

// Without a wildcard a pattern must equal the whole name or the whole group: "dma" takes dma.fill,
// while "dm" and "dma.fil" do not. With wildcards it is held against the full name, so "*.frameid"
// reaches into the video group.
TEST_P(NamePattern, MatchesNameOrGroup)
{
    EXPECT_EQ(patternMatches(GetParam().pattern, GetParam().name), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamePattern,
                         testing::Values(PatternCase{"dma.fill", "dma.fill", true},
                                         PatternCase{"dma", "dma.fill", true},
                                         PatternCase{"dma.f*", "dma.fill", true},
                                         PatternCase{"dma.f*", "dma.frameid", true},
                                         PatternCase{"dma.f*", "dma.guard", false},
                                         PatternCase{"*.frameid", "video.frameid", true},
                                         PatternCase{"dma.fil", "dma.fill", false},
                                         PatternCase{"dma.fil?", "dma.fill", true},
                                         PatternCase{"dm", "dma.fill", false},
                                         PatternCase{"video", "dma.fill", false}));

// Only the last test is asked for; the other eight come in through dependencies. The comparison is
// of a vector, so the order counts as well as the set.
TEST(ConformanceSelection, TakesDependenciesInTableOrder)
{
    ConformanceOptions options;
    options.tests = {"lifecycle.cycles"};
    std::vector<std::string> names;
    for (const ConformanceTest *test : selectedTests(options))
        names.push_back(test->name);
    EXPECT_EQ(names, (std::vector<std::string>{"library.open", "library.resources", "library.dmainfo", "irq.sticky",
                                               "irq.ack", "video.start", "video.stop", "library.reopen",
                                               "lifecycle.cycles"}));
}

// Figures of the Poisson bound that link test tools quote.
TEST(BitErrorRate, UpperBoundAtNinetyFivePercent)
{
    // Each bound is scaled to a value near its error count, since the tolerance of EXPECT_NEAR is
    // absolute and would mean nothing against 1e-12.
    EXPECT_NEAR(berUpperBound({3000000000000ull, 0}, 0.95) * 1e12, 0.9986, 1e-4);  // -ln 0.05 / 3e12
    // With one error the bound is the mean m at which one error or none has a chance of 5 %:
    // exp(-m) * (1 + m) = 0.05 gives m = 4.7439, divided by the bits seen.
    EXPECT_NEAR(berUpperBound({1000000, 1}, 0.95) * 1e6, 4.7439, 1e-3);
    EXPECT_NEAR(berUpperBound({1000000, 10}, 0.95) * 1e6, 16.962, 1e-3);  // chi-square 33.924 / 2
    // Many errors: within a per cent of the exact bound.
    EXPECT_NEAR(berUpperBound({1000000000, 20000}, 0.95) * 1e9 / 20233.0, 1.0, 0.01);
    // No bits seen exclude no rate, so the bound is infinite rather than zero or a division's NaN.
    EXPECT_TRUE(std::isinf(berUpperBound({0, 0}, 0.95)));
    // Without errors only the bound is shown: 2.996 / 294912000 is 1.0e-08. With errors the
    // measured rate comes first, here 3 / 1000000.
    EXPECT_EQ(berText({294912000, 0}, 0.95), "0 bit errors in 294.9 Mbit: BER <= 1.0e-08 at 95 %");
    EXPECT_EQ(berText({1000000, 3}, 0.95), "3 bit errors in 1.0 Mbit: BER 3.00e-06, at most 7.75e-06 at 95 %");
}

// The word generator against the recurrence bit by bit.
TEST(Prbs31, WordsFollowTheRecurrenceFromTheSeed)
{
    // One bit set, all 31 bits set, and a mixed pattern cut to the seed's range.
    for (const uint32_t seed : {1u, 0x7FFFFFFFu, 0x12345678u & stamp::PrbsSeedMask}) {
        std::vector<int> bits;
        // The seed is the 31 bits before the first output bit, its lowest bit the oldest.
        for (int i = 0; i < 31; ++i)
            bits.push_back(int(seed >> i & 1));
        stamp::Prbs31 prbs(seed);
        for (int w = 0; w < 200; ++w) {
            const uint32_t word = prbs.next();
            for (int j = 0; j < 32; ++j) {
                const size_t n = bits.size();
                // Each bit is the XOR of those 28 and 31 places before it. For seed 1 the first
                // output bit is bits[3] ^ bits[0] = 0 ^ 1 = 1, and the next is bits[4] ^ bits[1] =
                // 0.
                bits.push_back(bits[n - 28] ^ bits[n - 31]);
                // The lowest bit of a word is the earliest in the sequence. The assertion ends the
                // test at the first mismatch instead of reporting up to 6400 bits per seed.
                ASSERT_EQ(int(word >> j & 1), bits.back()) << "seed " << seed << " word " << w << " bit " << j;
            }
        }
    }
}

TEST(Prbs31, CountsEveryFlippedBit)
{
    std::vector<uint32_t> words(1000);
    stamp::fillPrbs(words.data(), words.size(), 0x2468ACE);
    EXPECT_EQ(stamp::prbsBitErrors(words.data(), words.size(), 0x2468ACE), 0u);
    // Both end bits of the first word and one bit of the last: 2 + 1 = 3 errors. A count of wrong
    // words would give 2, and a loop one word short would miss the last.
    words[0] ^= 0x80000001;
    words[999] ^= 0x10;
    EXPECT_EQ(stamp::prbsBitErrors(words.data(), words.size(), 0x2468ACE), 3u);
    // From an all-zero state the XOR recurrence yields only zeros, so frame 0 must get another
    // seed too.
    EXPECT_NE(stamp::prbsSeed(0), 0u);
    EXPECT_EQ(stamp::prbsSeed(12345) & ~stamp::PrbsSeedMask, 0u);
}

// The extension is read where written and left out where the frame is too
// narrow, and the first eight fields check as before.
TEST(StampExtension, CarriesFlagsAndSeedWhereTheFrameIsWideEnough)
{
    // The narrowest frame that holds the extension, and one a single word narrower.
    for (const uint32_t width : {stamp::StampExtendedWords, stamp::StampExtendedWords - 1}) {
        const uint32_t height = 3;
        std::vector<uint32_t> pixels(size_t(width) * height, 0x11223344);
        stamp::StampFields fields{7, 1, width, height, 99};
        fields.flags = stamp::StampDualPixel | stamp::StampPrbsPayload;
        fields.seed = 0x1234567;
        // This comes before stampFrame, which forms the sums: an extension written afterwards
        // would not match them and the stamp would read as corrupt.
        if (width >= stamp::StampExtendedWords)
            stamp::writeStampExtension(pixels.data(), fields);
        stamp::stampFrame(pixels.data(), fields);
        stamp::StampFields read;
        ASSERT_EQ(stamp::readStamp(pixels.data(), width, height, &read), stamp::StampCheck::Ok) << width;
        EXPECT_EQ(read.frameId, 7u);
        EXPECT_EQ(read.extended, width >= stamp::StampExtendedWords) << width;
        // A frame without the extension reads as zero flags and seed, although fields had both set
        // when it was stamped.
        EXPECT_EQ(read.flags, read.extended ? fields.flags : 0u);
        EXPECT_EQ(read.seed, read.extended ? fields.seed : 0u);
        // The extension is covered by the sums.
        if (read.extended) {
            // One flipped bit past the first StampWords words, so only sums that reach into the
            // extension can notice it.
            pixels[stamp::StampWords + 1] ^= 1;
            EXPECT_EQ(stamp::readStamp(pixels.data(), width, height, &read), stamp::StampCheck::Corrupt);
        }
    }
}

}  // namespace
}  // namespace conformance
