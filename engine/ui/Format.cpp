/*
 * Turns numbers into text and fills numbered placeholders such as {0:N2} in a format string.
 * formatArgs() scans the string once and hands each placeholder with a valid index to applySpec(),
 * which settles grouping and decimals and leaves real numbers to formatNumber(). A placeholder
 * that can't be filled stays in the output as written, so a mistake shows up in the text and the
 * rest is still formatted.
 */
#include "engine/ui/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Chars.h"

namespace eng {

namespace {

// "1234567" -> "1,234,567"; a leading '-' stays in front.
std::string groupThousands(const std::string& digits) {
    size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    std::string out = digits.substr(0, start);
    const size_t n = digits.size() - start;
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in when the digits still to come are a multiple of three: for 1234567 that
        // is before the 2, with six left, and before the 5, with three left.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[start + i];
    }
    return out;
}

template <class T>
std::string shortestText(T v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    auto [end, ec] = eng::toChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

std::string realText(float v) {
    return shortestText(v);
}
std::string realText(double v) {
    return shortestText(v);
}

std::string formatNumber(double value, int decimals, bool separators) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    decimals = std::clamp(decimals, 0, 15);
    // Round half away from zero first; printf alone would round exact halves to even.
    const double scale = std::pow(10.0, decimals);
    double rounded = value;
    // For 0.125 and two decimals, 12.5 rounds to 13 and gives 0.13. From 2^53 on a double has no
    // fraction left to round, and a product that overflowed to infinity fails the test as well, so
    // the value stays as it is.
    if (std::abs(value * scale) < 9007199254740992.0) rounded = std::round(value * scale) / scale;
    // The largest double has 309 digits before the point; with sign, point, 15 decimals and the
    // terminator it still fits.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    std::string s = buf;
    // No "-0" for values that round to zero.
    if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
    if (!separators) return s;
    const size_t dot = s.find('.');
    // Only the whole part is grouped. Without a point, substr takes the entire string.
    const std::string whole = s.substr(0, dot);
    return groupThousands(whole) + (dot == std::string::npos ? "" : s.substr(dot));
}

std::string formatN0(double value) {
    return formatNumber(value, 0, true);
}

namespace {

// Applies "N<d>" / "F<d>" to an argument; false for a format we do not know.
bool applySpec(const FormatArg& a, std::string_view fmt, std::string& out) {
    if (fmt.empty()) {
        out += a.kind == FormatArg::Kind::Integer ? std::to_string(a.integer) : a.text;
        return true;
    }
    const char kind = char(fmt[0] & ~0x20);  // upper case
    if (kind != 'N' && kind != 'F') return false;
    // A bare N or F means two decimals, so 1234 with N becomes 1,234.00.
    int decimals = 2;
    if (fmt.size() > 1) {
        auto [end, ec] = std::from_chars(fmt.data() + 1, fmt.data() + fmt.size(), decimals);
        // The number must fill the rest of the specifier, so N2x is refused instead of being read
        // as N2.
        if (ec != std::errc() || end != fmt.data() + fmt.size() || decimals < 0 || decimals > 15)
            return false;
    }
    const bool sep = kind == 'N';
    switch (a.kind) {
        case FormatArg::Kind::Integer:
            // Whole numbers keep every digit, however large.
            out += sep ? groupThousands(std::to_string(a.integer)) : std::to_string(a.integer);
            if (decimals > 0) {
                // The zeros are appended as text because going through a double would lose digits
                // of integers beyond 2^53.
                out += '.';
                out.append(size_t(decimals), '0');
            }
            return true;
        case FormatArg::Kind::Real:
            out += formatNumber(a.real, decimals, sep);
            return true;
        case FormatArg::Kind::Text:
            out += a.text;
            return true;
    }
    return false;
}

}  // namespace

std::string formatArgs(std::string_view f, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(f.size() + 16);
    size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '}') {
            out += '}';
            // A doubled brace stands for one; a lone closing brace is copied as it is.
            i += (i + 1 < f.size() && f[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        const size_t close = f.find('}', i);
        if (close == std::string_view::npos) {
            // Without a closing brace the rest can't be a placeholder, so it is copied unchanged
            // and the scan ends.
            out += f.substr(i);
            break;
        }
        const std::string_view body = f.substr(i + 1, close - i - 1);
        const std::string_view raw = f.substr(i, close - i + 1);
        const size_t colon = body.find(':');
        const std::string_view indexText = body.substr(0, colon);
        const std::string_view fmt =
            colon == std::string_view::npos ? std::string_view{} : body.substr(colon + 1);
        size_t index = 0;
        auto [end, ec] =
            std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        // The index must be digits and nothing else, and within the arguments: {x}, { 0} and, with
        // two arguments, {2} all stay as written.
        const bool indexOk = !indexText.empty() && ec == std::errc() &&
                             end == indexText.data() + indexText.size() && index < args.size();
        std::string piece;
        if (indexOk && applySpec(args[index], fmt, piece))
            out += piece;
        else
            out += raw;
        i = close + 1;
    }
    return out;
}

}  // namespace eng
