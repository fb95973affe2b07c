#pragma once
// Floating-point numbers to and from their shortest exact text, as
// std::to_chars / std::from_chars do. Some standard libraries (the web
// toolchain's) have only the integer forms; there the same text comes from the
// portable fallback below, so traces and saved files read the same everywhere.
#include <charconv>

namespace eng {

namespace chars_fallback {
// The shortest text that reads back as exactly `v` (fixed or scientific,
// whichever is shorter, fixed on a tie), as std::to_chars(first, last, v).
std::to_chars_result toChars(char* first, char* last, float v);
std::to_chars_result toChars(char* first, char* last, double v);
// The same digits always in fixed form, as std::to_chars(first, last, v,
// std::chars_format::fixed).
std::to_chars_result toCharsFixed(char* first, char* last, double v);
// A decimal number in the general format, as std::from_chars(first, last, out).
std::from_chars_result fromChars(const char* first, const char* last, double& out);
}  // namespace chars_fallback

#if defined(__cpp_lib_to_chars)
inline std::to_chars_result toChars(char* first, char* last, float v) {
    return std::to_chars(first, last, v);
}
inline std::to_chars_result toChars(char* first, char* last, double v) {
    return std::to_chars(first, last, v);
}
inline std::to_chars_result toCharsFixed(char* first, char* last, double v) {
    return std::to_chars(first, last, v, std::chars_format::fixed);
}
inline std::from_chars_result fromChars(const char* first, const char* last, double& out) {
    return std::from_chars(first, last, out);
}
#else
using chars_fallback::fromChars;
using chars_fallback::toChars;
using chars_fallback::toCharsFixed;
#endif

}  // namespace eng
