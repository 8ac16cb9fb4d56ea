/*
 * Runs the cursor commands against a fake host with two views and checks what they leave in the
 * drawing state, in the host's call log and on the recording device. The commands cover cursor
 * step and grid snap, crosshair style, current pen and line type, relative origin, typed
 * coordinates, marked points and auxiliary elements. They share one global drawing state and
 * program-wide settings, so the fixture resets the settings around each test. Hints to other views
 * are answered inside the send call, which lets a test see both views' drawing as soon as the
 * command returns.
 */
#include "engine/display/cursor_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/display/cursor_marks.h"
#include "engine/display/feedback_drawing.h"
#include "engine/display/update_hints.h"
#include "engine/model/document_context.h"
#include "engine/model/editing_steps.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

using platform::DrawCallKind;

// Two views of the fixture's document; the first is active. The second answers the marked-point
// hints as a view does: it loads its own context and draws on the same recording device.
class FakeCursorCommandHost : public CursorCommandHost, public CursorMarkHost {
public:
    explicit FakeCursorCommandHost(model::testing::FakeDocument* document)
        : first(document), second(document) {}

    // Host calls that matter to the tests are logged in order as short texts; those with empty
    // bodies leave no trace.
    void MessageBeep() override { calls.push_back("beep"); }
    void InvalidateActiveView(bool) override {}
    void HideCursorMarkInAllViews() override { calls.push_back("hide marks"); }
    void ShowCursorMarkInAllViews() override { calls.push_back("show marks"); }
    void EraseCursorMarkInOtherViews() override {}
    // One object plays both host roles, so a command that reaches the marks through here ends up
    // in this same fake.
    CursorMarkHost& Marks() override { return *this; }
    // The two values go both ways: they arrive as the coordinates offered to the user and leave as
    // the typed ones. False stands for Cancel and leaves them untouched.
    bool AskCoordinates(std::span<double, 2> values) override {
        offered = {values[0], values[1]};
        if (!typed) {
            return false;
        }
        values[0] = typed->x;
        values[1] = typed->y;
        return true;
    }
    void CloseToolTip() override { calls.push_back("close tip"); }
    // Drawing happens at once, so its lines are on the recording device before the command goes
    // on.
    void DrawOnActiveView(const std::function<void()>& draw) override { draw(); }
    void RunClickStepAtCursor() override { calls.push_back("click"); }
    void SendMarkHint(int hint) override {
        calls.push_back("hint " + std::to_string(hint));
        // The second view's context is in force only inside this function. The scopes end in
        // reverse order, the second view's first, so the command then continues with the first
        // view's state.
        model::KeptViewContext kept(&first);
        model::ViewContextScope context(&second);
        const model::DrawingState& state = model::GlobalDrawingState();
        secondViewMarks = state.document.markedPoints.count;
        // Only this hint draws the newest mark; for other hints the second view just reports its
        // number of marks.
        if (hint == DrawLastAuxiliaryMarkHint) {
            DrawLastAuxiliaryMark(state);
        }
    }

    model::DrawingView* ActiveMarkView() override { return &first; }
    // Mark operations do nothing here, so the line counts in the tests hold marked points and
    // their joins, not the cursor's own mark.
    void ApplyCursorMark(model::DrawingView&, CursorMarkOperation) override {}
    void SendCursorMarkHint(model::DrawingView&, int, const model::DrawingPoint&) override {}

    model::testing::FakeView first;
    model::testing::FakeView second;
    std::vector<std::string> calls;
    // Empty means the user cancels the dialog.
    std::optional<model::DrawingPoint> typed;
    model::DrawingPoint offered;
    // -1 means that no hint has arrived yet, as distinct from a view with no marks.
    int secondViewMarks = -1;
};

