// SPDX-License-Identifier: GPL-3.0-or-later
// The text exposition format: names and labels checked by the format's
// rules, values and escapes as Prometheus reads them back, and a whole text
// that promtool accepts.

#include "MetricsText.h"

#include "CheckProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

using check::MetricLabel;
using check::MetricsText;
using check::MetricType;

// Each name goes through both checks, as the two rule sets differ: a metric name may hold colons
// and start with two underscores, a label name may not.
struct NameCase {
    const char *name;
    bool metric;
    bool label;
};

class Names : public ::testing::TestWithParam<NameCase> {};

// Each name is streamed into its assertion because the generated test names show only an index.
TEST_P(Names, FollowTheFormatsRules)
{
    EXPECT_EQ(check::isMetricName(GetParam().name), GetParam().metric) << GetParam().name;
    EXPECT_EQ(check::isLabelName(GetParam().name), GetParam().label) << GetParam().name;
}

// A single leading underscore passes both checks, while two are reserved in label names. The last
// name holds a letter outside ASCII, which both checks refuse although it is valid UTF-8.
INSTANTIATE_TEST_SUITE_P(MetricsText, Names,
                         ::testing::Values(NameCase{"bench", true, true}, NameCase{"_x9", true, true},
                                           NameCase{"a:b", true, false}, NameCase{":a", true, false},
                                           NameCase{"__name", true, false}, NameCase{"9a", false, false},
                                           NameCase{"", false, false}, NameCase{"a-b", false, false},
                                           NameCase{"a b", false, false}, NameCase{"b\xC3\xA9", false, false}));

// The text is a C string, so a case cannot hold a NUL byte: the text would end there.
struct Utf8Case {
    const char *text;
    bool valid;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, OnlyWellFormedSequencesPass)
{
    EXPECT_EQ(check::isUtf8(GetParam().text), GetParam().valid) << GetParam().text;
}

// The refused sequences each break a different rule. C3 and E2 82 end before their last
// continuation byte, C0 AF would decode to the slash, which has a one-byte form, ED A0 80 to
// U+D800, F4 90 80 80 to U+110000, and FF occurs nowhere in UTF-8.
INSTANTIATE_TEST_SUITE_P(MetricsText, Utf8,
                         ::testing::Values(Utf8Case{"plain", true}, Utf8Case{"b\xC3\xA9nch", true},
                                           Utf8Case{"\xF0\x9F\x93\xB7", true}, Utf8Case{"\xC3", false},
                                           Utf8Case{"\xC0\xAF", false} /* overlong */,
                                           Utf8Case{"\xED\xA0\x80", false} /* surrogate */,
                                           Utf8Case{"\xF4\x90\x80\x80", false} /* beyond U+10FFFF */,
                                           Utf8Case{"\xFF", false}, Utf8Case{"\xE2\x82", false}));

struct LabelCase {
    const char *argument;
    bool accepted;
    // Empty for accepted arguments. An empty string is found in any text, so for those the second
    // check always holds and only the first one decides.
    const char *reason;  // part of the error
};

