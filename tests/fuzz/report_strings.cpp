// SPDX-License-Identifier: GPL-3.0-or-later
// A run's report with any bytes in every string that comes from outside
// (result file names, the log and store folders, the push URL, a label
// value, host name, device library, HUDAQ_SIM, the loader's and the
// system's messages, a stuck call): each rendering holds to its format's
// rules. The JSON parses and gives back the bytes; the JUnit XML is well
// formed and gives back every text XML can hold; the metrics follow
// promtool's rules for the exposition text and give back every label value,
// UTF-8 made of what is not; the CSV row has the header's columns, each a
// number. The input: fields split at zero bytes, the first choosing how the
// run ended and its figures.

#include "CheckReport.h"
#include "FuzzArguments.h"
#include "FuzzCheck.h"
#include "JsonStrings.h"
#include "JunitReport.h"
#include "RunMetrics.h"
#include "StatisticsCsv.h"
#include "Utf8Text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nlohmann::json;

// The fields in input order; missing ones are empty.
class Fields {
public:
    explicit Fields(const std::vector<std::string> &all) : all_(all) {}
    const std::string &next() { return index_ < all_.size() ? all_[index_++] : empty_; }

private:
    const std::vector<std::string> &all_;
    std::size_t index_ = 1;  // the first is the program's name
    const std::string empty_;
};

// Byte i of the control field, 0 beyond its end.
unsigned byteAt(const std::string &control, std::size_t i)
{
    return i < control.size() ? static_cast<unsigned char>(control[i]) : 0;
}

// --- JSON

// The encoder writes every "%" as %HH: a "%" without two hex digits after
// it is a fault.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        FUZZ_CHECK(i + 2 < text.size());
        const std::string digits(text.substr(i + 1, 2));
        FUZZ_CHECK(std::isxdigit(static_cast<unsigned char>(digits[0])) &&
                   std::isxdigit(static_cast<unsigned char>(digits[1])));
        out += char(std::strtoul(digits.c_str(), nullptr, 16));
        i += 2;
    }
    return out;
}

// The string at where, as the bytes it stands for.
std::string jsonBytes(const json &document, const std::string &where)
{
    const std::string &text = document.at(json::json_pointer(where)).get_ref<const std::string &>();
    for (const json &pointer : document.value(check::PercentEncodedKey, json::array()))
        if (pointer == where)
            return percentDecoded(text);
    return text;
}

// emptyIsNull: an empty text is written as null (an output not asked for).
void expectJsonText(const json &document, const std::string &where, const std::string &bytes, bool emptyIsNull)
{
    if (emptyIsNull && bytes.empty())
        FUZZ_CHECK(document.at(json::json_pointer(where)).is_null());
    else
        FUZZ_CHECK(jsonBytes(document, where) == bytes);
}

// --- XML

// What XML 1.0 can hold as it is: UTF-8 with no control character but tab,
// line feed and carriage return, no DEL, no U+FFFE or U+FFFF.
bool xmlCanHold(std::string_view text)
{
    if (!check::isUtf8(text) || text.find("\xEF\xBF\xBE") != std::string_view::npos ||
        text.find("\xEF\xBF\xBF") != std::string_view::npos)
        return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F)
            return false;
    }
    return true;
}

std::string xmlText(xmlNode *node)
{
    xmlChar *content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char *>(content) : "";
    xmlFree(content);
    return text;
}

bool named(const xmlNode *node, std::string_view name)
{
    return node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char *>(node->name);
}

xmlNode *child(xmlNode *parent, std::string_view name)
{
    for (xmlNode *node = parent ? parent->children : nullptr; node; node = node->next)
        if (named(node, name))
            return node;
    return nullptr;
}

std::string attribute(xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    std::string text = value ? reinterpret_cast<const char *>(value) : "";
    xmlFree(value);
    return text;
}

void checkJunit(const std::string &xml, const check::JunitSuite &suite)
{
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    FUZZ_CHECK(parser != nullptr);
    xmlDocPtr document = xmlCtxtReadMemory(parser, xml.data(), int(xml.size()), "junit.xml", nullptr,
                                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    FUZZ_CHECK(document != nullptr && parser->wellFormed);
    xmlNode *testsuite = child(xmlDocGetRootElement(document), "testsuite");
    FUZZ_CHECK(testsuite != nullptr);
    if (xmlCanHold(suite.hostname))
        FUZZ_CHECK(attribute(testsuite, "hostname") == suite.hostname);
    if (xmlCanHold(suite.systemOut))
        FUZZ_CHECK(xmlText(child(testsuite, "system-out")) == suite.systemOut);
    std::size_t cases = 0;
    for (xmlNode *node = testsuite->children; node; node = node->next) {
        if (!named(node, "testcase"))
            continue;
        FUZZ_CHECK(cases < suite.cases.size());
        const check::JunitCase &c = suite.cases[cases++];
        if (xmlCanHold(c.name))
            FUZZ_CHECK(attribute(node, "name") == c.name);
        xmlNode *failure = child(node, "failure");
        if (failure && xmlCanHold(c.message) && xmlCanHold(c.details))
            FUZZ_CHECK(attribute(failure, "message") == c.message && xmlText(failure) == c.details);
    }
    FUZZ_CHECK(cases == suite.cases.size());
    xmlFreeDoc(document);
    xmlFreeParserCtxt(parser);
}

// --- metrics, by promtool's rules for the text format

bool isNameCharacter(char c, bool first)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           (!first && c >= '0' && c <= '9');
}

