/*
 * Covers the ways a dialog steps its numbers. NumberSpinButton turns the buddy's text into new
 * text, StepEditFieldValue rewrites an edit field through an access interface, and SpinDialogField
 * finds a spin control's field and steps it by one. The first two count text without a leading
 * number as 0 and keep the result within limits. The last test covers the table of cursor steps.
 */
#include "engine/input/spin_fields.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace input {
namespace {

TEST(NumberSpinButton, StepsWithinTheLimits) {
    // The result is the leading number plus position times step, held to the limits: 9.8 + 0.5 =
    // 10.3 is cut to 10.0. At least one decimal is shown, and a finer step brings more, as 1.2 +
    // 0.05 = 1.25 shows.
    const struct {
        double minimum, maximum, step;
        const char* buddy;
        int position;
        const char* shown;
    } cases[] = {
        {0, 10, 0.5, "9.8", 1, "10.0"},
        {0, 10, 0.5, "0.2", -1, "0.0"},
        {0, 10, 1.0, "3", 0, "3.0"},
        {0, 10, 1.0, "abc", 1, "1.0"},
        {-5, 5, 1.0, "", -1, "-1.0"},
        {-5, 5, 1.0, "2.5 mm", 1, "3.5"},
        {0, 10, 0.05, "1.2", 1, "1.25"},
        {0, 10, 0.01, "1.25", 1, "1.26"},
        {NumberSpinButton::DefaultMinimum, NumberSpinButton::DefaultMaximum, 1.0, "1e12", 1,
         "100000000.0"},
    };
    for (const auto& c : cases) {
        NumberSpinButton spin;
        spin.SetValueRange(c.minimum, c.maximum);
        spin.SetStep(c.step);
        EXPECT_EQ(spin.SpinStep(c.buddy, c.position), c.shown) << c.buddy;
    }
}

TEST(NumberSpinButton, StartsWithTheDefaults) {
    NumberSpinButton spin;
    EXPECT_EQ(spin.Minimum(), -100000000.0);
    EXPECT_EQ(spin.Maximum(), 100000000.0);
    EXPECT_EQ(spin.Step(), 1.0);
    EXPECT_EQ(spin.Value(), 0);
}

TEST(SpinFields, SpinControlsStepTheirFields) {
    // Field ids follow no fixed distance from the spin ids, so each pair is listed. 0 means the
    // control has no edit field.
    const struct {
        int spin;
        int edit;
    } cases[] = {{279, 105}, {280, 209}, {282, 218}, {284, 212}, {285, 220}, {286, 240}, {294, 248},
                 {295, 210}, {302, 222}, {303, 249}, {305, 251}, {278, 0},   {306, 0},   {1070, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SpinEditFieldOf(c.spin), c.edit) << c.spin;
    }
}

// Edit fields by id, as a dialog holds them.
class FakeFields : public EditFieldAccess {
public:
    // Reading an id not in the map adds an empty entry, which a comparison of the whole map would
    // reveal.
    std::string FieldText(int editId) override { return texts[editId]; }
    void SetFieldText(int editId, const std::string& text) override { texts[editId] = text; }
    void SelectAndFocus(int editId) override { focused = editId; }