// Puts the host on top of the renderer fixture. The settings live longer than a test, so they are
// reset both before and after it; otherwise a snap switch or layer left on would change the next
// test's results.
class CursorCommandTest : public test_support::RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        ProgramCursorCommands() = {};
        ProgramCursorStyle() = 0;
        // Both views get a saved context up front, because the hint handler loads the second one's
        // and no command need have saved it before.
        model::SaveDocumentContext(&m_host.second);
        model::SaveDocumentContext(&m_host.first);
    }
    void TearDown() override {
        ProgramCursorCommands() = {};
        ProgramCursorStyle() = 0;
        RendererFixture::TearDown();
    }

    model::CursorBlock& Cursor() { return State().view.cursor; }
    // Sets the drawing coordinates only. The pixel position stays old, so a test that finds it
    // right knows the command worked it out.
    void PlaceCursor(double x, double y) {
        Cursor().x = x;
        Cursor().y = y;
    }
    // Counts every line since the recording was last cleared, whichever view drew it. A single
    // cross makes two.
    size_t LinesDrawn() const { return m_device.CallsOf(DrawCallKind::LineTo).size(); }
    model::ElementRecord Record(int32_t n) {
        model::ElementRecord record;
        // A failed read fails the test but does not stop it; the caller then gets a default
        // record.
        EXPECT_EQ(model::ReadElement(List(), n, record), 0);
        return record;
    }
    // The records that are neither step markers nor deleted, in list order.
    std::vector<model::ElementRecord> LiveElements() {
        // Step markers share the list with the elements, so recordCount alone does not tell how
        // many elements there are.
        std::vector<model::ElementRecord> live;
        for (int32_t n = 0; n < List().recordCount; ++n) {
            model::ElementRecord record = Record(n);
            if (!model::IsStepMarker(record) && (record.state & model::StateDeletedBit) == 0) {
                live.push_back(record);
            }
        }
        return live;
    }

    FakeCursorCommandHost m_host{&m_document};
};

TEST_F(CursorCommandTest, CursorStepWrapsBothWays) {
    CursorCommandSettings& settings = ProgramCursorCommands();
    struct Case {
        uint16_t index;
        int16_t op;
        uint16_t newIndex;
        double step;
    };
    // Op 1 goes forward and 2 back through eight steps, wrapping between 7 and 0. Op 3 loads the
    // step of the present index, and 0 changes nothing. The 0.25 set before each case is not the
    // expected step of ops 1 to 3, so a step that was not written would show.
    const Case cases[] = {{7, 1, 0, 0.1},  {0, 2, 7, 1.0},  {2, 1, 3, 1.0},
                          {3, 2, 2, 0.01}, {5, 3, 5, 0.05}, {4, 0, 4, 0.25}};
    for (const Case& c : cases) {
        settings.cursorStepIndex = c.index;
        State().document.cursorStep = 0.25;
        StepCursorStep(State(), settings, c.op);
        EXPECT_EQ(settings.cursorStepIndex, c.newIndex) << c.index << " op " << c.op;
        EXPECT_EQ(State().document.cursorStep, c.step) << c.index << " op " << c.op;
    }
}