// The metric or label name at text[i], i moved past it; empty when none.
std::string_view nameAt(std::string_view text, std::size_t &i)
{
    const std::size_t start = i;
    while (i < text.size() && isNameCharacter(text[i], i == start))
        ++i;
    return text.substr(start, i - start);
}

// An escaped HELP text (to the line's end) or label value (to its closing
// quote), i moved to its end: only the escapes the format knows.
std::string unescaped(std::string_view text, std::size_t &i, bool quoted)
{
    std::string out;
    for (; i < text.size() && !(quoted && text[i] == '"'); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        FUZZ_CHECK(++i < text.size());
        const char escaped = text[i];
        FUZZ_CHECK(escaped == '\\' || escaped == 'n' || (quoted && escaped == '"'));
        out += escaped == 'n' ? '\n' : escaped;
    }
    return out;
}

using LabelValues = std::vector<std::pair<std::string, std::string>>;

// Every line "# HELP name text", "# TYPE name type", or a sample: a name,
// its labels, a space and a value. Anything else that is UTF-8 may stand in
// a label value (promtool takes a carriage return or an escape character
// there). The label values of every sample.
LabelValues checkExposition(std::string_view text)
{
    FUZZ_CHECK(check::isUtf8(text));
    FUZZ_CHECK(!text.empty() && text.back() == '\n');
    LabelValues labels;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        std::size_t i = 0;
        if (line.starts_with("# HELP ") || line.starts_with("# TYPE ")) {
            i = 7;
            FUZZ_CHECK(!nameAt(line, i).empty() && i < line.size() && line[i] == ' ');
            ++i;
            if (line.starts_with("# HELP "))
                unescaped(line, i, false);
            else
                FUZZ_CHECK(line.substr(i) == "counter" || line.substr(i) == "gauge" || line.substr(i) == "summary");
            continue;
        }
        FUZZ_CHECK(!nameAt(line, i).empty());
        if (i < line.size() && line[i] == '{') {
            do {
                ++i;  // past "{" or ","
                const std::string name(nameAt(line, i));
                FUZZ_CHECK(!name.empty() && name.find(':') == std::string::npos);
                FUZZ_CHECK(line.substr(i, 2) == "=\"");
                i += 2;
                std::string value = unescaped(line, i, true);
                FUZZ_CHECK(i < line.size() && line[i] == '"');
                ++i;
                labels.emplace_back(name, std::move(value));
            } while (i < line.size() && line[i] == ',');
            FUZZ_CHECK(i < line.size() && line[i] == '}');
            ++i;
        }
        FUZZ_CHECK(i < line.size() && line[i] == ' ');
        const std::string value(line.substr(i + 1));
        char *rest = nullptr;
        std::strtod(value.c_str(), &rest);
        FUZZ_CHECK(!value.empty() && (*rest == '\0' || value == "+Inf" || value == "-Inf" || value == "NaN"));
    }
    return labels;
}

std::string labelValue(const LabelValues &labels, const std::string &name)
{
    for (const auto &[label, value] : labels)
        if (label == name)
            return value;
    FUZZ_CHECK(!"the label is missing");
    return {};
}

// --- CSV