    std::map<int, std::string> texts;
    int focused = 0;
};

TEST(StepEditFieldValue, StepsWholeNumbersWithinOptionalLimits) {
    // The sum is shown as a whole number: 12.7 + 1 = 13.7 becomes 14. Limits of 0 and 0 mean no
    // limits, so stepping 0 down gives -1, while 1 to 10000 holds 10000 in place.
    const struct {
        const char* text;
        int code;
        double minimum, maximum, step;
        const char* stepped;
    } cases[] = {
        {"12.7", SpinLineUp, 0, 0, 1, "14"},    {"10000", SpinLineUp, 1, 10000, 1, "10000"},
        {"1", SpinLineDown, 1, 10000, 1, "1"},  {"0", SpinLineDown, 0, 0, 1, "-1"},
        {"", SpinLineUp, 0, 0, 1, "1"},         {"abc", SpinLineDown, 0, 0, 5, "-5"},
        {"2.5", SpinLineUp, -10, 10, 0.5, "3"}, {"7", SpinLineDown, 0, 100, 3, "4"},
    };
    for (const auto& c : cases) {
        FakeFields fields;
        fields.texts[105] = c.text;
        // The result is 1 even when a limit keeps the text as it was, and the field still gets the
        // focus.
        EXPECT_EQ(StepEditFieldValue(fields, c.code, 279, 279, 105, c.minimum, c.maximum, c.step),
                  1)
            << c.text;
        EXPECT_EQ(fields.texts[105], c.stepped) << c.text;
        EXPECT_EQ(fields.focused, 105) << c.text;
    }
}

TEST(StepEditFieldValue, LeavesTheFieldAloneWhenTheNotificationIsNotItsOwn) {
    FakeFields fields;
    fields.texts[105] = "4";
    EXPECT_EQ(StepEditFieldValue(fields, SpinLineUp, 280, 279, 105, 0, 0, 1), 0)
        << "a spin of another pair";
    EXPECT_EQ(StepEditFieldValue(fields, 5, 279, 279, 105, 0, 0, 1), 0) << "not a line step";
    EXPECT_EQ(StepEditFieldValue(fields, SpinLineUp, 279, 279, 0, 0, 0, 1), 0) << "no edit field";
    EXPECT_EQ(fields.texts[105], "4");
    EXPECT_EQ(fields.focused, 0);

    fields.texts[105] = "1e308";
    // The sum, 2e308, is too large for a double. The notification still counts as handled, hence
    // 1.
    EXPECT_EQ(StepEditFieldValue(fields, SpinLineUp, 279, 279, 105, 0, 0, 1e308), 1);
    EXPECT_EQ(fields.texts[105], "1e308") << "a result that is not finite changes nothing";
}

TEST(SpinDialogField, EachSpinStepsItsOwnFieldByOne) {
    FakeFields fields;
    fields.texts = {{105, "3"}, {209, "3"}, {244, "3"}, {251, "3"}};
    EXPECT_EQ(SpinDialogField(fields, SpinLineUp, 280), 1);
    EXPECT_EQ(SpinDialogField(fields, SpinLineDown, 290), 1);
    EXPECT_EQ(SpinDialogField(fields, SpinLineUp, 305), 1);
    EXPECT_EQ(SpinDialogField(fields, SpinLineUp, 306), 0);
    // Comparing the whole map also shows that field 105, which none of these spins owns, was left
    // alone.
    EXPECT_EQ(fields.texts,
              (std::map<int, std::string>{{105, "3"}, {209, "4"}, {244, "2"}, {251, "4"}}));
}

TEST(CursorSteps, IndexWrapsAndTheListShowsTheTable) {
    // Out-of-range indices are not taken modulo 8: anything below the table tried here goes to the
    // last entry, and 9 goes to 0, not 1.
    EXPECT_EQ(CursorStepIndex(-1), 7);
    EXPECT_EQ(CursorStepIndex(9), 0);
    EXPECT_EQ(CursorStepIndex(8), 0);
    EXPECT_EQ(CursorStepIndex(3), 3);
    const std::array<double, CursorStepCount> steps = {0.1, 0.05, 0.01, 1.0, 0.1, 0.05, 0.01, 1.0};
    // Items count from 1, so item 3 shows steps[2], with three decimals in a width of ten.
    EXPECT_EQ(NumberedListItemText(3, steps), " No.3   [     0.010]");
    EXPECT_EQ(NumberedListItemText(8, steps), " No.8   [     1.000]");
    // Item 9 would lie beyond the table: it shows the first step.
    EXPECT_EQ(NumberedListItemText(9, steps), " No.9   [     0.100]");
}

} // namespace
} // namespace input