class LabelArguments : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelArguments, AreCheckedAgainstTheRulesAndTheMetricsOwnLabels)
{
    // Names that the user's labels must not repeat, since a sample may carry a label name only
    // once. "channel=1" is well formed and is refused only because of this list.
    static constexpr std::string_view Taken[] = {"channel", "part"};
    std::string error;
    const auto label = check::parseMetricLabel(GetParam().argument, Taken, error);
    EXPECT_EQ(label.has_value(), GetParam().accepted) << GetParam().argument << ": " << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// "room=a=b" is accepted because a label name cannot hold an equals sign: the first one ends the
// name and the value is "a=b". In a new case, mind that a hex escape swallows all hex digits after
// it: "\xBC" may be followed by "r" but not by "c".
INSTANTIATE_TEST_SUITE_P(
    MetricsText, LabelArguments,
    ::testing::Values(LabelCase{"bench=b12", true, ""}, LabelCase{"room=a=b", true, ""},
                      LabelCase{"site=Z\xC3\xBCrich lab/2", true, ""}, LabelCase{"bench", false, "name=value"},
                      LabelCase{"=b12", false, "no label name"}, LabelCase{"9bench=x", false, "no label name"},
                      LabelCase{"__bench=x", false, "no label name"}, LabelCase{"be-nch=x", false, "no label name"},
                      LabelCase{"channel=1", false, "metrics themselves"}, LabelCase{"bench=", false, "no value"},
                      LabelCase{"bench=\xC3", false, "not UTF-8"}));

TEST(MetricsText, ValuesReadBackExactly)
{
    EXPECT_EQ(check::metricValue(0), "0");
    // Eight digits, more than the six that printf's %g and streams give by default, which would
    // round this to 1.23457e+07.
    EXPECT_EQ(check::metricValue(12345678), "12345678");
    EXPECT_EQ(check::metricValue(0.1), "0.1");
    EXPECT_EQ(check::metricValue(1.5e-7), "1.5e-07");
    // The format's own spellings, with the sign written out for positive infinity too; printf
    // would give "inf" and "nan".
    EXPECT_EQ(check::metricValue(std::numeric_limits<double>::infinity()), "+Inf");
    EXPECT_EQ(check::metricValue(-std::numeric_limits<double>::infinity()), "-Inf");
    EXPECT_EQ(check::metricValue(std::nan("")), "NaN");
}

TEST(MetricsText, FamiliesHaveHelpAndTypeAndSamplesEscapedLabels)
{
    // Labels given to the constructor go on every sample, after the sample's own labels and before
    // the quantile. This value needs all three label escapes: quote, backslash and line feed.
    MetricsText text(check::MetricLabels{{"bench", "b\"1\\2\n"}});
    // Help text has a backslash and a line feed to escape. A raw line feed would end the HELP line
    // early and leave "by result" as a broken line of its own.
    text.family("quorvel_check_frames_total", "Frames\\fetched\nby result", MetricType::Counter);
    text.sample(7, {{"result", "verified"}});
    text.family("quorvel_check_running", "1 while running", MetricType::Gauge);
    text.sample(1);
    const check::SummaryQuantile quantiles[] = {{0.5, 0.001}, {0.99, 0.002}};
    text.family("quorvel_check_latency_seconds", "Latency", MetricType::Summary);
    text.summary(quantiles, 200, {{"channel", "1"}});
    // Comparing the whole text also fixes the order of families, samples and labels, and the line
    // feed after the last line. The summary gives one line for each quantile and then its count,
    // with no _sum line.
    EXPECT_EQ(text.text(),
              "# HELP quorvel_check_frames_total Frames\\\\fetched\\nby result\n"
              "# TYPE quorvel_check_frames_total counter\n"
              "quorvel_check_frames_total{result=\"verified\",bench=\"b\\\"1\\\\2\\n\"} 7\n"
              "# HELP quorvel_check_running 1 while running\n"
              "# TYPE quorvel_check_running gauge\n"
              "quorvel_check_running{bench=\"b\\\"1\\\\2\\n\"} 1\n"
              "# HELP quorvel_check_latency_seconds Latency\n"
              "# TYPE quorvel_check_latency_seconds summary\n"
              "quorvel_check_latency_seconds{channel=\"1\",bench=\"b\\\"1\\\\2\\n\",quantile=\"0.5\"} 0.001\n"
              "quorvel_check_latency_seconds{channel=\"1\",bench=\"b\\\"1\\\\2\\n\",quantile=\"0.99\"} 0.002\n"
              "quorvel_check_latency_seconds_count{channel=\"1\",bench=\"b\\\"1\\\\2\\n\"} 200\n");
}

// The exact comparison above shows only that the text is as this test suite expects it; here
// Prometheus's own parser judges it.
TEST(MetricsText, PromtoolAcceptsATextWithEveryKindOfSampleAndEscape)
{
    MetricsText text(check::MetricLabels{{"bench", "b\"12\\ \n\xC3\xA9"}});
    text.family("quorvel_check_interrupts_total", "Interrupts \\ seen\nso far", MetricType::Counter);
    text.sample(3, {{"channel", "1"}});
    text.sample(0, {{"channel", "2"}});
    text.family("quorvel_check_rate_frames_per_second", "Rate", MetricType::Gauge);
    text.sample(std::nan(""), {{"channel", "1"}});
    const check::SummaryQuantile quantiles[] = {{0.5, 1e-3}, {0.99, 2.5e-3}};
    text.family("quorvel_check_host_latency_seconds", "Latency", MetricType::Summary);
    text.summary(quantiles, 300, {{"channel", "1"}});
    const ScratchDirectory dir;
    writeTextFile(dir / "run.prom", text.text());
    // promtool reads the metrics from standard input, so the text goes there by way of a file.
    const CommandEnd end = runCommand({PROMTOOL_PROGRAM, "check", "metrics"}, dir / "run.prom");
    EXPECT_EQ(end.exitCode, 0) << end.output << text.text();
    // promtool also prints remarks on style, such as a counter whose name lacks _total, so silence
    // asks for more than text that parses.
    EXPECT_EQ(end.output, "") << text.text();
}

}  // namespace
