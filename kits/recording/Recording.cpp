// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recording.h"

#include <array>
#include <charconv>

namespace recording {

namespace {

// Turns recorded rows into comma-separated lines and back, and a manifest into lines of key and
// escaped value. A value that is absent is an empty field in the text and -1 in the row, or
// stamped false for the card's time. parseRow is strict: a wrong field count, a malformed number
// or an unexpected result key rejects the whole line.
constexpr std::size_t RowFields = 11;

std::string optionalNumber(bool present, int64_t value) { return present ? std::to_string(value) : std::string(); }

// A number of the field, or the empty field's value when allowed.
template <typename T>
bool number(std::string_view field, T &value, std::optional<T> empty = std::nullopt)
{
    if (field.empty()) {
        if (!empty)
            return false;
        value = *empty;
        return true;
    }
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be consumed, so "12x" fails, as does a number too large for T.
    return error == std::errc() && end == field.data() + field.size();
}

// Allowing only lowercase letters and underscores also keeps commas out of the result, which
// rowText writes unescaped.
bool resultKey(std::string_view field)
{
    if (field.empty())
        return false;
    for (const char c : field)
        if (!(c == '_' || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

}  // namespace

std::string rowText(const RecordedRow &row)
{
    std::string text;
    text += std::to_string(row.index) + ',' + std::to_string(row.frameId) + ',' + std::to_string(row.hostNs) + ',';
    text += optionalNumber(row.hostIntervalNs >= 0, row.hostIntervalNs) + ',';
    text += optionalNumber(row.stamped, row.cardMs) + ',';
    text += optionalNumber(row.stamped && row.cardIntervalMs >= 0, row.cardIntervalMs) + ',';
    text += optionalNumber(row.transferNs >= 0, row.transferNs) + ',';
    text += row.result + ',' + std::to_string(row.width) + ',' + std::to_string(row.height) + ',';
    text += optionalNumber(row.pixelsOffset >= 0, row.pixelsOffset) + '\n';
    return text;
}

// Expects the line without the newline that rowText appends; left in, it would make the last field
// fail.
std::optional<RecordedRow> parseRow(std::string_view line)
{
    std::array<std::string_view, RowFields> fields;
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        // Tested before storing, so a twelfth field cannot run past the array.
        if (count == RowFields)
            return std::nullopt;
        fields[count++] = line.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (count != RowFields)
        return std::nullopt;
    RecordedRow row;
    // An empty card time is what marks a row as unstamped; cardMs then becomes 0.
    row.stamped = !fields[4].empty();
    if (!number(fields[0], row.index) || !number(fields[1], row.frameId) || !number(fields[2], row.hostNs) ||
        !number<int64_t>(fields[3], row.hostIntervalNs, -1) || !number<uint32_t>(fields[4], row.cardMs, 0) ||
        !number<int64_t>(fields[5], row.cardIntervalMs, -1) || !number<int64_t>(fields[6], row.transferNs, -1) ||
        !resultKey(fields[7]) || !number(fields[8], row.width) || !number(fields[9], row.height) ||
        !number<int64_t>(fields[10], row.pixelsOffset, -1))
        return std::nullopt;
    // Only -1 stands for absent, so -2 is refused.
    if (row.hostIntervalNs < -1 || row.cardIntervalMs < -1 || row.transferNs < -1 || row.pixelsOffset < -1)
        return std::nullopt;
    row.result = std::string(fields[7]);
    return row;
}

// With duplicate keys the first entry wins.
std::optional<std::string> manifestValue(const Manifest &manifest, std::string_view key)
{
    for (const auto &[k, v] : manifest)
        if (k == key)
            return v;
    return std::nullopt;
}

// Only values are escaped; keys go out as they are.
std::string manifestText(const Manifest &manifest)
{
    std::string text = std::string(LayoutName) + ' ' + std::to_string(LayoutVersion) + '\n';
    for (const auto &[key, value] : manifest)
        text += key + ' ' + escapeValue(value) + '\n';
    return text;
}

std::string escapeValue(std::string_view value)
{
    std::string text;
    for (const char c : value) {
        // Doubling the backslash keeps a literal backslash followed by n distinct from an escaped
        // newline.
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text;
}

std::string unescapeValue(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end has nothing to escape and is kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
            text += value[i] == 'n' ? '\n' : value[i];
        } else {
            text += value[i];
        }
    }
    return text;
}

}  // namespace recording
