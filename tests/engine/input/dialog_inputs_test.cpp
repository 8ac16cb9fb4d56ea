/*
 * Exercises the text fields that stand between a dialog and the doubles it edits: values become
 * text, are edited, and go back only where a field is marked changed. The marking mode decides
 * whether an edit marks its own field alone or the later ones too. The last test covers small
 * helpers for choices and text limits.
 */
#include "engine/input/dialog_inputs.h"

#include <gtest/gtest.h>

#include <array>

namespace input {
namespace {

TEST(ValueFields, OnlyChangedValuesGoBack) {
    double angle = 12.5;
    ValueFields fields(std::span(&angle, 1), ValueFields::Marking::Own);
    EXPECT_EQ(fields.Text(0), "12.5");
    ASSERT_TRUE(fields.CopyBack(std::span(&angle, 1)));
    EXPECT_EQ(angle, 12.5);

    std::array<double, 2> values = {1.0 / 3.0, 2};
    ValueFields two(values, ValueFields::Marking::Own);
    two.Edit(1, "45");
    ASSERT_TRUE(two.CopyBack(values));
    EXPECT_EQ(values[0], 1.0 / 3.0); // shown as 0.333, but untouched
    EXPECT_EQ(values[1], 45);
}

TEST(ValueFields, OkNeedsNumbersInEveryField) {
    std::array<double, 2> values = {1, 2};
    ValueFields fields(values, ValueFields::Marking::Own);
    fields.Edit(0, "abc");
    EXPECT_FALSE(fields.AllConvert());
    // One field without a number refuses the whole copy.
    EXPECT_FALSE(fields.CopyBack(values));
    EXPECT_EQ(values[0], 1);
    fields.Edit(0, "7");
    EXPECT_TRUE(fields.AllConvert());
}

TEST(ValueFields, AChangeMarksTheFieldsAfterIt) {
    std::array<double, 4> values = {1, 2, 3, 4};
    ValueFields fields(values, ValueFields::Marking::Following);
    fields.Edit(2, "30");
    EXPECT_FALSE(fields.Changed(0));
    EXPECT_FALSE(fields.Changed(1));
    EXPECT_TRUE(fields.Changed(2));
    EXPECT_TRUE(fields.Changed(3));
}

TEST(ValueFields, ProportionalSecondValueScalesTheOthers) {
    std::array<double, 4> values = {1, 2, 3, 5};
    ValueFields fields(values, ValueFields::Marking::Following, true);
    // The ratio is new over old, 4 / 2 = 2, and scales the later fields: 3 becomes 6 and 5 becomes
    // 10. The result lists the fields rewritten this way.
    EXPECT_EQ(fields.Edit(1, "4"), (std::vector<size_t>{2, 3}));
    EXPECT_EQ(fields.Text(2), "6");
    EXPECT_EQ(fields.Text(3), "10");
    // A ratio of 0 would wipe out the others, so they keep 6 and 10.
    EXPECT_TRUE(fields.Edit(1, "0").empty());
    // From 0 there is no ratio: the others stay.
    EXPECT_TRUE(fields.Edit(1, "8").empty());
    EXPECT_EQ(fields.Text(3), "10");
    ASSERT_TRUE(fields.CopyBack(values));
    EXPECT_EQ(values, (std::array<double, 4>{1, 8, 6, 10}));
}

TEST(DialogInputs, ChoiceStateAndFieldLimits) {
    EXPECT_EQ(TwoWayChoiceState(true, false), 1);
    EXPECT_EQ(TwoWayChoiceState(false, true), 2);
    EXPECT_EQ(LimitFieldText("abcdef", 4), "abcd");
    // The limit counts characters: in UTF-8 these take three bytes each, so 3 bytes would hold
    // just one.
    EXPECT_EQ(LimitFieldText("レイヤ名", 3), "レイヤ");
    EXPECT_EQ(LimitFieldText("ab", 80), "ab");
}

} // namespace
} // namespace input
