// The portable number text (used where the standard library lacks the
// floating-point to_chars/from_chars) writes and reads exactly what the
// standard library does here.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/core/Chars.h"

namespace {

// Gives the text the fallback is measured against. A failed write becomes the word "error", so a
// failure on one side only shows up as a mismatch.
template <class T>
std::string stdText(T v) {
    char buf[128];
    // No terminating zero is written, so the string has to be built from the returned end.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "error";
}

// Takes float and double as they are. Widened to double, 0.1f would need the digits
// 0.10000000149011612 instead of 0.1.
template <class T>
std::string fallbackText(T v) {
    char buf[128];
    auto [end, ec] = eng::chars_fallback::toChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "error";
}

}  // namespace

TEST(Chars, WritesTheStandardShortestText) {
    // Covers signed zero, the smallest subnormal and normal, the largest double, and both sides of
    // the switch to an exponent. The shorter form wins and a tie goes to the plain one: 0.001
    // stays as it is, while 0.0001 becomes 1e-04.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              0.1,
                              0.7,
                              1.0 / 3.0,
                              100.0,
                              1e6,
                              123456.0,
                              1e-4,
                              1e-5,
                              0.001,
                              5e-324,
                              2.2250738585072014e-308,
                              std::numeric_limits<double>::max(),
                              9007199254740993.0,
                              1e21,
                              1e22,
                              0.30000000000000004,
                              1.5,
                              2.5e-3,
                              12345678901234567890.0};
    for (double d : doubles) {
        EXPECT_EQ(fallbackText(d), stdText(d)) << d;
        // The same value has other shortest digits as a float: a third is 0.3333333333333333 as a
        // double but 0.33333334 here.
        EXPECT_EQ(fallbackText(float(d)), stdText(float(d))) << d;
    }
    for (float f : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::denorm_min(), 16777216.0f, 0.2f, 3.4e38f})
        EXPECT_EQ(fallbackText(f), stdText(f)) << f;
}

TEST(Chars, PowersOfTwoAndRandomBitPatterns) {
    // Next to a power of two the numbers that read back lie unevenly around it.
    for (int e = -149; e <= 127; ++e) {
        const float f = std::ldexp(1.0f, e);
        ASSERT_EQ(fallbackText(f), stdText(f)) << e;
    }
    // Steps of three still hit both ends, the smallest subnormal and the largest power of two:
    // -1074 + 3 * 699 = 1023.
    for (int e = -1074; e <= 1023; e += 3) {
        const double d = std::ldexp(1.0, e);
        ASSERT_EQ(fallbackText(d), stdText(d)) << e;
    }
    // The fixed seed gives the same numbers on every run, so a failure can be repeated from the
    // printed bits.
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 20000; ++i) {
        // Raw bits spread the numbers over all exponents. One draw serves both types, the float
        // taking the low 32 bits; patterns that are infinite or NaN are skipped below.
        const uint64_t bits = rng();
        const float f = std::bit_cast<float>(uint32_t(bits));
        const double d = std::bit_cast<double>(bits);
        if (std::isfinite(f)) {
            ASSERT_EQ(fallbackText(f), stdText(f)) << bits;
        }
        if (std::isfinite(d)) {
            ASSERT_EQ(fallbackText(d), stdText(d)) << bits;
        }
        // Numbers of the size a game writes: positions, times, speeds.
        const float g = float(int64_t(bits % 2000001) - 1000000) / 1000.0f;
        // The range is -1000 to 1000 in steps of 0.001: a remainder of 1234567 gives 234567, then
        // 234.567. The cast to signed comes before the subtraction, which would otherwise wrap
        // around below zero.
        ASSERT_EQ(fallbackText(g), stdText(g)) << g;
    }
}

TEST(Chars, FixedFormIsTheStandardOne) {
    auto text = [](double v, bool fallback) {
        // Fixed form writes out every digit before the point, up to 309 for the largest double, so
        // this needs more room than the shortest form.
        char buf[400];
        auto [end, ec] = fallback
                             ? eng::chars_fallback::toCharsFixed(buf, buf + sizeof buf, v)
                             : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        return ec == std::errc() ? std::string(buf, end) : "error";
    };
    for (double d : {0.0, -0.0, 1e-6, 0.0001, 0.5, 1.0 / 3.0, 64.0, 1e6, 123456.789, 1e14, 1e22})
        EXPECT_EQ(text(d, true), text(d, false)) << d;
    std::mt19937_64 rng(99);
    // Drawing the exponent rather than the number spreads the values evenly over the powers of
    // ten; a plain draw up to 1e15 would hardly ever give a small one.
    std::uniform_real_distribution<double> exponent(-6.0, 15.0);
    for (int i = 0; i < 5000; ++i) {
        const double d = std::pow(10.0, exponent(rng)) * (rng() % 2 ? 1 : -1);
        ASSERT_EQ(text(d, true), text(d, false)) << d;
    }
}

TEST(Chars, TooSmallBufferIsAnError) {
    // "0.123" takes five characters, one more than fits.
    char buf[4];
    auto r = eng::chars_fallback::toChars(buf, buf + sizeof buf, 0.123);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
}

TEST(Chars, ReadsAsTheStandardDoes) {
    // Many of these are read only in part: "1e" and "1e+" give 1 and stop before the e, "0x10"
    // gives 0 and stops at the x. A leading plus or space is refused, and "1e400" is out of range.
    const char* texts[] = {"0",    "-0",       "1.5",    "-2.25e3",
                           ".5",   "5.",       "1e",     "1e+",
                           "1e-2", "1E5x",     "+1",     "-",
                           "",     "abc",      "0x10",   "inf",
                           "-INF", "Infinity", "nan",    "nan(123)",
                           "nanx", "1e400",    "1e-400", "4.9e-324",
                           " 1",   "12.34.5",  "007",    "1.000000000000000000001"};
    for (const char* t : texts) {
        const size_t n = std::strlen(t);
        double a = 42, b = 42;
        auto ra = std::from_chars(t, t + n, a);
        auto rb = eng::chars_fallback::fromChars(t, t + n, b);
        EXPECT_EQ(rb.ec, ra.ec) << '"' << t << '"';
        // Compared as offsets, so both must stop at the same character, also when they fail.
        EXPECT_EQ(rb.ptr - t, ra.ptr - t) << '"' << t << '"';
        if (ra.ec == std::errc()) {
            // NaN is unequal even to itself, so it needs its own check. The rest is compared by
            // bits, which tells -0 from 0.
            if (std::isnan(a))
                EXPECT_TRUE(std::isnan(b)) << t;
            else
                EXPECT_EQ(std::bit_cast<uint64_t>(b), std::bit_cast<uint64_t>(a)) << t;
        }
    }
}
