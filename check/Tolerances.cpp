// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tolerances.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace check {

namespace {

// Reads the tolerance arguments into one fraction per figure. percent checks and converts each
// value, FigureTable resolves the keys, and the results are gathered apart from the caller's
// tolerances, which change only once every argument has been accepted.
constexpr double PercentPerFraction = 100;

// "12.5%": the fraction 0.125, within 0 and MaxTolerance.
std::optional<double> percent(std::string_view text)
{
    if (text.size() < 2 || text.back() != '%')
        return std::nullopt;
    const std::string number(text.substr(0, text.size() - 1));
    // Keeps out what strtod would otherwise take: signs, spaces, exponents, hex, "inf" and "nan".
    if (number.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char *end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // strtod stops early at a second point, as in "1.2.3", and takes nothing from a lone "."; both
    // are refused here.
    if (end != number.c_str() + number.size() || value / PercentPerFraction > MaxTolerance)
        return std::nullopt;
    return value / PercentPerFraction;
}

}  // namespace

bool parseTolerances(const std::vector<std::string> &texts, Tolerances &tolerances, std::string &error)
{
    std::optional<double> all;
    std::array<std::optional<double>, FigureCount> own{};
    for (const std::string &text : texts) {
        const size_t equals = text.find('=');
        const std::string_view value = equals == std::string::npos ? std::string_view(text)
                                                                   : std::string_view(text).substr(equals + 1);
        // The value is checked before the key, so an argument wrong in both is reported for its
        // value.
        const auto fraction = percent(value);
        if (!fraction) {
            error = "takes a percentage from 0% to " + std::to_string(int(MaxTolerance * PercentPerFraction)) +
                    "%, for all figures or as KEY=P%, not \"" + text + "\"";
            return false;
        }
        if (equals == std::string::npos) {
            if (all) {
                error = "gives the tolerance of all figures twice";
                return false;
            }
            all = fraction;
            continue;
        }
        const std::string key = text.substr(0, equals);
        const FigureRow *row = nullptr;
        for (const FigureRow &r : FigureTable)
            if (key == r.key)
                row = &r;
        if (!row) {
            error = "knows no figure \"" + key + "\" (known: " + toleranceKeys() + ")";
            return false;
        }
        if (own[size_t(row->figure)]) {
            error = "gives the tolerance of " + key + " twice";
            return false;
        }
        own[size_t(row->figure)] = fraction;
    }
    // The figure's own value wins, then the one for all, then what the caller passed in. With "5%"
    // and "fps1=2%", fps1 gets 0.02 and the others 0.05; with "fps1=2%" alone, the others stay as
    // they were.
    for (size_t i = 0; i < tolerances.size(); ++i)
        tolerances[i] = own[i].value_or(all.value_or(tolerances[i]));
    return true;
}

std::string toleranceKeys()
{
    std::string keys;
    // Built from the table that parseTolerances searches, so the list in its error message matches
    // the keys it accepts.
    for (const FigureRow &row : FigureTable)
        keys += (keys.empty() ? "" : ", ") + std::string(row.key);
    return keys;
}

}  // namespace check
