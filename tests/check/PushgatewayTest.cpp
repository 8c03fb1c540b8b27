// SPDX-License-Identifier: GPL-3.0-or-later
// Where a push goes: the URLs --push takes, and the grouping key's path with
// its escapes.

#include "PushTarget.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char *url;
    const char *problem;  // part of the reason; empty: accepted
};

class PushUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(PushUrls, OnlyPlainHttpUrlsWithoutCredentials)
{
    // The result is a reason for refusal; no value means that the URL is accepted.
    const auto problem = check::pushUrlProblem(GetParam().url);
    // Accepted URLs need a branch of their own, as an empty reason would be found in any text. The
    // reason is dereferenced only when the assertion fails, and then there is one.
    if (GetParam().problem[0] == '\0')
        EXPECT_FALSE(problem) << *problem;
    else
        EXPECT_NE(problem.value_or("").find(GetParam().problem), std::string::npos) << GetParam().url;
}

// The upper-case scheme shows that case does not matter there. A fragment is refused with the same
// words as a query.
INSTANTIATE_TEST_SUITE_P(Pushgateway, PushUrls,
                         ::testing::Values(UrlCase{"http://127.0.0.1:9091", ""},
                                           UrlCase{"HTTPS://gw.lab.example/prefix/", ""},
                                           UrlCase{"ftp://gw:9091", "http:// or https://"},
                                           UrlCase{"gw:9091", "http:// or https://"},
                                           UrlCase{"file:///etc/passwd", "http:// or https://"},
                                           UrlCase{"http://", "no host"},
                                           UrlCase{"http:///metrics", "no host"},
                                           UrlCase{"http://user:secret@gw:9091", ".netrc"},
                                           UrlCase{"http://gw:9091/?a=b", "query"},
                                           UrlCase{"http://gw:9091/#x", "query"}));

TEST(Pushgateway, GroupingKeyHoldsJobInstanceAndLabelsEscaped)
{
    // The slash that ends the URL is not doubled. Escaping works byte by byte, so the two UTF-8
    // bytes of the u with umlaut become %C3%BC, while hyphen and dot stay. Labels follow the
    // instance in the order given.
    EXPECT_EQ(check::groupingUrl("http://gw:9091/", "bench-12.lab", {{"bench", "b 12"}, {"room", "Z\xC3\xBCrich"}}),
              "http://gw:9091/metrics/job/quorvel_check/instance/bench-12.lab/bench/b%2012/room/Z%C3%BCrich");
    EXPECT_EQ(check::groupingUrl("http://gw:9091/prefix", "h", {}),
              "http://gw:9091/prefix/metrics/job/quorvel_check/instance/h");
}

// The Pushgateway splits the path at slashes, so such a value is encoded and its name marked with
// @base64. The ordinary alphabet would not do: the last value would start with "++//" and bring
// slashes back. Its own final slash is what selects this form, and padding is kept.
TEST(Pushgateway, ValuesWithASlashOrNothingGoAsBase64Url)
{
    // "a/b?" is YS9iPw== in base64url.
    EXPECT_EQ(check::groupingUrl("http://gw", "h", {{"site", "a/b?"}}),
              "http://gw/metrics/job/quorvel_check/instance/h/site@base64/YS9iPw==");
    // An empty value would leave an empty path segment; the marked name says that nothing after
    // the slash is meant.
    EXPECT_EQ(check::groupingUrl("http://gw", "", {}), "http://gw/metrics/job/quorvel_check/instance@base64/");
    // Three bytes that use the URL-safe letters: 0xFB 0xEF 0xFF is "--__".
    EXPECT_EQ(check::groupingUrl("http://gw", "h", {{"x", "\xFB\xEF\xFF/"}}),
              "http://gw/metrics/job/quorvel_check/instance/h/x@base64/--__Lw==");
}

}  // namespace
