// SPDX-License-Identifier: GPL-3.0-or-later
// The lab's options on the command line: labels checked against the
// format's rules, the push's URL, the interval; anything wrong is a usage
// error (exit 2) before the run.

#include "CheckOptions.h"
#include "CommandLineParse.h"
#include "ExitCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(LabOptions, DefaultsAndGivenValues)
{
    // One string serves both calls, because parse overwrites it with that call's standard error
    // instead of appending.
    std::string errors;
    const auto defaults = parse({}, errors);
    // The options are dereferenced next, so a refused command line has to end the test here, with
    // its message shown.
    ASSERT_TRUE(defaults.options) << errors;
    EXPECT_EQ(defaults.options->metricsInterval, check::DefaultMetricsInterval);
    EXPECT_TRUE(defaults.options->labels.empty());

    // Two labels show that --label may be repeated and that the labels keep the order of the
    // command line; "lab 2" shows that a label's value may hold a blank.
    const auto given = parse({"--metrics", "b.prom", "--metrics-interval", "1s", "--label", "bench=b12", "--label",
                              "room=lab 2", "--push", "http://gw:9091", "--junit", "run.xml"},
                             errors);
    ASSERT_TRUE(given.options) << errors;
    EXPECT_EQ(given.options->metricsFile, "b.prom");
    EXPECT_EQ(given.options->metricsInterval, std::chrono::seconds(1));
    ASSERT_EQ(given.options->labels.size(), 2u);
    EXPECT_EQ(given.options->labels[1].name, "room");
    EXPECT_EQ(given.options->labels[1].value, "lab 2");
    EXPECT_EQ(given.options->pushUrl, "http://gw:9091");
    EXPECT_EQ(given.options->junitFile, "run.xml");
}

TEST(LabOptions, PushUrlsAtTheEdgesAreTaken)
{
    // Ports 65535 and 1 are the ends of the accepted range. The colons inside [::1] belong to the
    // address, so it is taken with or without a port after the bracket. The scheme may be in
    // capitals.
    for (const char *url : {"http://gw:65535", "http://gw:1/base", "https://[::1]:9091", "http://[::1]", "HTTP://gw"}) {
        std::string errors;
        const auto parsed = parse({"--push", url}, errors);
        ASSERT_TRUE(parsed.options) << url << ": " << errors;
        EXPECT_EQ(parsed.options->pushUrl, url);
    }
}

struct BadCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char *name;
    // Without the program's name, which parse puts in front.
    std::vector<std::string> arguments;
    const char *message;  // part of standard error
};

// Adds nothing to the base; it ties the parameter type to the suite's name.
class BadLabOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadLabOptions, AreUsageErrors)
{
    std::string errors;
    const auto parsed = parse(GetParam().arguments, errors);
    EXPECT_FALSE(parsed.options);
    // The exit code is checked apart from the missing options, as a command line that yields no
    // options still has to say how the program ends.
    EXPECT_EQ(parsed.exitCode, check::ExitUsage);
    // Searches for a part only, so the rest of the message can be reworded without breaking the
    // case.
    EXPECT_NE(errors.find(GetParam().message), std::string::npos) << errors;
}

// Each case breaks one rule, and its message tells which one was hit. Port 65536 is one past the
// last and 0 one below the first; "gw:/" has a colon with no digits after it, and "9o91" has a
// letter among them. A push URL of a single blank is refused for its missing scheme, while a blank
// after a valid scheme gets the message about blanks. A label given twice is refused even though
// its two values differ.
INSTANTIATE_TEST_SUITE_P(
    LabOptions, BadLabOptions,
    ::testing::Values(BadCase{"label_without_value", {"--label", "bench"}, "name=value"},
                      BadCase{"label_name_digit_first", {"--label", "1bench=x"}, "no label name"},
                      BadCase{"label_name_reserved", {"--label", "__name__=x"}, "no label name"},
                      BadCase{"label_of_the_metrics", {"--label", "channel=3"}, "metrics themselves"},
                      BadCase{"label_job", {"--label", "job=x"}, "metrics themselves"},
                      BadCase{"label_twice", {"--label", "bench=a", "--label", "bench=b"}, "given twice"},
                      BadCase{"label_empty_value", {"--label", "bench="}, "no value"},
                      BadCase{"push_not_http", {"--push", "ftp://gw"}, "http:// or https://"},
                      BadCase{"push_with_password", {"--push", "http://u:p@gw"}, ".netrc"},
                      BadCase{"push_port_past_the_last", {"--push", "http://gw:65536"}, "no port from 1 to 65535"},
                      BadCase{"push_port_zero", {"--push", "http://gw:0/"}, "no port from 1 to 65535"},
                      BadCase{"push_port_empty", {"--push", "http://gw:/"}, "no port from 1 to 65535"},
                      BadCase{"push_port_not_a_number", {"--push", "http://[::1]:9o91"}, "no port from 1 to 65535"},
                      BadCase{"push_no_host_only_port", {"--push", "http://:9091"}, "names no host"},
                      BadCase{"push_blank", {"--push", "http://gw :9091"}, "must not hold a blank"},
                      BadCase{"push_blank_only", {"--push", " "}, "http:// or https://"},
                      BadCase{"interval_zero", {"--metrics-interval", "0s"}, "whole positive number"},
                      BadCase{"metrics_empty", {"--metrics", ""}, "must not be empty"},
                      BadCase{"junit_empty", {"--junit", ""}, "must not be empty"}),
    [](const ::testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

}  // namespace