TEST_F(CursorCommandTest, GridSnapOnThePlainAndTheRotatedGrid) {
    struct Case {
        double x, y, step;
        uint16_t mode;
        double angle, ox, oy;
        double wantX, wantY;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The plain grid rounds down, not toward zero: with step 0.5, 3.9 gives 3.5 and -0.3 gives
    // -0.5. On the rotated grid the distance from the origin along the grid direction is rounded
    // down and the distance across it is dropped: (7.5, 10) from origin (10, 10) lies at -2.5,
    // which becomes -3, so x is 7. NaN fails every comparison, so the step has to be tested for
    // being positive rather than for being zero or less.
    const Case cases[] = {
        {12.37, 3.9, 0.5, 0, 0, 0, 0, 12.0, 3.5},
        {-0.3, -1.2, 0.5, 0, 0, 0, 0, -0.5, -1.5},
        {-2.0, 7.0, 1.0, 0, 0, 0, 0, -2.0, 7.0},
        // Rotated: onto the grid's direction line through its origin.
        {12.7, 50, 1.0, 6, 0, 10, 10, 12.0, 10.0},
        {13, 17.3, 1.0, 66, 90, 10, 10, 10.0, 17.0},
        {7.5, 10, 1.0, 6, 0, 10, 10, 7.0, 10.0},
        // A step that is no positive number leaves the cursor where it is.
        {12.37, 3.9, 0, 0, 0, 0, 0, 12.37, 3.9},
        {12.37, 3.9, -1, 0, 0, 0, 0, 12.37, 3.9},
        {12.37, 3.9, nan, 6, 0, 0, 0, 12.37, 3.9},
    };
    for (const Case& c : cases) {
        PlaceCursor(c.x, c.y);
        State().document.cursorStep = c.step;
        Cursor().feedbackMode = c.mode;
        State().document.gridAngle = c.angle;
        State().rotatedGridOrigin = {c.ox, c.oy};
        const model::DrawingPoint snapped = GridSnapPoint(State());
        EXPECT_NEAR(snapped.x, c.wantX, 1e-9) << c.x << "," << c.y << " mode " << c.mode;
        EXPECT_NEAR(snapped.y, c.wantY, 1e-9) << c.x << "," << c.y << " mode " << c.mode;
    }

    // The command moves the cursor there; the switch of the grid snap makes new steps snap.
    Cursor().feedbackMode = 0;
    State().document.cursorStep = 0.5;
    PlaceCursor(12.37, 3.9);
    // Argument 0 snaps the cursor once, and -1 turns the switch. The y values tell the two snaps
    // apart: 3.9 goes to 3.5 with step 0.5, and then to 3.0 only if the snap runs after the new
    // step of 1.0 is in place.
    ToggleGridSnap(m_host, 0);
    EXPECT_EQ(Cursor().x, 12.0);
    EXPECT_EQ(Cursor().y, 3.5);
    ToggleGridSnap(m_host, -1);
    EXPECT_EQ(ProgramCursorCommands().gridSnap, 1);
    ProgramCursorCommands().cursorStepIndex = 2; // the next step is 1.0
    NextCursorStep(m_host);
    EXPECT_EQ(Cursor().x, 12.0);
    EXPECT_EQ(Cursor().y, 3.0);
    ToggleGridSnap(m_host, -1);
    PlaceCursor(12.37, 3.9);
    PreviousCursorStep(m_host);
    EXPECT_EQ(Cursor().x, 12.37) << "with the switch off a new step leaves the cursor";
}

TEST_F(CursorCommandTest, CrosshairStyleMapsForBothArguments) {
    // Each pair is the style before and after. -1 changes the style by 2 and 0 changes it by 1, so
    // the two choices are independent: 1 becomes 3 with the first and 0 with the second.
    const std::vector<std::vector<int16_t>> withMinusOne = {{0, 2}, {2, 0}, {1, 3}, {3, 1}};
    const std::vector<std::vector<int16_t>> withZero = {{0, 1}, {1, 0}, {2, 3}, {3, 2}};
    for (const auto& [argument, table] : {std::pair{-1, withMinusOne}, std::pair{0, withZero}}) {
        for (const std::vector<int16_t>& pair : table) {
            ProgramCursorStyle() = pair[0];
            ToggleCrosshairStyle(m_host, argument);
            EXPECT_EQ(ProgramCursorStyle(), pair[1]) << argument << ": " << pair[0];
        }
    }
    // The log spans all eight toggles: it opens with the marks being hidden and closes with them
    // being shown, so no toggle at either end leaves them off.
    EXPECT_EQ(m_host.calls.front(), "hide marks");
    EXPECT_EQ(m_host.calls.back(), "show marks");
}

TEST_F(CursorCommandTest, PenAndLineTypeCycleAndRefuseOtherValues) {
    State().document.unitFactor = 2;
    // Pens run from 1 to 12 and line types from 0 to 7, and each cycle wraps at its end.
    State().currentAttributes.pen = 12;
    CycleCurrentPen(m_host);
    EXPECT_EQ(State().currentAttributes.pen, 1);
    CycleCurrentPen(m_host);
    EXPECT_EQ(State().currentAttributes.pen, 2);

    State().currentAttributes.lineType = 6;
    CycleCurrentLineType(m_host);
    EXPECT_EQ(State().currentAttributes.lineType, 7);
    // The pitch follows the line type: it is the type's table entry times the unit factor, and 0
    // for type 0. A type changed without its pitch would leave the two out of step.
    EXPECT_EQ(State().currentPitch, 2 * State().lineTypePitches[7]);
    CycleCurrentLineType(m_host);
    EXPECT_EQ(State().currentAttributes.lineType, 0);
    EXPECT_EQ(State().currentPitch, 0);

    SetCurrentLineType(m_host, 2);
    EXPECT_EQ(State().currentPitch, 2 * 15.0);
    for (int pen : {0, 13, -1}) {
        SetCurrentPen(m_host, pen);
        EXPECT_EQ(State().currentAttributes.pen, 2) << pen;
    }
    // A refused type must leave the pitch alone as well, so both are checked against the values of
    // type 2.
    for (int type : {8, -1, 255}) {
        SetCurrentLineType(m_host, type);
        EXPECT_EQ(State().currentAttributes.lineType, 2) << type;
        EXPECT_EQ(State().currentPitch, 30.0) << type;
    }
}

TEST_F(CursorCommandTest, RelativeOriginAndBasePointSwitches) {
    model::RelativeOrigin& origin = State().document.relativeOrigin;
    PlaceCursor(30, 40);
    // Argument 0 switches the relative origin and -1 the base point; switching on takes the
    // cursor's position.
    ToggleRelativeOrigin(m_host, 0);
    EXPECT_EQ(origin.originOn, 1);
    EXPECT_EQ(origin.origin.x, 30);
    EXPECT_EQ(origin.origin.y, 40);

    PlaceCursor(5, 6);
    ToggleRelativeOrigin(m_host, -1);
    EXPECT_EQ(origin.basePointOn, 1);
    EXPECT_EQ(origin.basePoint.x, 5);
    EXPECT_EQ(origin.basePoint.y, 6);
    EXPECT_EQ(origin.originOn, 0) << "the base point switches the relative origin off";
    EXPECT_EQ(origin.origin.x, 30) << "the origin itself stays";

    ToggleRelativeOrigin(m_host, 0);
    EXPECT_EQ(origin.originOn, 1);
    EXPECT_EQ(origin.basePoint.x, 5) << "the relative origin leaves the base point alone";
    // Switching the base point off clears it to (0, 0) and, as switching it on did, turns the
    // relative origin off.
    ToggleRelativeOrigin(m_host, -1);
    EXPECT_EQ(origin.basePointOn, 0);
    EXPECT_EQ(origin.basePoint.x, 0);
    EXPECT_EQ(origin.basePoint.y, 0);
    EXPECT_EQ(origin.originOn, 0);
    ToggleRelativeOrigin(m_host, 0);
    EXPECT_EQ(origin.originOn, 1);
    ToggleRelativeOrigin(m_host, 0);
    EXPECT_EQ(origin.originOn, 0);
}

TEST_F(CursorCommandTest, TypedCoordinatesBecomeTheCursorAndAClick) {
    model::RelativeOrigin& origin = State().document.relativeOrigin;
    origin.originOn = 1;
    origin.origin = {100, 50};
    PlaceCursor(130, 70);
    // Without "PresetPos" the relative origin offers (0, 0).
    m_host.typed = model::DrawingPoint{10, 20};
    EnterCoordinates(m_host);
    EXPECT_EQ(m_host.offered.x, 0);
    // Typed values count from the relative origin: 100 + 10 and 50 + 20.
    EXPECT_EQ(Cursor().x, 110);
    EXPECT_EQ(Cursor().y, 70);
    EXPECT_EQ(Cursor().deviceX, 110); // one pixel a millimetre
    EXPECT_EQ(m_host.calls.back(), "click");
    EXPECT_EQ(m_host.first.Context().state.cursor.x, 110) << "saved before the click";

    ProgramCursorCommands().presetPosition = true;
    EnterCoordinates(m_host);
    // The cursor stands at (110, 70) from the entry before, so the offer is its distance from the
    // origin (100, 50).
    EXPECT_EQ(m_host.offered.x, 10);
    EXPECT_EQ(m_host.offered.y, 20);

    // Cancel changes nothing and clicks nothing.
    m_host.typed.reset();
    // The click of the earlier entries is still in the log and would hide whether Cancel adds one.
    m_host.calls.clear();
    EnterCoordinates(m_host);
    EXPECT_EQ(Cursor().x, 110);
    EXPECT_TRUE(m_host.calls.empty());
}

TEST_F(CursorCommandTest, FullOrRepeatedMarkedPointsAreRefusedAndNotDrawn) {
    for (int i = 0; i < model::MarkedPointCapacity; ++i) {
        // All points differ, so none is refused as a repeat before the table is full. Unjoined
        // marks draw only their cross, two lines each.
        ASSERT_EQ(AddAuxiliaryMark(State(), i, i / 2.0, 0), 0);
    }
    const size_t lines = LinesDrawn();
    EXPECT_EQ(lines, 2u * model::MarkedPointCapacity);
    EXPECT_EQ(AddAuxiliaryMark(State(), 500, 1, 0), 1);
    // Shortening the table to (0, 0), (1, 0.5) and (2, 1) makes room again, so the next refusal
    // can only come from the repeated point. The last point shares just its x with an entry and is
    // accepted.
    State().document.markedPoints.count = 3;
    EXPECT_EQ(AddAuxiliaryMark(State(), 2, 1, 0), 1) << "a point already in the table";
    EXPECT_EQ(LinesDrawn(), lines);
    EXPECT_EQ(State().document.markedPoints.count, 3);
    EXPECT_EQ(AddAuxiliaryMark(State(), 2, 1.5, 0), 0);
}

TEST_F(CursorCommandTest, QuadrilateralJoinsTheFirstFourPointsOnly) {
    const model::DrawingPoint points[] = {{10, 10}, {50, 10}, {50, 40}, {10, 40}, {30, 60}};
    // Each point adds a cross of two lines, and points two to four also a side to the point
    // before. The fourth adds the closing side as well, 8 + 2 + 1 + 1 = 12, and the fifth stands
    // alone with its cross.
    const size_t linesAfter[] = {2, 5, 8, 12, 14};
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(AddAuxiliaryMark(State(), points[i].x, points[i].y, 2), 0);
        EXPECT_EQ(LinesDrawn(), linesAfter[i]) << "point " << i;
    }
    m_device.ClearCalls();
    // Redrawing from the table must come to the same total as adding point by point: ten cross
    // lines and four sides.
    DrawAuxiliaryMarks(State());
    EXPECT_EQ(LinesDrawn(), 14u);

    // An open polyline joins every point to the one before.
    State().document.markedPoints.connection = model::MarkedPointConnection::Polyline;
    m_device.ClearCalls();
    DrawAuxiliaryMarks(State());
    // Again 14, but by another way: four joins between five points and no closing side.
    EXPECT_EQ(LinesDrawn(), 14u);
    State().document.markedPoints.connection = model::MarkedPointConnection::Separate;
    m_device.ClearCalls();
    DrawAuxiliaryMarks(State());
    EXPECT_EQ(LinesDrawn(), 10u);
}

