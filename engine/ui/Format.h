#pragma once
// Display formats of labels.
//
//   formatN0(1234.5)                  -> "1,235"  (whole number, half away from zero,
//                                                   thousands separators)
//   formatString("{0}/{1}", 3, 10)    -> "3/10"
//   formatString("LEVEL {0}", 2)      -> "LEVEL 2"
//   formatString("{0:N0} coins", 1e4) -> "10,000 coins"
//
// Placeholders are numbered as in C#-style composite formats: "{n}" or "{n:fmt}"
// with format N<d> (separators, d decimals) or F<d> (d decimals); "{{" and "}}" are
// literal braces. A placeholder with a bad index or format is left as written, so a
// faulty label text shows up on screen instead of failing.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

std::string formatN0(double value);
// `decimals` digits after the point, rounded half away from zero; with separators
// every three digits before the point.
std::string formatNumber(double value, int decimals, bool separators);

// Shortest text that reads back as the same value at the value's own precision
// ("0.5", "10", "1e+20").
std::string realText(float v);
std::string realText(double v);

// One argument of formatString, already classified.
struct FormatArg {
    enum class Kind : uint8_t { Integer, Real, Text };
    Kind kind = Kind::Text;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
};

template <class A>
FormatArg toFormatArg(const A& a) {
    FormatArg f;
    if constexpr (std::is_same_v<A, bool>) {
        f.text = a ? "True" : "False";
    } else if constexpr (std::is_integral_v<A>) {
        f.kind = FormatArg::Kind::Integer;
        f.integer = int64_t(a);
    } else if constexpr (std::is_floating_point_v<A>) {
        f.kind = FormatArg::Kind::Real;
        f.real = double(a);
        if constexpr (std::is_same_v<A, float>)
            f.text = realText(a);
        else
            f.text = realText(double(a));
    } else {
        f.text = std::string(std::string_view(a));
    }
    return f;
}

std::string formatArgs(std::string_view format, const std::vector<FormatArg>& args);

template <class... A>
std::string formatString(std::string_view format, const A&... args) {
    return formatArgs(format, std::vector<FormatArg>{toFormatArg(args)...});
}

}  // namespace eng
