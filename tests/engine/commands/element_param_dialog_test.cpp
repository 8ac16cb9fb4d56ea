/*
 * Checks the dialog that shows and edits the machining values, coordinates and position of
 * selected elements. Opening it fills the fields from copies of the records, edits change field
 * text, and OK checks the input before writing to the copies and marking the changed ones in their
 * state. HUGE_VAL as Z value and 0 as speed mean the standard value, shown as a word instead of a
 * number. Cutting and connecting elements use different fields, and the pen number tells both the
 * kind and whether an element has values of its own.
 */
#include "engine/commands/element_param_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/commands/stand_in_moves.h"
#include "tests/support/comma_locale.h"
#include "tests/support/element_records.h"

namespace commands {
namespace {

using model::ElementRecord;
using test_support::ArcRecord;
using test_support::LineRecord;

const std::string Standard = "標準";

// Makes a cutting element whose pen agrees with its values: pen 1 when depth and both speeds are
// standard, pen 2 as soon as one of them is its own. The depth is passed as a negative Z value.
ElementRecord Cutting(ElementRecord r, double z = HUGE_VAL, int32_t cut = 0, int32_t plunge = 0) {
    r.pen = z == HUGE_VAL && cut == 0 && plunge == 0 ? 1 : 2;
    ZValueOf(r) = z;
    CutSpeedOf(r) = cut;
    PlungeSpeedOf(r) = plunge;
    return r;
}

// Makes a connecting element, with pen 7 for the standard escape height and pen 6 for its own. The
// height shares the Z field with the depth of cutting elements but is positive.
ElementRecord Connecting(ElementRecord r, double z = HUGE_VAL) {
    r.pen = z == HUGE_VAL ? 7 : 6;
    ZValueOf(r) = z;
    return r;
}

// The dialog over copies the test keeps, initialised as it opens.
struct Opened {
    explicit Opened(std::vector<ElementRecord> records) : copies(std::move(records)) {
        std::vector<ElementRecord*> pointers;
        for (ElementRecord& r : copies) {
            // The dialog works through these addresses, so copies must not grow or shrink once
            // they have been taken.
            pointers.push_back(&r);
        }
        dialog = std::make_unique<CElementParamDialog>(ParameterChangeCaption, pointers,
                                                       testing::StandInMoves);
        dialog->Initialise();
    }
    std::string Text(int edit) const { return dialog->Field(edit).text; }
    // A field counts as shown when it is both enabled and visible; failing either is enough for
    // false.
    bool Shown(int edit) const {
        return dialog->Field(edit).enabled && dialog->Field(edit).visible;
    }
    std::vector<ElementRecord> copies;
    // Declared after copies, so it is destroyed first, while the records it points to still exist.
    std::unique_ptr<CElementParamDialog> dialog;
};

TEST(ElementParamDialog, OneLineShowsItsEndsAndValues) {
    Opened d({Cutting(LineRecord(1, 2, 3.5, 4), -1.25, 30, 0)});
    EXPECT_EQ(d.Text(CoordinateEdit1), "1.000");
    EXPECT_EQ(d.Text(CoordinateEdit4), "4.000");
    EXPECT_FALSE(d.dialog->FifthCoordinateVisible());
    // A line has four coordinates, so the fifth label is 0.
    EXPECT_EQ(d.dialog->CoordinateLabels(), (std::array<int, 5>{26061, 26062, 26063, 26064, 0}));
    // The stored Z of -1.25 appears as a positive depth.
    EXPECT_EQ(d.Text(DepthEdit), "1.250");
    EXPECT_EQ(d.Text(CutSpeedEdit), "30");
    EXPECT_EQ(d.Text(PlungeSpeedEdit), Standard);
    EXPECT_FALSE(d.Shown(EscapeHeightEdit));
    EXPECT_EQ(d.Text(OffsetXEdit), "0.000");
    EXPECT_EQ(d.dialog->MoveMode(), ElementMoveMode::XYOffset);
    EXPECT_TRUE(d.dialog->OffsetPadEnabled());
    EXPECT_FALSE(d.dialog->RightwardEnabled());
    // Filling the fields on opening does not count as an edit.
    EXPECT_FALSE(d.dialog->Field(DepthEdit).changed);
}

TEST(ElementParamDialog, OneArcShowsCentreRadiusAndBothAngles) {
    Opened d({Cutting(ArcRecord(10, 20, 5, 5, 30, 90))});
    EXPECT_EQ(d.dialog->CoordinateLabels(),
              (std::array<int, 5>{26065, 26066, 26067, 26068, 26069}));
    EXPECT_EQ(d.Text(CoordinateEdit3), "5.000");
    // The fifth field is the end angle, start plus sweep: 30 + 90 = 120.
    EXPECT_EQ(d.Text(CoordinateEdit5), "120.000");
    EXPECT_EQ(d.Text(DepthEdit), Standard);
}

TEST(ElementParamDialog, OneConnectingLineShowsOnlyItsEscapeHeight) {
    Opened d({Connecting(LineRecord(0, 0, 5, 0), 3)});
    EXPECT_EQ(d.Text(EscapeHeightEdit), "3.000");
    EXPECT_TRUE(d.Shown(EscapeHeightEdit));
    for (const int edit : {DepthEdit, CutSpeedEdit, PlungeSpeedEdit, CoordinateEdit1}) {
        EXPECT_FALSE(d.Shown(edit)) << edit;
    }
    EXPECT_EQ(d.dialog->MoveMode(), ElementMoveMode::None);
    EXPECT_FALSE(d.dialog->MoveGroupEnabled());
    // A connecting element cannot be moved, and asking for a mode anyway has no effect.
    d.dialog->SelectMoveMode(ElementMoveMode::Reverse);
    EXPECT_EQ(d.dialog->MoveMode(), ElementMoveMode::None);
}

TEST(ElementParamDialog, SeveralElementsFillEmptyWhereTheyDifferAndStandardOtherwise) {
    struct Case {
        const char* name;
        std::vector<ElementRecord> records;
        std::array<const char*, 4> texts; // depth, escape, cut, plunge; nullptr: disabled
        std::array<int, 5> labels;
        ElementMoveMode mode;
    };
    const ElementRecord line = LineRecord(0, 0, 1, 0);
    const ElementRecord arc = ArcRecord(0, 0, 1, 1, 0, 90);
    // With several elements, one own value is enough to empty a field, and the standard word needs
    // all the elements concerned to be standard. In the mixed row the sole connecting line has the
    // height 4, yet the field is empty and does not show 4.000. Coordinate labels appear when all
    // elements are lines or all are cutting arcs; a line with an arc gets zeros.
    const std::vector<Case> cases = {
        {"cutting lines, one own speed",
         {Cutting(line), Cutting(line, HUGE_VAL, 40)},
         {"標準", nullptr, "", "標準"},
         {26061, 26062, 26063, 26064, 0},
         ElementMoveMode::XYOffset},
        {"cutting arcs, own depth",
         {Cutting(arc, -2), Cutting(arc)},
         {"", nullptr, "標準", "標準"},
         {26065, 26066, 26067, 26068, 26069},
         ElementMoveMode::XYOffset},
        {"connecting, own escape",
         {Connecting(line), Connecting(line, 5)},
         {nullptr, "", nullptr, nullptr},
         {26061, 26062, 26063, 26064, 0},
         ElementMoveMode::None},
        {"connecting, standard",
         {Connecting(line), Connecting(arc)},
         {nullptr, "標準", nullptr, nullptr},
         {0, 0, 0, 0, 0},
         ElementMoveMode::None},
        {"mixed kinds",
         {Connecting(line, 4), Cutting(arc, HUGE_VAL, 0, 9)},
         {"標準", "", "標準", ""},
         {0, 0, 0, 0, 0},
         ElementMoveMode::XYOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened d(c.records);
        for (size_t i = 0; i < MachiningValueEdits.size(); ++i) {
            const int edit = MachiningValueEdits[i];
            EXPECT_EQ(d.Shown(edit), c.texts[i] != nullptr) << edit;
            if (c.texts[i] != nullptr) {
                EXPECT_EQ(d.Text(edit), c.texts[i]) << edit;
            }
        }
        EXPECT_EQ(d.dialog->CoordinateLabels(), c.labels);
        // The labels tell the kind of element, but several elements have no common coordinates to
        // edit, so they are greyed.
        EXPECT_FALSE(d.dialog->CoordinateLabelsEnabled());
        EXPECT_FALSE(d.Shown(CoordinateEdit1));
        EXPECT_EQ(d.dialog->MoveMode(), c.mode);
    }
}

TEST(ElementParamDialog, OkReadsEmptyStandardAndNumbers) {
    struct Case {
        const char* depth;
        double z;    // of the copy after OK
        uint8_t pen; // the copy had pen 2, Z -1, speeds 0
        uint16_t state;
    };
    // Empty text leaves the value and the state alone. The standard word stores HUGE_VAL, and
    // since both speeds are standard too, the pen drops from 2 to 1. Blanks around the text are
    // ignored, and 2.5 is stored as -2.5.
    const Case cases[] = {
        {"", -1, 2, 0},
        {"標準", HUGE_VAL, 1, 1},
        {" 2.5 ", -2.5, 2, 1},
        {"  標準  ", HUGE_VAL, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        Opened d({Cutting(LineRecord(0, 0, 1, 0), -1)});
        d.dialog->EditText(DepthEdit, c.depth);
        ASSERT_TRUE(d.dialog->Accept());
        EXPECT_EQ(ZValueOf(d.copies[0]), c.z);
        EXPECT_EQ(d.copies[0].pen, c.pen);
        EXPECT_EQ(d.copies[0].state, c.state);
    }
}

TEST(ElementParamDialog, InputErrorsKeepTheDialogOpenAndTheCopiesUntouched) {
    struct Case {
        int edit;
        const char* text;
    };
    // A depth must be above zero and a speed not negative. "nan" and "inf" are refused just like
    // letters, and 5e12 is too large for a speed.
    const Case cases[] = {
        {DepthEdit, "0"},     {DepthEdit, "-1"},         {DepthEdit, "abc"},
        {CutSpeedEdit, "-3"}, {PlungeSpeedEdit, "5e12"}, {CoordinateEdit1, "x"},
        {OffsetXEdit, "?"},   {CutSpeedEdit, "nan"},     {DepthEdit, "inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.edit));
        const ElementRecord line = Cutting(LineRecord(0, 0, 1, 0), -1, 10, 0);
        Opened d({line});
        // A valid edit goes in ahead of the bad one. The copy must still hold 10 afterwards, so OK
        // may write nothing until every field has passed.
        d.dialog->EditText(CutSpeedEdit, "20");
        d.dialog->EditText(c.edit, c.text);
        EXPECT_FALSE(d.dialog->Accept());
        EXPECT_EQ(d.copies[0].line.cutSpeed, 10);
        EXPECT_EQ(d.copies[0].state, 0);
        // The rejected text stays in the field for the user to correct.
        EXPECT_EQ(d.Text(c.edit), c.text);
    }
}

TEST(ElementParamDialog, NumbersAreShownAndReadWithoutTheLocale) {
    const test_support::ScopedCommaLocale comma;
    // If the locale could not be set, the checks below would pass without proving anything.
    ASSERT_TRUE(comma.Active());
    Opened d({Cutting(LineRecord(0.5, 0, 1, 0), -1.25)});
    EXPECT_EQ(d.Text(CoordinateEdit1), "0.500");
    EXPECT_EQ(d.Text(DepthEdit), "1.250");
    d.dialog->EditText(DepthEdit, "2.5");
    ASSERT_TRUE(d.dialog->Accept());
    EXPECT_EQ(d.copies[0].line.depth, -2.5);
}

TEST(ElementParamDialog, SpeedsAreTruncatedAndStandardIsZero) {
    Opened d({Cutting(LineRecord(0, 0, 1, 0), HUGE_VAL, 10, 4)});
    // The fraction is cut off, not rounded: 12.9 becomes 12. That speed is still the element's
    // own, so the pen stays 2 although the plunge speed returns to standard.
    d.dialog->EditText(CutSpeedEdit, "12.9");
    d.dialog->EditText(PlungeSpeedEdit, "標準");
    ASSERT_TRUE(d.dialog->Accept());
    EXPECT_EQ(d.copies[0].line.cutSpeed, 12);
    EXPECT_EQ(d.copies[0].line.plungeSpeed, 0);
    EXPECT_EQ(d.copies[0].pen, 2);
}

TEST(ElementParamDialog, ArcEditsRecomputeTheSweepAndRefuseAnArcWithoutOne) {
    Opened d({Cutting(ArcRecord(0, 0, 5, 5, 30, 90))});
    d.dialog->EditText(CoordinateEdit4, "60");
    ASSERT_TRUE(d.dialog->Accept());
    EXPECT_EQ(d.copies[0].arc.start, 60);
    EXPECT_EQ(d.copies[0].arc.sweep, 60); // the end angle 120 stays
    EXPECT_EQ(d.copies[0].state, 1);

    // An arc needs a positive radius and an end angle different from its start. The last case sets
    // the end to 30, equal to the start, which would leave a sweep of 0.
    for (const auto& [edit, text] : std::vector<std::pair<int, std::string>>{
             {CoordinateEdit3, "0"}, {CoordinateEdit3, "-2"}, {CoordinateEdit5, "30"}}) {
        Opened bad({Cutting(ArcRecord(0, 0, 5, 5, 30, 90))});
        bad.dialog->EditText(edit, text);
        EXPECT_FALSE(bad.dialog->Accept()) << text;
        EXPECT_EQ(bad.copies[0].arc.ra, 5);
        EXPECT_EQ(bad.copies[0].state, 0);
    }
}

TEST(ElementParamDialog, MovesReachCuttingElementsOnly) {
    Opened d({Cutting(LineRecord(0, 0, 10, 0)), Connecting(LineRecord(10, 0, 20, 0)),
              Cutting(ArcRecord(0, 0, 5, 5, 0, 90))});
    d.dialog->EditText(OffsetXEdit, "1.5");
    // The pad button adds 0.1 to the value in the field, here 0.
    d.dialog->PressPadButton(OffsetYUpButton);
    EXPECT_EQ(d.Text(OffsetYEdit), "0.100");
    d.dialog->EditText(DepthEdit, "3");
    d.dialog->EditText(EscapeHeightEdit, "7");
    ASSERT_TRUE(d.dialog->Accept());
    EXPECT_DOUBLE_EQ(d.copies[0].line.x1, 1.5);
    EXPECT_DOUBLE_EQ(d.copies[0].line.y2, 0.1);
    EXPECT_EQ(d.copies[0].line.depth, -3);
    EXPECT_DOUBLE_EQ(d.copies[2].arc.cx, 1.5);
    // The connecting line keeps its place but takes the escape height 7, so its pen goes from 7 to
    // 6. The depth of 3 goes to the cutting elements alone. Every record has thus changed in some
    // way and has state 1.
    EXPECT_EQ(d.copies[1].line.x1, 10);
    EXPECT_EQ(d.copies[1].line.depth, 7);
    EXPECT_EQ(d.copies[1].pen, 6);
    for (const ElementRecord& r : d.copies) {
        EXPECT_EQ(r.state, 1);
    }
}

TEST(ElementParamDialog, ElementOffsetShiftsByTheRightwardValueAndDeletesArcsWithoutARadius) {
    struct Case {
        double radius;
        const char* rightward;
        uint16_t state;
    };
    // For this arc with its negative sweep, -0.5 reduces the radius: 0.3 would become -0.2 and 0.5
    // would become 0. Neither leaves an arc, so both get state 3, changed and deleted. An offset
    // of 0 changes nothing, and the state stays 0.
    const Case cases[] = {{5, "0.5", 1}, {0.3, "-0.5", 3}, {0.5, "-0.5", 3}, {5, "0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rightward);
        Opened d({Cutting(ArcRecord(0, 0, c.radius, c.radius, 90, -90))});
        d.dialog->SelectMoveMode(ElementMoveMode::ElementOffset);
        EXPECT_TRUE(d.dialog->RightwardEnabled());
        EXPECT_FALSE(d.dialog->OffsetPadEnabled());
        d.dialog->EditText(OffsetXEdit, "3"); // not read in this mode
        d.dialog->EditText(RightwardEdit, c.rightward);
        ASSERT_TRUE(d.dialog->Accept());
        EXPECT_EQ(d.copies[0].state, c.state);
        // The offset alters the radius and not the centre. The 3 typed for the X offset would have
        // moved it.
        EXPECT_EQ(d.copies[0].arc.cx, 0);
    }
    Opened line({Cutting(LineRecord(0, 0, 10, 0))});
    line.dialog->SelectMoveMode(ElementMoveMode::ElementOffset);
    line.dialog->PressPadButton(RightwardDownButton);
    EXPECT_EQ(line.Text(RightwardEdit), "-0.100");
    ASSERT_TRUE(line.dialog->Accept());
    EXPECT_DOUBLE_EQ(line.copies[0].line.y1, -0.1);
    EXPECT_EQ(line.copies[0].state, 1);
}

TEST(ElementParamDialog, ReverseMarksEveryCuttingElement) {
    Opened d({Cutting(LineRecord(0, 0, 10, 0)), Connecting(LineRecord(10, 0, 20, 0)),
              Cutting(ArcRecord(0, 0, 5, 5, 0, 90))});
    d.dialog->SelectMoveMode(ElementMoveMode::Reverse);
    ASSERT_TRUE(d.dialog->Accept());
    // Reversing swaps the ends of the line, so it now starts at x = 10. The arc gets the opposite
    // sweep, and the connecting line between them is left alone.
    EXPECT_EQ(d.copies[0].line.x1, 10);
    EXPECT_EQ(d.copies[0].state, 1);
    EXPECT_EQ(d.copies[1].state, 0);
    EXPECT_EQ(d.copies[2].arc.sweep, -90);
    EXPECT_EQ(d.copies[2].state, 1);
}

TEST(ElementParamDialog, ClearedFieldsOfSeveralElementsKeepEachValue) {
    Opened d({Cutting(LineRecord(0, 0, 1, 0), -1, 40), Cutting(LineRecord(1, 0, 2, 0), -2)});
    // The speeds are 40 and standard, so the field opens empty. Accepting it that way must not
    // overwrite either of them.
    ASSERT_EQ(d.Text(CutSpeedEdit), "");
    d.dialog->EditText(DepthEdit, "");
    ASSERT_TRUE(d.dialog->Accept());
    EXPECT_EQ(d.copies[0].line.depth, -1);
    EXPECT_EQ(d.copies[0].line.cutSpeed, 40);
    EXPECT_EQ(d.copies[1].line.depth, -2);
    // Nothing was changed, so OK leaves the element unmarked.
    EXPECT_EQ(d.copies[0].state, 0);
}

TEST(ElementParamDialog, ResetOffersTheEnabledValuesOnly) {
    Opened cutting({Cutting(LineRecord(0, 0, 1, 0), -1, 5, 5)});
    ResetParamChoice offer = cutting.dialog->ResetOffer();
    EXPECT_EQ(offer.enabled, (std::array<bool, 4>{true, false, true, true}));
    // The escape height is ticked although it is not offered for a cutting line. The cut speed is
    // left unticked and keeps its 5.
    offer.checked = {true, true, false, true};
    cutting.dialog->ApplyReset(offer);
    EXPECT_EQ(cutting.Text(DepthEdit), Standard);
    EXPECT_EQ(cutting.Text(CutSpeedEdit), "5");
    ASSERT_TRUE(cutting.dialog->Accept());
    EXPECT_EQ(cutting.copies[0].line.depth, HUGE_VAL);
    EXPECT_EQ(cutting.copies[0].line.plungeSpeed, 0);
    // The cut speed of 5 is still an own value, so the pen does not return to 1.
    EXPECT_EQ(cutting.copies[0].pen, 2);

    Opened connecting({Connecting(LineRecord(0, 0, 1, 0), 2)});
    EXPECT_EQ(connecting.dialog->ResetOffer().enabled,
              (std::array<bool, 4>{false, true, false, false}));
    // Together the two kinds use all four values, so all four are offered.
    Opened mixed({Connecting(LineRecord(0, 0, 1, 0)), Cutting(LineRecord(1, 0, 2, 0))});
    EXPECT_EQ(mixed.dialog->ResetOffer().enabled, (std::array<bool, 4>{true, true, true, true}));
}

TEST(ElementParamDialog, SpinsStepWithinTheirRanges) {
    EXPECT_EQ(CElementParamDialog::SpinRangeOf(DepthEdit).maximum, 99999);
    EXPECT_EQ(CElementParamDialog::SpinRangeOf(DepthEdit).step, 0.1);
    EXPECT_EQ(CElementParamDialog::SpinRangeOf(CutSpeedEdit).step, 1.0);
    EXPECT_EQ(CElementParamDialog::SpinRangeOf(RightwardEdit).minimum, -999999);
    EXPECT_EQ(CElementParamDialog::SpinRangeOf(CoordinateEdit1).maximum, 9999999999.0);

    // The depth opens as 0.050, so a step of 0.1 down would pass below zero and stops at 0.000.
    // The cut speed is already at its maximum and stays there.
    Opened d({Cutting(LineRecord(0, 0, 1, 0), -0.05, 99999)});
    d.dialog->StepSpin(DepthEdit, false);
    d.dialog->StepSpin(CutSpeedEdit, true);
    d.dialog->StepSpin(PlungeSpeedEdit, true);
    d.dialog->StepSpin(CoordinateEdit1, true);
    EXPECT_EQ(d.Text(DepthEdit), "0.000");
    EXPECT_EQ(d.Text(CutSpeedEdit), "99999");
    // A step from the standard word counts from 0, the value stored for a standard speed.
    EXPECT_EQ(d.Text(PlungeSpeedEdit), "1"); // from "標準"
    EXPECT_EQ(d.Text(CoordinateEdit1), "1.000");
    // A step counts as an edit, just like typed text.
    EXPECT_TRUE(d.dialog->Field(DepthEdit).changed);
}

} // namespace
} // namespace commands
