/*
 * Runs typed formulas through the calculator on three levels: the whole field with its error box,
 * the check for characters that no formula may hold, and the bare evaluation. Message boxes go to
 * a recorder, so a failure can be checked by text, caption and icon. The last tests push nesting
 * and number size past their limits and expect a plain false.
 */
#include "engine/input/calculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/dialog_messages.h"
#include "tests/engine/input/dialog_test_support.h"

namespace input {
namespace {

using testing::RecordingBoxes;

struct FieldCase {
    const char* typed;
    const char* shown; // the field's text afterwards
    bool errorBox;
};

// What a numeric field holds after the user typed the text (each keystroke is a change; only
// the last one ends in "=").
const FieldCase FieldCases[] = {
    {"1+2*3=", "7", false},          {"(1+2)*3=", "9", false},
    {"[1+2]*{3}=", "9", false},      {"2*-3=", "-6", false},
    {"10/4=", "2.5", false},         {"1-2-3=", "-4", false},
    {"8/2/2=", "2", false},          {"0.1+0.2=", "0.3", false},
    {"1.2.5+0=", "1.25", false},     {"100-223.456=", "-123.456", false},
    {"123456*1=", "123456", false},  {"0*-1=", "0", false},
    {"10/0=", "10/0", true},         {"5=", "5", true},
    {"(1+2=", "(1+2", true},         {"1+=", "1+", true},
    {"(1+2))*3=", "(1+2))*3", true}, {"12a=", "12a=", true},
    {"=1+2", "=1+2", false},         {"=", "=", true},
    {"1+2", "1+2", false},           {"", "", false},
};

// Without a closing "=" the text stays as typed and no box appears. A failed evaluation drops the
// "=", as "10/0=" becomes "10/0", but "12a=" and a lone "=" keep it.
TEST(Calculator, FieldTextsBecomeTheirResultOrTheErrorBox) {
    for (const FieldCase& c : FieldCases) {
        SCOPED_TRACE(c.typed);
        RecordingBoxes boxes;
        std::string text = c.typed;
        EvaluateFieldText(text, boxes);
        EXPECT_EQ(text, c.shown);
        // Must stop the test on a mismatch, because the lines below read m_shown[0].
        ASSERT_EQ(boxes.m_shown.size(), c.errorBox ? 1u : 0u);
        if (c.errorBox) {
            EXPECT_EQ(boxes.m_shown[0].text, "計算式が間違いです。");
            EXPECT_EQ(boxes.m_shown[0].caption, "計算エラー");
            EXPECT_EQ(boxes.m_shown[0].icon, MessageIcon::Error);
            EXPECT_FALSE(boxes.m_shown[0].ownedByMainWindow);
        }
    }
}

TEST(Calculator, BadCharactersAndALeadingEqualsAreNoExpression) {
    EXPECT_FALSE(IsBadExpressionText("0123456789()[]{}.=+-*/"));
    EXPECT_TRUE(IsBadExpressionText("1 + 2"));
    EXPECT_TRUE(IsBadExpressionText("1e5"));
    EXPECT_TRUE(IsBadExpressionText("=1"));
    EXPECT_FALSE(IsBadExpressionText(""));
}

TEST(Calculator, PendingOperatorsApplyAtTheEndWithoutEquals) {
    double result = 0;
    ASSERT_TRUE(CalculateExpression("1+2*3", result));
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(CalculateExpression("(1+2", result));
}

TEST(Calculator, DeepNestingAndLongChainsAreMalformedNotUnbounded) {
    double result = 0;
    const std::string deep(MaxCalculatorStackDepth + 1, '(');
    EXPECT_FALSE(CalculateExpression(deep + "1", result));
    std::string nested;
    // Leaves one parenthesis fewer than the limit, so the closed form still evaluates: 2 inside
    // its parentheses, times 3, is 6.
    for (size_t i = 0; i + 1 < MaxCalculatorStackDepth; ++i) {
        nested = "(" + nested;
    }
    std::string closed = nested + "2" + std::string(nested.size(), ')') + "*3";
    ASSERT_TRUE(CalculateExpression(closed, result));
    EXPECT_EQ(result, 6);
}

TEST(Calculator, OverflowIsMalformed) {
    double result = 0;
    // 10^200 fits a double, but the first product, 10^400, is beyond its range of about 1.8 *
    // 10^308.
    std::string text = "1" + std::string(200, '0');
    EXPECT_FALSE(CalculateExpression(text + "*" + text + "*" + text + "*" + text, result));
}

} // namespace
} // namespace input