TEST_F(CursorCommandTest, APointAddedInOneViewShowsInTheOther) {
    EXPECT_EQ(AddAuxiliaryMarkAndUpdateViews(m_host, 20, 30, 0), 0);
    EXPECT_EQ(m_host.calls.back(), "hint 2039");
    EXPECT_EQ(m_host.secondViewMarks, 1);
    EXPECT_EQ(LinesDrawn(), 4u) << "the cross in both views";
    EXPECT_EQ(State().document.markedPoints.count, 1) << "the active view's context again";

    m_host.calls.clear();
    // The same point again returns 1, the code for refusal.
    EXPECT_EQ(AddAuxiliaryPoint(m_host, 20, 30, 0), 1);
    EXPECT_TRUE(m_host.calls.empty()) << "a refused point sends no hint";

    RedrawAuxiliaryPoints(m_host, static_cast<int16_t>(0x8000 | 2));
    EXPECT_EQ(m_host.calls.back(), "hint 2040");
    EXPECT_EQ(ProgramCursorCommands().markDrawMode, 0) << "bit 15 resets the draw mode";
    // Without bit 15 the mode passed in is kept for the drawing that follows.
    RedrawViewsWithMode(m_host, 2);
    EXPECT_EQ(ProgramCursorCommands().markDrawMode, 2);
}

