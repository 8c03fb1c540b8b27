// SPDX-License-Identifier: GPL-3.0-or-later
#include "JunitXml.h"

#include "MetricsText.h"

#include <algorithm>
#include <ctime>

namespace check {

namespace {

// Renders a finished suite as one XML string, from the root elements down to the cases and the
// captured output. The totals are counted first because the opening tags already carry them. Text
// from the suite passes through xmlEscaped, directly for element content and by way of attribute()
// for quoted values, so that markup inside a name or message cannot break the structure.
constexpr char Replacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The schema's timestamp: ISO 8601 without a zone; UTC, so that CI servers
// in other zones read the same moment.
std::string isoTimestamp(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The result is nineteen characters for a four-digit year, so the buffer has room to spare.
    // Fractions of a second are dropped.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

// Fixed notation with three decimals, so 1.5 becomes "1.500" and a long run never turns into an
// exponent.
std::string seconds(std::chrono::duration<double> time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", time.count());
    return text;
}

// The leading space is part of the result, so calls can be joined straight after a tag name. Only
// the value is escaped; the name must already be valid XML.
std::string attribute(const char *name, std::string_view value)
{
    return std::string(" ") + name + "=\"" + xmlEscaped(value, true) + "\"";
}

}  // namespace

std::string xmlEscaped(std::string_view text, bool attribute)
{
    std::string out;
    out.reserve(text.size());
    // The header does not advance i: the branch for bytes from 0x80 up steps over a whole
    // sequence, the ASCII branch over one byte.
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // A length of 0 means that no valid sequence starts here.
            const std::size_t length = utf8Length(text, i);
            // U+FFFE and U+FFFF are not XML characters either.
            const std::string_view sequence = text.substr(i, length);
            const bool allowed = length != 0 && sequence != "\xEF\xBF\xBE" && sequence != "\xEF\xBF\xBF";
            out += allowed ? sequence : std::string_view(Replacement);
            // An invalid byte still advances by one, or the loop would not end. The bytes FF 41
            // thus give U+FFFD and then "A".
            i += std::max<std::size_t>(length, 1);
            continue;
        }
        ++i;
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            // attribute() delimits values with double quotes, so only there would a bare quote end
            // the value.
            out += attribute ? "&quot;" : "\"";
            continue;
        case '\r':
            // A reader turns a carriage return in text, and a line break
            // there, into a line feed.
            out += "&#13;";
            continue;
        case '\n':
        case '\t':
            // An attribute's value would read them as spaces.
            if (attribute)
                out += c == '\n' ? "&#10;" : "&#9;";
            else
                out += c;
            continue;
        default:
            // Tab, line feed and carriage return were handled above, so the rest below 0x20 is not
            // allowed in XML 1.0. DEL is allowed but discouraged, and is replaced as well.
            if (byte < 0x20 || byte == 0x7F)
                out += Replacement;
            else
                out += c;
        }
    }
    return out;
}

std::string junitXml(const JunitSuite &suite)
{
    // Counts by outcome: one passed, two failed and one skipped case give tests 4, failures 2 and
    // skipped 1. There is no outcome for an error, hence the constant "0" below.
    const auto count = [&](JunitCase::Outcome outcome) {
        return std::to_string(std::count_if(suite.cases.begin(), suite.cases.end(),
                                            [&](const JunitCase &c) { return c.outcome == outcome; }));
    };
    const std::string tests = std::to_string(suite.cases.size());
    const std::string failures = count(JunitCase::Outcome::Failed);
    const std::string skipped = count(JunitCase::Outcome::Skipped);
    const std::string time = seconds(suite.time);

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Jenkins' schema has no skipped count on <testsuites>, only on <testsuite>.
    xml += "<testsuites" + attribute("name", suite.name) + attribute("tests", tests) +
           attribute("failures", failures) + attribute("errors", "0") + attribute("time", time) + ">\n";
    xml += "  <testsuite" + attribute("name", suite.name) + attribute("tests", tests) +
           attribute("failures", failures) + attribute("errors", "0") + attribute("skipped", skipped) +
           attribute("time", time) + attribute("timestamp", isoTimestamp(suite.start)) +
           attribute("hostname", suite.hostname) + ">\n";
    for (const JunitCase &c : suite.cases) {
        // A case has no duration of its own, so each one carries the time of the whole suite.
        xml += "    <testcase" + attribute("name", c.name) + attribute("classname", c.className) +
               attribute("time", time);
        switch (c.outcome) {
        case JunitCase::Outcome::Passed:
            xml += "/>\n";
            // A passed case is a self-closed element, so this goes on to the next case and skips
            // the closing tag after the switch, which the other two outcomes need.
            continue;
        case JunitCase::Outcome::Failed:
            xml += ">\n      <failure" + attribute("message", c.message) + attribute("type", "failure") + ">" +
                   xmlEscaped(c.details, false) + "</failure>\n";
            break;
        case JunitCase::Outcome::Skipped:
            xml += ">\n      <skipped" + attribute("message", c.message) + "/>\n";
            break;
        }
        xml += "    </testcase>\n";
    }
    xml += "    <system-out>" + xmlEscaped(suite.systemOut, false) + "</system-out>\n";
    xml += "  </testsuite>\n</testsuites>\n";
    return xml;
}

}  // namespace check
