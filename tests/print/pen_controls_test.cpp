// The rules of the pen combo box and of the pen and line-type list boxes.

#include <gtest/gtest.h>

#include "print/pen_controls.h"

namespace print {
namespace {

// The rows run in order on one state, so 0, 14 and -3 after pen 5 show that 5 is kept. The item is
// the pen minus one. Filling with the black item comes first, because without it SelectPen gives
// no item to show.
TEST(PenComboState, RemembersPensOneToThirteenAndKeepsThePenForOtherValues) {
    PenComboState state;
    EXPECT_EQ(state.GetPen(), 1);
    EXPECT_EQ(state.Filled(PenItemCountWithNone), 0);
    const struct {
        int pen;
        int remembered;
        std::optional<int> shown;
    } cases[] = {{5, 5, 4}, {0, 5, 4}, {14, 5, 4}, {-3, 5, 4}, {13, 13, 12}, {1, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(state.SelectPen(c.pen), c.shown) << c.pen;
        EXPECT_EQ(state.GetPen(), c.remembered) << c.pen;
    }
}

// A pen selected while the box is disabled is remembered without being shown: 9 is kept, SelectPen
// answers nullopt, a refill still gives the black item, and enabling then gives item 8.
TEST(PenComboState, DisabledBoxShowsTheBlackItemAndEnablingShowsTheRememberedPen) {
    PenComboState state;
    state.SelectPen(6);
    EXPECT_EQ(state.Filled(PenItemCountWithNone), 5);
    EXPECT_EQ(state.Enabled(false), NonePenItem);
    EXPECT_EQ(state.SelectPen(9), std::nullopt);
    EXPECT_EQ(state.GetPen(), 9);
    EXPECT_EQ(state.Filled(PenItemCountWithNone), NonePenItem);
    EXPECT_EQ(state.Enabled(true), 8);
}

// Nullopt means the shown item stays as it is. Chosen takes an index counted from 0, so 10 becomes
// pen 11. Pen 13 would need item 12, which this shorter list lacks, so filling gives -1.
TEST(PenComboState, WithoutTheBlackItemTheShownItemFollowsOnlyTheUser) {
    PenComboState state;
    state.SelectPen(3);
    EXPECT_EQ(state.Filled(PenItemCount), 2);
    EXPECT_EQ(state.SelectPen(7), std::nullopt);
    EXPECT_EQ(state.Enabled(false), std::nullopt);
    EXPECT_EQ(state.Enabled(true), std::nullopt);
    state.Chosen(10);
    EXPECT_EQ(state.GetPen(), 11);
    state.SelectPen(13);
    EXPECT_EQ(state.Filled(PenItemCount), -1);
}

TEST(PenControls, ItemTexts) {
    EXPECT_EQ(PenComboItemText(0, false), "ペン1");
    EXPECT_EQ(PenComboItemText(11, false), "ペン12");
    EXPECT_EQ(PenComboItemText(3, true), "");
    EXPECT_EQ(PenListLabel(ListItemText(12)), "ペン12");
    EXPECT_EQ(PenOfItemText("12"), 12);
    // A number outside 1 to 12, a trailing letter or a leading blank is refused rather than partly
    // read.
    for (const char* text : {"", "0", "13", "1x", " 1"}) {
        EXPECT_EQ(PenOfItemText(text), std::nullopt) << text;
    }
}

TEST(PenControls, LineTypesByItemText) {
    const struct {
        const char* text;
        const char* name;
        SampleStyle style;
    } cases[] = {
        {"0", "実線", SampleStyle::Solid},        {"1", "破線", SampleStyle::Dot},
        {"2", "１点鎖線", SampleStyle::DashDot},  {"3", "２点鎖線", SampleStyle::DashDotDot},
        {"4", "点線", SampleStyle::Dot},          {"5", "長破線", SampleStyle::Dash},
        {"6", "１点鎖線A", SampleStyle::DashDot}, {"7", "２点鎖線A", SampleStyle::DashDotDot},
    };
    // Types 1 and 4 share the Dot style, so the name is what tells them apart.
    for (const auto& c : cases) {
        const std::optional<LineTypeSample> type = LineTypeOfItemText(c.text);
        ASSERT_TRUE(type.has_value()) << c.text;
        EXPECT_EQ(type->name, c.name);
        EXPECT_EQ(type->style, c.style) << c.text;
    }
    EXPECT_EQ(LineTypeOfItemText("8"), std::nullopt);
    EXPECT_EQ(LineTypeOfItemText(""), std::nullopt);
}

// A run is a start and a length. DashDot repeats after 24 pixels: 9 drawn, 6 blank, 3 drawn, 6
// blank. At length 30 the second dash starts at 24 and is cut from 9 to 6.
TEST(PenControls, SampleLinesFollowTheDeviceDashesAndStopAtTheirLength) {
    using Runs = std::vector<PixelRun>;
    EXPECT_EQ(SampleLineRuns(SampleStyle::Solid, 40), (Runs{{0, 40}}));
    EXPECT_EQ(SampleLineRuns(SampleStyle::Solid, 0), Runs{});
    EXPECT_EQ(SampleLineRuns(SampleStyle::Dot, 10), (Runs{{0, 3}, {6, 3}}));
    EXPECT_EQ(SampleLineRuns(SampleStyle::Dash, 40), (Runs{{0, 18}, {24, 16}}));
    EXPECT_EQ(SampleLineRuns(SampleStyle::DashDot, 30), (Runs{{0, 9}, {15, 3}, {24, 6}}));
    EXPECT_EQ(SampleLineRuns(SampleStyle::DashDotDot, 30),
              (Runs{{0, 9}, {12, 3}, {18, 3}, {24, 6}}));
}

TEST(PenControls, SamplePartsTakeHalfAndTwoFifthsOfTheItem) {
    // Fractions are dropped: 50.5 gives 50, and 40.4 gives 40 below.
    EXPECT_EQ(PenListSampleWidth(101), 50);
    EXPECT_EQ(LineTypeListSampleWidth(101), 40);
}

} // namespace
} // namespace print
