// SPDX-License-Identifier: GPL-3.0-or-later
#include "PushTarget.h"

#include "Base64.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace check {

namespace {

// Decides whether a URL can be pushed to and builds the address a push goes to. pushUrlProblem
// runs its checks one after another, from the scheme on, and returns the first that fails as text.
// groupingUrl appends the grouping path and checks nothing itself, so a URL is to pass
// pushUrlProblem first. No state is kept between calls. The schemes stand in lower case because
// startsWithNoCase lowers only the text it is given, not the prefix.
constexpr std::string_view Schemes[] = {"http://", "https://"};
constexpr unsigned long HighestPort = 65535;

// The port after the host ("gw:9091", "[::1]:9091"): none when not given,
// else whether it is a number from 1 to HighestPort.
bool portValid(std::string_view authority)
{
    // front() needs a non-empty authority, which pushUrlProblem has made sure of. The colons
    // inside an IPv6 literal separate no port, so the search starts at its closing bracket: in
    // "[::1]:9091" at index 4, which finds the colon at 5.
    const std::size_t hostEnd = authority.front() == '[' ? authority.find(']') : 0;
    if (hostEnd == std::string_view::npos)
        return false;
    const std::size_t colon = authority.find(':', hostEnd);
    if (colon == std::string_view::npos)
        return hostEnd + 1 == authority.size() || hostEnd == 0;
    const std::string_view port = authority.substr(colon + 1);
    // At most five digits keep stoul from throwing or overflowing; 99999 gets through here and
    // fails the range below.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long number = std::stoul(std::string(port));
    return number >= 1 && number <= HighestPort;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

std::string percentEscaped(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // The unsigned value is valid for isalnum and as an index into Hex for bytes above 0x7F
        // too. A space, 0x20, becomes %20.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 0x0F];
        }
    }
    return out;
}

std::string groupingPart(const std::string &name, const std::string &value)
{
    // A slash would end the value even escaped, and an empty one is no path
    // segment.
    if (value.empty() || value.find('/') != std::string::npos)
        return "/" + name + "@base64/" + base64Url(value);
    return "/" + name + "/" + percentEscaped(value);
}

}  // namespace

std::optional<std::string> pushUrlProblem(const std::string &url)
{
    const auto scheme = std::find_if(std::begin(Schemes), std::end(Schemes),
                                     [&](std::string_view s) { return startsWithNoCase(url, s); });
    if (scheme == std::end(Schemes))
        return "takes an http:// or https:// URL, not \"" + url + "\"";
    const std::string_view rest = std::string_view(url).substr(scheme->size());
    const std::string_view authority = rest.substr(0, rest.find('/'));
    if (authority.empty())
        return "names no host: \"" + url + "\"";
    // Refused before the checks below, whose messages quote the whole URL. Only the authority is
    // searched, so an @ in the path is allowed.
    if (authority.find('@') != std::string_view::npos)
        return "must not hold a user or password (put them in ~/.netrc)";
    if (url.find_first_of(" \t\r\n\v\f") != std::string::npos)
        return "must not hold a blank: \"" + url + "\"";
    if (authority.front() == ':' || authority.substr(0, 2) == "[]")
        return "names no host: \"" + url + "\"";
    if (!portValid(authority))
        return "names no port from 1 to " + std::to_string(HighestPort) + ": \"" + url + "\"";
    // groupingUrl appends its path at the end of the URL, where it would become part of the query
    // or fragment.
    if (url.find_first_of("?#") != std::string::npos)
        return "must not hold a query or fragment: \"" + url + "\"";
    return std::nullopt;
}

std::string groupingUrl(const std::string &url, const std::string &instance, const MetricLabels &labels)
{
    std::string target = url;
    while (!target.empty() && target.back() == '/')
        target.pop_back();
    target += "/metrics" + groupingPart("job", PushJob) + groupingPart("instance", instance);
    for (const MetricLabel &label : labels)
        target += groupingPart(label.name, label.value);
    return target;
}

}  // namespace check