TEST_F(CursorCommandTest, AuxiliaryElementsAreStoredAsTheirOwnSteps) {
    State().currentAttributes.layer = 7;
    State().currentAttributes.lineType = 3;
    State().currentPitch = 15;
    PlaceCursor(40, 60);
    // With no auxiliary layer set, the point goes to the current layer 7. The setting counts from
    // 1, so the 5 below puts the lines on layer 4.
    AddAuxiliaryPointElement(m_host);
    ProgramCursorCommands().auxiliaryLayer = 5;
    AddAuxiliaryVerticalLine(m_host);
    AddAuxiliaryHorizontalLine(m_host);

    std::vector<model::ElementRecord> live = LiveElements();
    ASSERT_EQ(live.size(), 3u);
    const model::WindowLimits& paper = State().document.paperLimits;
    struct Want {
        double x1, y1, x2, y2;
        uint16_t layer;
    };
    // A point is a line of no length. The vertical line keeps the cursor's x and the horizontal
    // one its y, and each runs from one paper limit to the other.
    const Want wanted[] = {
        {40, 60, 40, 60, 7}, {40, paper.y0, 40, paper.y1, 4}, {paper.x0, 60, paper.x1, 60, 4}};
    for (size_t i = 0; i < 3; ++i) {
        const model::ElementRecord& r = live[i];
        EXPECT_EQ(r.type, model::ElementType::Auxiliary) << i;
        EXPECT_EQ(r.pen, AuxiliaryPen) << i;
        // The current line type is 3 with pitch 15, so zeros here show that auxiliary elements do
        // not take over the current attributes.
        EXPECT_EQ(r.lineType, 0) << i;
        EXPECT_EQ(r.layer, wanted[i].layer) << i;
        EXPECT_EQ(r.line.pitch, 0) << i;
        EXPECT_TRUE(std::isinf(r.line.depth)) << i << ": the depth of a new line";
        EXPECT_EQ(r.line.x1, wanted[i].x1) << i;
        EXPECT_EQ(r.line.y1, wanted[i].y1) << i;
        EXPECT_EQ(r.line.x2, wanted[i].x2) << i;
        EXPECT_EQ(r.line.y2, wanted[i].y2) << i;
    }
    EXPECT_EQ(State().view.workPoint.x, 40);
    EXPECT_EQ(m_host.calls.back(), "show marks");

    // Each addition is a step of its own.
    for (size_t left : {2u, 1u, 0u}) {
        model::UndoStep(List());
        EXPECT_EQ(LiveElements().size(), left);
    }
}

