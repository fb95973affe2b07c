/*
 * Checks the exact text given for numbers, first by formatN0 and formatNumber alone and then
 * inside strings with numbered placeholders. Grouping and rounding agree in both: ties go away
 * from zero, and a result that rounds to zero loses its minus sign. A placeholder that cannot be
 * filled is left in the output as it was written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/Format.h"

namespace {

TEST(Format, N0) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234.5, "1,235"},  // half away from zero
        {-1234, "-1,234"},
        {1e6, "1,000,000"},
        {2.5, "3"},
        {-2.5, "-3"},
        {0.49, "0"},
        {-0.4, "0"},  // no "-0"
        {999.5, "1,000"},
        {12345678.9, "12,345,679"},
        {1e15, "1,000,000,000,000,000"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    // The number is streamed on failure, as the rows have no names.
    for (const Case& c : cases) EXPECT_EQ(eng::formatN0(c.value), c.text) << c.value;
    // 1234.125 is exact in binary and so a true tie; rounding to even would give .12.
    EXPECT_EQ(eng::formatNumber(1234.125, 2, true), "1,234.13");
    EXPECT_EQ(eng::formatNumber(-0.001, 2, false), "0.00");
}

TEST(Format, NumberedPlaceholders) {
    using eng::formatString;
    EXPECT_EQ(formatString("{0}/{1}", 3, 10), "3/10");
    EXPECT_EQ(formatString("{1}/{0}", 3, 10), "10/3");
    EXPECT_EQ(formatString("LEVEL {0}", 2), "LEVEL 2");
    EXPECT_EQ(formatString("{0}", 0.5f), "0.5");
    EXPECT_EQ(formatString("{0}", 10.0f), "10");
    // The short form, not the longer digits of the nearest double.
    EXPECT_EQ(formatString("{0}", 0.1), "0.1");
    EXPECT_EQ(formatString("{0} {0}", "hi"), "hi hi");
    EXPECT_EQ(formatString("{0}", std::string("MAX")), "MAX");
    EXPECT_EQ(formatString("{0}", true), "True");
    EXPECT_EQ(formatString("{0:N0} coins", 12345.6), "12,346 coins");
    EXPECT_EQ(formatString("{0:N0}", 1234567), "1,234,567");
    EXPECT_EQ(formatString("{0:F1}", 2.25), "2.3");
    // Without a digit count, N gives two decimals.
    EXPECT_EQ(formatString("{0:N}", 1000), "1,000.00");
    // Doubled braces stand for literal ones, so the outer pairs become single braces around the
    // filled {0}.
    EXPECT_EQ(formatString("{{{0}}}", 7), "{7}");
    EXPECT_EQ(formatString("no placeholders"), "no placeholders");
    // Faulty placeholders stay as written instead of failing.
    EXPECT_EQ(formatString("{1}", 7), "{1}");
    EXPECT_EQ(formatString("{x}", 7), "{x}");
    EXPECT_EQ(formatString("{0:Q}", 7), "{0:Q}");
    EXPECT_EQ(formatString("open {0", 7), "open {0");
    EXPECT_EQ(formatString("{}", 7), "{}");
}

}  // namespace
