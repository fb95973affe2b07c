#include "engine/core/Chars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng::chars_fallback {

namespace {

bool readsBack(const std::string& text, float v) {
    return std::strtof(text.c_str(), nullptr) == v;
}
bool readsBack(const std::string& text, double v) {
    return std::strtod(text.c_str(), nullptr) == v;
}

// The last digit of a digit string one up or one down; false when that would
// change the number of digits (then it is no candidate of the same length).
bool stepLastDigit(std::string& digits, int delta) {
    for (size_t i = digits.size(); i-- > 0;) {
        int d = digits[i] - '0' + delta;
        if (d >= 0 && d <= 9) {
            digits[i] = char('0' + d);
            return digits[0] != '0';
        }
        digits[i] = delta > 0 ? '0' : '9';
    }
    return false;
}

std::string scientific(const std::string& digits, int exp) {
    std::string s(1, digits[0]);
    if (digits.size() > 1) s += "." + digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    return s + e;
}

// A whole number in fixed form is written with all its digits, as printf's %.0f.
std::string fixed(const std::string& digits, int exp, double a) {
    const int n = int(digits.size());
    if (exp < 0) return "0." + std::string(size_t(-exp - 1), '0') + digits;
    if (exp + 1 >= n) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", a);
        return buf;
    }
    return digits.substr(0, size_t(exp + 1)) + "." + digits.substr(size_t(exp + 1));
}

template <class T>
std::to_chars_result shortest(char* first, char* last, T v, int maxDigits, bool fixedOnly) {
    std::string out;
    if (std::isnan(v)) {
        out = std::signbit(v) ? "-nan" : "nan";
    } else if (std::isinf(v)) {
        out = v < 0 ? "-inf" : "inf";
    } else if (v == 0) {
        out = std::signbit(v) ? "-0" : "0";
    } else {
        const double a = std::fabs(double(v));
        const T mag = T(a);
        std::string digits;
        int exp = 0;
        for (int p = 1; p <= maxDigits && digits.empty(); ++p) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*e", p - 1, a);
            std::string d(1, buf[0]);
            const char* e = std::strchr(buf, 'e');
            if (p > 1) d.append(buf + 2, size_t(e - (buf + 2)));
            const int x = std::atoi(e + 1);
            // The nearest p-digit number (printf rounds exactly, ties to even);
            // next to a power of two the interval that reads back is lopsided,
            // so when it misses, a neighbour may still hit.
            for (int delta : {0, 1, -1}) {
                std::string c = d;
                if (delta != 0 && !stepLastDigit(c, delta)) continue;
                if (readsBack(scientific(c, x), mag)) {
                    digits = c;
                    exp = x;
                    break;
                }
            }
        }
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        const std::string f = fixed(digits, exp, a), s = scientific(digits, exp);
        out = (v < 0 ? "-" : "") + (fixedOnly || f.size() <= s.size() ? f : s);
    }
    if (out.size() > size_t(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Case-insensitive prefix match of `word` at p.
bool matches(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

}  // namespace

std::to_chars_result toChars(char* first, char* last, float v) {
    return shortest(first, last, v, 9, false);
}
std::to_chars_result toChars(char* first, char* last, double v) {
    return shortest(first, last, v, 17, false);
}
std::to_chars_result toCharsFixed(char* first, char* last, double v) {
    return shortest(first, last, v, 17, true);
}

std::from_chars_result fromChars(const char* first, const char* last, double& out) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (matches(p, last, "inf") || matches(p, last, "nan")) {
        const bool nan = (*p | 0x20) == 'n';
        p += 3;
        if (!nan && matches(p, last, "inity")) p += 5;
        if (nan && p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last &&
                   (isDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_'))
                ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        const bool neg = *first == '-';
        out = nan ? (neg ? -std::nan("") : std::nan("")) : (neg ? -HUGE_VAL : HUGE_VAL);
        return {p, std::errc()};
    }
    int digits = 0;
    while (p != last && isDigit(*p)) ++p, ++digits;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && isDigit(*p)) ++p, ++digits;
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) ++q;
            p = q;
        }
    }
    const std::string text(first, p);
    errno = 0;
    const double d = std::strtod(text.c_str(), nullptr);
    // Underflow to a subnormal still reads a number; to zero or past the
    // largest double it does not.
    if (errno == ERANGE && (d == 0 || std::isinf(d))) return {p, std::errc::result_out_of_range};
    out = d;
    return {p, std::errc()};
}

}  // namespace eng::chars_fallback