TEST_F(CursorCommandTest, AuxiliaryDisplaySwitchHidesAndShowsAgain) {
    PlaceCursor(40, 60);
    AddAuxiliaryVerticalLine(m_host);
    AddAuxiliaryPointElement(m_host);
    Add(test_support::Line(0, 0, 10, 10));
    // Without the clean redraw only the draws of the two auxiliary elements are logged. The log is
    // cleared afterwards because adding elements may have filled it.
    State().editingOptions.cleanRedraw = false;
    m_views.m_calls.clear();

    ToggleAuxiliaryDisplay(m_host);
    EXPECT_EQ(State().document.auxiliaryDisplay, 1);
    std::vector<model::ElementRecord> live = LiveElements();
    ASSERT_EQ(live.size(), 3u);
    // Hiding is kept in each record's line type, and showing again sets it back to 0. The elements
    // are drawn in erase mode to take them off the image.
    EXPECT_EQ(live[0].lineType, model::HiddenAuxiliary);
    EXPECT_EQ(live[1].lineType, model::HiddenAuxiliary);
    EXPECT_EQ(live[2].lineType, 0) << "drawing elements stay";
    ASSERT_EQ(m_views.m_calls.size(), 2u);
    EXPECT_EQ(m_views.m_calls[0].penMode, model::PenModeErase);

    m_views.m_calls.clear();
    State().editingOptions.cleanRedraw = true;
    ToggleAuxiliaryDisplay(m_host);
    EXPECT_EQ(State().document.auxiliaryDisplay, 0);
    live = LiveElements();
    EXPECT_EQ(live[0].lineType, 0);
    EXPECT_EQ(live[1].lineType, 0);
    ASSERT_EQ(m_views.m_calls.size(), 3u) << "two draws and the clean redraw";
    EXPECT_EQ(m_views.m_calls[0].penMode, model::PenModeNormal);
    // The clean redraw covers the whole list, from the first record to the last.
    EXPECT_EQ(m_views.m_calls[2].first, 0);
    EXPECT_EQ(m_views.m_calls[2].last, List().recordCount - 1);
}

} // namespace
} // namespace display