std::vector<std::string> csvFields(std::string_view line)
{
    FUZZ_CHECK(!line.empty() && line.back() == '\n');
    line.remove_suffix(1);
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        fields.emplace_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

void checkCsv(const StatisticsSnapshot &snapshot)
{
    const std::vector<std::string> header = csvFields(statisticsCsvHeader());
    const std::vector<std::string> row = csvFields(statisticsCsvRow(snapshot));
    FUZZ_CHECK(row.size() == header.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        char *rest = nullptr;
        const double value = std::strtod(row[i].c_str(), &rest);
        FUZZ_CHECK(!row[i].empty() && *rest == '\0');
        if (header[i] == "fetched")
            FUZZ_CHECK(value == double(snapshot.count(RunCounter::Fetched)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const FuzzArguments input("report_strings", data, size);
    Fields fields(input.arguments);
    const std::string &control = fields.next();

    check::CheckOptions options;
    options.csvFile = fields.next();
    options.jsonFile = fields.next();
    options.frameLogFile = fields.next();
    options.junitFile = fields.next();
    options.metricsFile = fields.next();
    options.storeDirectory = fields.next();
    options.pushUrl = fields.next();
    options.logDirectory = fields.next();
    // A label value as --label takes it: only what it accepts reaches a run.
    std::string labelProblem;
    if (const auto label = check::parseMetricLabel("bench=" + fields.next(), {}, labelProblem))
        options.labels.push_back(*label);

    check::CheckOutcome outcome;
    outcome.context.startUtc = fields.next();
    outcome.context.hostName = fields.next();
    outcome.context.deviceLibrary = fields.next();
    const std::string &hudaqSim = fields.next();
    if (byteAt(control, 2) & 1)
        outcome.context.hudaqSim = hudaqSim;
    const std::string &loaderLine = fields.next();
    const std::string &stuckCall = fields.next();
    const std::string &resultProblem = fields.next();
    const std::string &pushProblem = fields.next();

    outcome.snapshot.elapsedNs = int64_t(byteAt(control, 3)) * 1000000007;
    outcome.snapshot.channels[0].interrupts = byteAt(control, 4) * 3;
    outcome.snapshot.count(RunCounter::Fetched) = byteAt(control, 5) * 5;
    outcome.snapshot.count(RunCounter::Torn) = byteAt(control, 6);

    RunEnding ending;
    ending.end = RunEnd(byteAt(control, 0) % (unsigned(RunEnd::NoCard) + 1));
    ending.stuckCall = stuckCall;
    ending.noCardReason = loaderLine;
    ending.goalFrames = byteAt(control, 7);
    if (ending.end == RunEnd::NoCard)
        outcome.noCardLines = {loaderLine};
    outcome.verdict = judge(outcome.snapshot, Thresholds{}, ending);
    if (byteAt(control, 1) & 1)
        addResultFailure(outcome.verdict, "--csv: cannot write \"" + options.csvFile + "\": " + resultProblem);
    if (byteAt(control, 1) & 2)
        outcome.push = check::PushTally{3, 2, pushProblem};

    // JSON: parses, and every string from outside reads back as its bytes.
    const json document = json::parse(check::jsonText(outcome, options));
    expectJsonText(document, "/options/csv", options.csvFile, true);
    expectJsonText(document, "/options/json", options.jsonFile, true);
    expectJsonText(document, "/options/frame_log", options.frameLogFile, true);
    expectJsonText(document, "/options/junit", options.junitFile, true);
    expectJsonText(document, "/options/metrics", options.metricsFile, true);
    expectJsonText(document, "/options/store", options.storeDirectory, true);
    expectJsonText(document, "/options/push", options.pushUrl, true);
    expectJsonText(document, "/options/log_dir", options.logDirectory, false);
    for (const check::MetricLabel &label : options.labels)
        expectJsonText(document, "/options/labels/" + label.name, label.value, false);
    expectJsonText(document, "/context/start_utc", outcome.context.startUtc, false);
    expectJsonText(document, "/context/host", outcome.context.hostName, false);
    expectJsonText(document, "/context/device_library", outcome.context.deviceLibrary, false);
    if (outcome.context.hudaqSim)
        expectJsonText(document, "/context/hudaq_sim", *outcome.context.hudaqSim, false);
    else
        FUZZ_CHECK(document.at("context").at("hudaq_sim").is_null());
    const std::vector<std::string> reasons = check::failureReasons(outcome);
    for (std::size_t i = 0; i < reasons.size(); ++i)
        expectJsonText(document, "/reasons/" + std::to_string(i), reasons[i], false);
    expectJsonText(document, "/run_end/text", endingText(outcome.verdict, outcome.snapshot), false);
    if (outcome.push)
        expectJsonText(document, "/push/last_problem", pushProblem, false);

    // JUnit: well formed, every text it can hold given back.
    const check::JunitSuite suite = check::junitSuite(outcome, {});
    checkJunit(check::junitXml(suite), suite);

    // Metrics: the format's rules, and the label values given back.
    const check::RunMetrics run{outcome.snapshot, &outcome.verdict, outcome.context.deviceLibrary, {}, {},
                                std::chrono::seconds(1)};
    const LabelValues labels = checkExposition(check::metricsText(run, options.labels));
    FUZZ_CHECK(labelValue(labels, "library") == check::withInvalidUtf8Replaced(outcome.context.deviceLibrary));
    for (const check::MetricLabel &label : options.labels)
        FUZZ_CHECK(labelValue(labels, label.name) == label.value);

    checkCsv(outcome.snapshot);
    return 0;
}
