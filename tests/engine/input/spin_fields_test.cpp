#include "engine/input/spin_fields.h"

#include <gtest/gtest.h>

namespace input {
namespace {

TEST(NumberSpinButton, StepsWithinTheLimits) {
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
    const struct {
        int spin;
        int edit;
    } cases[] = {{279, 105}, {280, 209}, {282, 218}, {284, 212}, {285, 220}, {286, 240}, {294, 248},
                 {295, 210}, {302, 222}, {303, 249}, {305, 251}, {278, 0},   {306, 0},   {1070, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SpinEditFieldOf(c.spin), c.edit) << c.spin;
    }
    EXPECT_EQ(StepEditFieldText("41", true), "42");
    EXPECT_EQ(StepEditFieldText("41.6", false), "41");
    EXPECT_EQ(StepEditFieldText("x", false), "-1");
}

TEST(CursorSteps, IndexWrapsAndTheListShowsTheTable) {
    EXPECT_EQ(CursorStepIndex(-1), 7);
    EXPECT_EQ(CursorStepIndex(9), 0);
    EXPECT_EQ(CursorStepIndex(8), 0);
    EXPECT_EQ(CursorStepIndex(3), 3);
    const std::array<double, CursorStepCount> steps = {0.1, 0.05, 0.01, 1.0, 0.1, 0.05, 0.01, 1.0};
    EXPECT_EQ(NumberedListItemText(3, steps), " No.3   [     0.010]");
    EXPECT_EQ(NumberedListItemText(8, steps), " No.8   [     1.000]");
    // Item 9 would lie beyond the table: it shows the first step.
    EXPECT_EQ(NumberedListItemText(9, steps), " No.9   [     0.100]");
}

} // namespace
} // namespace input
