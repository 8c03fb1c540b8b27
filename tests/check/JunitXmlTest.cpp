// SPDX-License-Identifier: GPL-3.0-or-later
// The JUnit report: escapes that keep any text well-formed, counts that
// match the cases, and a document that an XML parser reads back with one
// test case per part and the failure's reason on the failed one.

#include "JunitXml.h"

#include "CheckProcess.h"

#include <gtest/gtest.h>

namespace {

using check::JunitCase;

// Checks the report writer at two levels. A table of strings goes through xmlEscaped in both of
// its modes, then one sample suite is rendered by junitXml and examined twice: by searching for
// exact fragments, and by a Python child process that parses the file written from it. Both suite
// tests build on sampleSuite, so a change to its values has to be carried into the strings each of
// them expects.
struct EscapeCase {
    const char *name;
    const char *text;
    const char *asText;
    const char *asAttribute;
};

class XmlEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(XmlEscapes, KeepTheDocumentWellFormed)
{
    // The flag selects the place the text goes: false for element content, true for an attribute
    // value. The expected results differ only for the double quote, newline and tab.
    EXPECT_EQ(check::xmlEscaped(GetParam().text, false), GetParam().asText);
    EXPECT_EQ(check::xmlEscaped(GetParam().text, true), GetParam().asAttribute);
}

INSTANTIATE_TEST_SUITE_P(
    JunitXml, XmlEscapes,
    ::testing::Values(EscapeCase{"markup", "a<b>&\"c'", "a&lt;b&gt;&amp;\"c'", "a&lt;b&gt;&amp;&quot;c'"},
                      EscapeCase{"line_breaks", "a\nb\tc", "a\nb\tc", "a&#10;b&#9;c"},
                      // A reader would make a line feed of a carriage return in text.
                      EscapeCase{"carriage_return", "a\r\nb\r", "a&#13;\nb&#13;", "a&#13;&#10;b&#13;"},
                      EscapeCase{"control", "a\x01" "b\x1b", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD",
                                 "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
                      EscapeCase{"utf8_kept", "Z\xC3\xBCrich", "Z\xC3\xBCrich", "Z\xC3\xBCrich"},
                      EscapeCase{"broken_utf8", "a\xC3(", "a\xEF\xBF\xBD(", "a\xEF\xBF\xBD("},
                      EscapeCase{"nonchar", "\xEF\xBF\xBF", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
                      EscapeCase{"cdata_end", "]]>", "]]&gt;", "]]&gt;"}),
    [](const ::testing::TestParamInfo<EscapeCase> &info) { return std::string(info.param.name); });

check::JunitSuite sampleSuite()
{
    check::JunitSuite suite;
    suite.name = "quorvel-check";
    suite.start = std::chrono::system_clock::time_point(std::chrono::seconds(1798052400));  // 2026-12-23 19:00 UTC
    suite.time = std::chrono::milliseconds(60250);
    suite.hostname = "bench<12>";
    // One case per outcome, so each counter can be told apart. The last two strings of a case are
    // the message attribute and the element's body.
    suite.cases = {
        {"card", "quorvel-check.card", JunitCase::Outcome::Passed, "", ""},
        {"rates channel 1", "quorvel-check.rates", JunitCase::Outcome::Failed, "rate out of tolerance",
         "measured 25.0 frames/s, expected 30 \x01 within 2 %"},
        {"rates channel 2", "quorvel-check.rates", JunitCase::Outcome::Skipped, "no rate expected", ""},
    };
    suite.systemOut = "quorvel-check: FAIL\n<all> & more\n";
    return suite;
}

TEST(JunitXml, SuiteCountsAndAttributesFollowTheCases)
{
    const std::string xml = check::junitXml(sampleSuite());
    // 60250 ms has to appear as seconds with three decimals, and the start as UTC without a zone
    // suffix.
    EXPECT_NE(xml.find("<testsuite name=\"quorvel-check\" tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\" "
                       "time=\"60.250\" timestamp=\"2026-12-23T19:00:00\" hostname=\"bench&lt;12&gt;\">"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<failure message=\"rate out of tolerance\" type=\"failure\">measured 25.0 frames/s, "
                       "expected 30 \xEF\xBF\xBD within 2 %</failure>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<skipped message=\"no rate expected\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<system-out>quorvel-check: FAIL\n&lt;all&gt; &amp; more\n</system-out>"),
              std::string::npos)
        << xml;
}

// The parser reads it back: case names, the failure's message, the output.
constexpr char ReadBack[] = R"(
import sys, xml.etree.ElementTree as ET
suite = ET.parse(sys.argv[1]).getroot().find("testsuite")
for case in suite.findall("testcase"):
    failure = case.find("failure")
    print(case.get("name"), "|", failure.get("message") if failure is not None else "-")
print(suite.find("system-out").text.splitlines()[1])
)";

// The schema Jenkins' xUnit plugin validates JUnit reports against (see
// schemas/README.md) takes the report, control characters and broken
// UTF-8 in its texts included.
TEST(JunitXml, JenkinsSchemaTakesTheReport)
{
    const ScratchDirectory dir;
    check::JunitSuite suite = sampleSuite();
    suite.systemOut += "bytes \x01\xC3( \xFF and ]]>\n";
    writeTextFile(dir / "run.xml", check::junitXml(suite));
    const CommandEnd end = runCommand({XMLLINT_PROGRAM, "--noout", "--schema", JUNIT_SCHEMA, (dir / "run.xml").string()});
    EXPECT_EQ(end.exitCode, 0) << end.output;
}

TEST(JunitXml, AnXmlParserReadsEveryCaseAndTheFailuresReason)
{
    const ScratchDirectory dir;
    writeTextFile(dir / "run.xml", check::junitXml(sampleSuite()));
    // A malformed document makes ET.parse raise, which ends Python with a non-zero code. The
    // script prints "-" for a case without a failure element, so the skipped case looks like the
    // passed one here.
    const CommandEnd end = runCommand({PYTHON3_PROGRAM, "-c", ReadBack, (dir / "run.xml").string()});
    EXPECT_EQ(end.exitCode, 0) << end.output;
    EXPECT_EQ(end.output, "card | -\nrates channel 1 | rate out of tolerance\nrates channel 2 | -\n<all> & more\n");
}

}  // namespace
