// SPDX-License-Identifier: GPL-3.0-or-later
// LogMessage formatting: any format text with arguments of the kinds the
// program passes (int, unsigned, long long, size_t, double, char, string).
// The first input byte picks the kind; every directive that this kind cannot
// serve, or that takes more arguments than are passed, loses its power
// ('%' doubled), since a mismatched argument is the caller's fault, not the
// formatter's. The line must come out whole: prefix, text, one line feed.
//
// Input: kind byte, level byte, then the format text.

#include "FuzzCheck.h"
#include "LogMessage.h"
#include "MessageTarget.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

enum Kind { Int, LongLong, Size, Double, Char, String, KindCount };

constexpr int Arguments = 4;
constexpr std::size_t MaxFieldDigits = 4;

class LastLine : public MessageTarget {
public:
    LastLine() : MessageTarget(Other) { attachMessageTarget(this); }
    void outputMessage(int, const char *line) override { text = line; }
    std::string text;
};

// The length of the printf directive at format[at] ('%' there), or 0 when
// `kind` cannot serve it.
std::size_t directiveLength(const std::string &format, std::size_t at, Kind kind)
{
    std::size_t i = at + 1;
    while (i < format.size() && std::strchr("-+ #0", format[i]))
        ++i;
    const std::size_t widthAt = i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9')
        ++i;
    std::size_t digits = i - widthAt;
    if (i < format.size() && format[i] == '.') {
        const std::size_t precisionAt = ++i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            ++i;
        digits = std::max(digits, i - precisionAt);
    }
    // The program's widths and precisions are small; a huge one makes the C
    // library allocate its digits, which is the library's, not the formatter's.
    if (digits > MaxFieldDigits)
        return 0;
    std::string length;
    while (i < format.size() && std::strchr("hlLqjzZt", format[i]))
        length += format[i++];
    if (i >= format.size())
        return 0;
    const char conversion = format[i];
    bool served = false;
    switch (kind) {
    case Int:
        served = length.empty() && std::strchr("diouxX", conversion);
        break;
    case LongLong:
        served = length == "ll" && std::strchr("diouxX", conversion);
        break;
    case Size:
        served = length == "z" && std::strchr("uxX", conversion);
        break;
    case Double:
        served = length.empty() && std::strchr("eEfFgGaA", conversion);
        break;
    case Char:
        served = length.empty() && conversion == 'c';
        break;
    case String:
        served = length.empty() && conversion == 's';
        break;
    default:
        break;
    }
    return served ? i - at + 1 : 0;
}

std::string servedFormat(const std::string &text, Kind kind)
{
    std::string format;
    int used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            format += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            format += "%%";
            ++i;
            continue;
        }
        const std::size_t length = used < Arguments ? directiveLength(text, i, kind) : 0;
        if (length == 0) {
            format += "%%";
            continue;
        }
        format.append(text, i, length);
        i += length - 1;
        ++used;
    }
    return format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static LastLine target;
    if (size < 2)
        return 0;
    const Kind kind = Kind(data[0] % KindCount);
    const int level = data[1] % (Other + 1);
    const std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
    const std::string format = servedFormat(text, kind);
    const char *f = format.c_str();
    const std::string argument(text.substr(0, 64));

    target.text.clear();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    switch (kind) {
    case Int:
        LogMessage(level, f, -1, 42, INT32_MIN, INT32_MAX).send();
        break;
    case LongLong:
        LogMessage(level, f, -1LL, 42LL, INT64_MIN, INT64_MAX).send();
        break;
    case Size:
        LogMessage(level, f, std::size_t(0), std::size_t(42), SIZE_MAX, std::size_t(1) << 40).send();
        break;
    case Double:
        LogMessage(level, f, -0.0, 1e308, 3.5, 1e-320).send();
        break;
    case Char:
        LogMessage(level, f, 'x', '\n', '\0', '\xff').send();
        break;
    case String:
        LogMessage(level, f, argument.c_str(), "", "line\nbreak", argument.c_str()).send();
        break;
    default:
        break;
    }
#pragma GCC diagnostic pop
    // Repeats may be collapsed; a line that came out is whole.
    if (!target.text.empty()) {
        FUZZ_CHECK(target.text.size() < LogLineBufferSize);
        FUZZ_CHECK(target.text.back() == '\n');
        FUZZ_CHECK(target.text.find('\n') == target.text.size() - 1);
    }
    return 0;
}
