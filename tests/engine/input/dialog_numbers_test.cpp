/*
 * Pins how dialog numbers turn into text and back. One formatter keeps up to 15 significant
 * digits, the other rounds to six decimals, and the parser reads a leading number and ignores what
 * follows it. Both directions use a decimal point whatever the locale.
 */
#include "engine/input/dialog_numbers.h"

#include <gtest/gtest.h>

#include "tests/support/comma_locale.h"

namespace input {
namespace {

TEST(DialogNumbers, FormatNumberFitKeepsTheDigitsADoubleHolds) {
    // 66.6666666666667 spends two of its fifteen digits before the point, while 1/3 has all
    // fifteen behind it.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5"},
        {2.0, "2"},
        {123456.0, "123456"},
        {10.0, "10"},
        {0.0, "0"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0 * 100, "66.6666666666667"},
        {-0.25, "-0.25"},
        {-1234.5, "-1234.5"},
        {1e10, "10000000000"},
        {123456789012.5, "123456789012.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumberFit(c.value), c.text) << c.value;
    }
}

TEST(DialogNumbers, FormatTrimmedRealTrimsZerosAndThePoint) {
    EXPECT_EQ(FormatTrimmedReal(100.0), "100");
    EXPECT_EQ(FormatTrimmedReal(2.5), "2.5");
    // Rounding comes first: this becomes 0.000000, then loses its zeros and point.
    EXPECT_EQ(FormatTrimmedReal(0.0000004), "0");
    EXPECT_EQ(FormatTrimmedReal(1.2345678), "1.234568");
}

TEST(DialogNumbers, TextToDoubleTakesTheLeadingNumberOnly) {
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"12.5", true, 12.5}, {"  -3", true, -3}, {"+4.5mm", true, 4.5}, {".5", true, 0.5},
        {"1e3", true, 1000},  {"", false, 0},     {"abc", false, 0},     {"-", false, 0},
        {"inf", false, 0},    {"nan", false, 0},  {"1e999", false, 0},   {"+-1", false, 0},
    };
    for (const auto& c : cases) {
        // A value no case expects, so a failed parse is seen to leave the output untouched.
        double value = -99;
        EXPECT_EQ(TextToDouble(c.text, value), c.number) << c.text;
        EXPECT_EQ(value, c.number ? c.value : -99) << c.text;
    }
}

TEST(DialogNumbers, FormattingIgnoresTheLocale) {
    test_support::ScopedCommaLocale comma;
    // Without an active comma locale the checks below would prove nothing.
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(FormatNumberFit(2.5), "2.5");
    double value = 0;
    ASSERT_TRUE(TextToDouble("2.5", value));
    EXPECT_EQ(value, 2.5);
}

TEST(DialogNumbers, TrimTrailingBlanksGivesTheLastIndex) {
    std::string text = "abc  ";
    // The index is that of the last character kept, so nothing left gives -1.
    EXPECT_EQ(TrimTrailingBlanks(text), 2);
    EXPECT_EQ(text, "abc");
    std::string blanks = "   ";
    EXPECT_EQ(TrimTrailingBlanks(blanks), -1);
    EXPECT_EQ(blanks, "");
    std::string empty;
    EXPECT_EQ(TrimTrailingBlanks(empty), -1);
}

} // namespace
} // namespace input
