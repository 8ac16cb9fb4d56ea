/*
 * Checks numbers written as text with fixed, trimmed or shortest decimals, and text read back as
 * numbers, where anything but a whole number text gives no value.
 */
#include "platform/number_text.h"

#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

TEST(NumberText, FormatsTable) {
    struct Case {
        double value;
        int decimals;
        const char* fixed;
        const char* trimmed;
    };
    // -3.25 is exact in binary, so one decimal is a tie and goes to the even digit, -3.2.
    // -0.0000001 rounds to zero: the fixed form keeps the sign, the trimmed one drops it.
    const Case cases[] = {
        {12.5, 3, "12.500", "12.5"},   {-0.0000001, 6, "-0.000000", "0"},
        {100.0, 6, "100.000000", "100"}, {-3.25, 1, "-3.2", "-3.2"},
        {0.1, 6, "0.100000", "0.1"},   {1e6, 0, "1000000", "1000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatRealFixed(c.value, c.decimals), c.fixed) << c.value;
        EXPECT_EQ(FormatRealTrimmed(c.value, c.decimals), c.trimmed) << c.value;
    }
    EXPECT_EQ(FormatRealShortest(0.1), "0.1");
}

TEST(NumberText, ParsesWholeTextsOnly) {
    EXPECT_EQ(ParseReal(" 1.5 "), 1.5);
    EXPECT_EQ(ParseReal("+2"), 2.0);
    EXPECT_EQ(ParseReal("-1e3"), -1000.0);
    EXPECT_FALSE(ParseReal("1,5"));
    EXPECT_FALSE(ParseReal(""));
    EXPECT_FALSE(ParseReal("1.5x"));
    EXPECT_FALSE(ParseReal("+-1"));
    EXPECT_EQ(ParseInteger("-42"), -42);
    EXPECT_FALSE(ParseInteger("4.2"));
    EXPECT_FALSE(ParseInteger("99999999999999999999"));
}

TEST(NumberText, DecimalCommaLocaleDoesNotChangeNumbers) {
    test_support::ScopedCommaLocale comma;
    // Without a comma locale in force the checks below would pass without testing anything.
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(FormatRealFixed(1.5, 2), "1.50");
    EXPECT_EQ(FormatRealTrimmed(1234.5, 3), "1234.5");
    EXPECT_EQ(ParseReal("2.25"), 2.25);
}
