// SPDX-License-Identifier: GPL-3.0-or-later
#include "MetricsText.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

namespace check {

namespace {

// Builds the exposition text by appending to one string. family() writes the header lines and
// remembers the name and type, and sample() and summary() then write their lines under that name
// through line(), so a family must be started before its samples. The rules on names and types are
// asserts, which vanish when NDEBUG is defined; labels given by the user are instead checked at
// run time by parseMetricLabel().
constexpr std::string_view CounterSuffix = "_total";

// Compares against ASCII ranges, so the result does not depend on the locale as isalpha would.
bool isLetterOr(char c, std::string_view more)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || more.find(c) != std::string_view::npos;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A name of letters and `also`, then of letters, digits and `also`.
bool isName(std::string_view name, std::string_view also)
{
    // The test for empty comes first because front() on an empty view is undefined.
    if (name.empty() || !isLetterOr(name.front(), also))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return isLetterOr(c, also) || isDigit(c); });
}

const char *typeName(MetricType type)
{
    switch (type) {
    case MetricType::Counter:
        return "counter";
    case MetricType::Summary:
        return "summary";
    case MetricType::Gauge:
        break;
    }
    return "gauge";
}

// HELP text escapes backslash and line feed; a label value also the quote.
// Both must be UTF-8: bytes from outside that are not (a library's path)
// become U+FFFD.
void appendEscaped(std::string &out, std::string_view raw, bool quote)
{
    // Going byte by byte is enough: in UTF-8 the bytes of a longer sequence are all 0x80 or above
    // and cannot match these characters. With quote set, a"b becomes a\"b; in HELP text it stays
    // as it is.
    for (char c : withInvalidUtf8Replaced(raw)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (quote && c == '"')
            out += "\\\"";
        else
            out += c;
    }
}

// The first label writes the opening brace and the later ones a comma, so a sample without labels
// gets no braces at all.
void appendLabel(std::string &out, const MetricLabel &label, bool &first)
{
    out += first ? '{' : ',';
    first = false;
    out += label.name;
    out += "=\"";
    appendEscaped(out, label.value, true);
    out += '"';
}

}  // namespace

bool isMetricName(std::string_view name)
{
    return isName(name, "_:");
}

bool isLabelName(std::string_view name)
{
    return isName(name, "_") && !name.starts_with("__");
}

std::optional<MetricLabel> parseMetricLabel(std::string_view text, std::span<const std::string_view> taken,
                                            std::string &error)
{
    // Splits at the first equals sign, so "rack=a=b" is the label "rack" with the value "a=b". An
    // empty name, as in "=x", is refused by isLabelName below.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        error = "takes name=value, not \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    MetricLabel label{std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
    if (!isLabelName(label.name))
        error = "\"" + label.name + "\" is no label name: letters, digits and _, not a digit first, not __ first";
    else if (std::find(taken.begin(), taken.end(), label.name) != taken.end())
        error = "\"" + label.name + "\" is a label of the metrics themselves";
    else if (label.value.empty())
        error = "the label \"" + label.name + "\" has no value";
    else if (!isUtf8(label.value))
        error = "the value of \"" + label.name + "\" is not UTF-8";
    else
        return label;
    return std::nullopt;
}

std::string metricValue(double value)
{
    // NaN and the infinities are written by hand because to_chars spells them "nan" and "inf", not
    // as the format does.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room. to_chars writes no terminator; result.ptr marks the end.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

MetricsText::MetricsText(MetricLabels common) : common_(std::move(common))
{
}

void MetricsText::family(std::string_view name, std::string_view help, MetricType type)
{
    assert(isMetricName(name));
    // The equality works both ways: a counter must end in the suffix, and a gauge or summary must
    // not.
    assert((type == MetricType::Counter) == name.ends_with(CounterSuffix));
    family_ = name;
    type_ = type;
    text_ += "# HELP ";
    text_ += name;
    text_ += ' ';
    appendEscaped(text_, help, false);
    text_ += "\n# TYPE ";
    text_ += name;
    text_ += ' ';
    text_ += typeName(type);
    text_ += '\n';
}

void MetricsText::sample(double value, const MetricLabels &labels)
{
    assert(type_ != MetricType::Summary);
    line({}, labels, nullptr, value);
}

void MetricsText::summary(std::span<const SummaryQuantile> quantiles, uint64_t count, const MetricLabels &labels)
{
    assert(type_ == MetricType::Summary);
    for (const SummaryQuantile &q : quantiles) {
        // The quantile is itself a label, as in quantile="0.99", and is formatted like a value.
        const MetricLabel quantile{"quantile", metricValue(q.quantile)};
        line({}, labels, &quantile, q.value);
    }
    // The conversion to double is exact up to 2^53.
    line("_count", labels, nullptr, double(count));
}

void MetricsText::line(std::string_view suffix, const MetricLabels &labels, const MetricLabel *extra, double value)
{
    text_ += family_;
    text_ += suffix;
    bool first = true;
    // The sample's own labels come first, then the common ones, then the extra one. The cast gives
    // both pointers the same type, which the braced list needs.
    for (const MetricLabels *set : {&labels, static_cast<const MetricLabels *>(&common_)})
        for (const MetricLabel &label : *set)
            appendLabel(text_, label, first);
    if (extra)
        appendLabel(text_, *extra, first);
    // first is still true when no label was written, and then there is no brace to close.
    if (!first)
        text_ += '}';
    text_ += ' ';
    text_ += metricValue(value);
    text_ += '\n';
}

}  // namespace check
