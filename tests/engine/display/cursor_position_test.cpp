/*
 * Checks the cursor arithmetic: decimal rounding, grid phase, clamping, key steps and the way back
 * from a pixel. A phase is what remains of a position after whole cursor steps, taken per axis on
 * the plain grid or as one distance along the rotated grid. The setters turn a wanted position
 * into the cursor block, its device pixel and a new phase. CursorAtPixel goes the other way and
 * adds the phase on the plain grid.
 */
#include "engine/display/cursor_position.h"

#include "tests/engine/display/fake_view_host.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace display;
using test_support::FakeViewHost;

namespace {

// Sets the window's size but not its edges, so the test that starts from a pixel fills in
// pixelRight and pixelTop itself.
ViewTransform A3View() {
    ViewTransform view;
    SetPaper(view, 0, 0, 420, 297);
    SetLogicalExtents(view);
    view.pixelWidth = 840;
    view.pixelHeight = 594;
    RecomputeMapping(view);
    return view;
}

TEST(CursorPosition, RoundTo15DigitsKeepsCursorStepsOnTheDecimalGrid) {
    EXPECT_EQ(RoundTo15Digits(0.1, 0.2), 0.3);
    EXPECT_NE(0.1 + 0.2, 0.3);
    EXPECT_EQ(RoundTo15Digits(0.1 + 0.2, 0), 0.1 + 0.2); // b = 0 returns a untouched
    double x = 0;
    // Ten plain additions of 0.1 end at 0.9999999999999999. Rounding after each step stops the
    // error from building up, so the exact comparison with 1.0 holds.
    for (int i = 0; i < 10; ++i) {
        x = RoundTo15Digits(x, 0.1);
    }
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(RoundTo15Digits(-1234.5678, -0.001), -1234.5688);
    EXPECT_EQ(RoundTo15Digits(1e300, 1e300), 2e300);
}

TEST(CursorPosition, GridPhaseIsTheFloorModuloOfTheCursorStep) {
    struct Case {
        double x, y, step;
        GridPhase phase;
    };
    // Floor, not truncation, keeps the phase from going negative: -1.75 / 0.5 = -3.5 floors to -4,
    // and -1.75 + 4 * 0.5 = 0.25. A step of 0 gives phase 0.
    const Case cases[] = {
        {0.25, 1.0, 0.5, {0.25, 0}}, {-0.25, -1.75, 0.5, {0.25, 0.25}}, {3, 4, 0, {0, 0}}};
    for (const Case& c : cases) {
        const GridPhase phase = ComputeGridPhase(c.x, c.y, c.step);
        EXPECT_DOUBLE_EQ(phase.x, c.phase.x);
        EXPECT_DOUBLE_EQ(phase.y, c.phase.y);
    }
    // From the origin (1, 1) the point lies at (6, 1.75); at 90 degrees the 6 is across the grid
    // and drops out, leaving 1.75 - 3 * 0.5 = 0.25.
    const GridSettings rotated{0.5, 90, 1, 1};
    const GridPhase phase = ComputeRotatedGridPhase(7, 2.75, rotated); // 1.75 along the grid
    EXPECT_NEAR(phase.x, 0.25, 1e-12);
    EXPECT_EQ(phase.y, 0);
    // Mode 66 selects the rotated phase and mode 5 the plain one. The y values tell them apart: 0
    // along the rotated grid, 2.75 - 5 * 0.5 = 0.25 on the plain one.
    EXPECT_EQ(CursorGridPhase(7, 2.75, 66, rotated).x, phase.x);
    EXPECT_EQ(CursorGridPhase(7, 2.75, 5, rotated).y, ComputeGridPhase(7, 2.75, 0.5).y);
}

TEST(CursorPosition, SetCursorPositionClampsToThePaperAndMovesTheWorkPoint) {
    ViewTransform view = A3View();
    CursorBlock cursor;
    cursor.feedbackMode = 6; // the plain phase all the same
    GridPhase phase;
    FakeViewHost host;
    SetCursorPosition(view, cursor, phase, {0.5, 30, 0, 0}, 500, 100.25, true, host);
    EXPECT_EQ(cursor.x, 420);
    EXPECT_EQ(cursor.y, 100.25);
    EXPECT_EQ(view.workPointX, 420);
    EXPECT_EQ(view.workPointY, 100.25);
    EXPECT_EQ(phase.x, 0);
    EXPECT_EQ(phase.y, 0.25);
    EXPECT_EQ(cursor.deviceX, 840);
    EXPECT_EQ(cursor.deviceY, MapToPixelLogical(view, 420, 100.25).y);
    EXPECT_EQ(host.calls, std::vector<std::string>{"erase other marks"});

    // Without the clamp flag a position off the paper is kept as given.
    SetCursorPosition(view, cursor, phase, {}, -5, 500, false, host);
    EXPECT_EQ(cursor.x, -5);
    EXPECT_EQ(cursor.y, 500);
}

TEST(CursorPosition, SetCursorInWindowClampsToTheWorldWindow) {
    ViewTransform view = A3View();
    view.workPointX = 100;
    view.workPointY = 100;
    SetViewScale(view, 4, 0, 0);
    CursorBlock cursor;
    // Here mode 6 leads to the phase along the rotated grid, unlike in SetCursorPosition.
    cursor.feedbackMode = 6;
    GridPhase phase;
    SetCursorInWindow(view, cursor, phase, {0.5, 0, 0, 0}, 0, 1000, true);
    EXPECT_EQ(cursor.x, view.windowX0);
    EXPECT_EQ(cursor.y, view.windowY1);
    EXPECT_EQ(phase.y, 0); // along the rotated grid
    EXPECT_EQ(cursor.deviceX, 0);

    view.logicalWidth = 0; // no logical window: no pixel
    view.paperWidth = 0;
    SetCursorInWindow(view, cursor, phase, {}, 50, 60, false);
    EXPECT_EQ(cursor.deviceX, 0);
    EXPECT_EQ(cursor.deviceY, 0);
}

TEST(CursorPosition, CursorKeysStepOnTheGridOrAlongTheRotatedGrid) {
    CursorBlock cursor;
    cursor.x = 1.0;
    cursor.y = 2.0;
    const GridSettings grid{0.1, 90, 0, 0};
    DrawingPoint point = CursorKeyTarget(cursor, grid, 1, -2, 0, 0);
    EXPECT_EQ(point.x, 1.1);
    EXPECT_EQ(point.y, 1.8);

    // In mode 66 the last two arguments are the start point that distances are measured from: 0.3
    // + 2 * 0.1 = 0.5, and with dx = -3 it is 0.3 - 0.3 = 0.
    cursor.feedbackMode = 66;
    cursor.x = 3;
    cursor.y = 0.3; // 0.3 along the grid from the start point (3, 0)
    point = CursorKeyTarget(cursor, grid, 0, 2, 3, 0);
    EXPECT_NEAR(point.x, 3, 1e-12);
    EXPECT_NEAR(point.y, 0.5, 1e-12);
    point = CursorKeyTarget(cursor, grid, -3, 1, 3, 0); // more across than up: dx counts
    EXPECT_NEAR(point.y, 0.0, 1e-12);
}

} // namespace

namespace {

// Two pixels per millimetre: pixel (px, row) lies at (px / 2, 297 - row / 2).
TEST(CursorPosition, CursorAtPixelSnapsOnTheGridOrAlongTheRotatedGrid) {
    ViewTransform view = A3View();
    view.pixelRight = view.pixelWidth;
    view.pixelTop = view.pixelHeight;
    const GridSettings grid{1.0, 45, 100, 100};
    const GridPhase phase{0.25, 0.5};
    struct Case {
        int px, row;
        bool rotated;
        double x, y;
    };
    // On the rotated grid the phase is not added. Pixel (220, 374) is (110, 110), 14.14 from the
    // origin along 45 degrees, which snaps to 14 steps; (240, 394) is (120, 100), whose projection
    // 20 * cos 45 is again 14.14.
    const Case cases[] = {
        {200, 394, false, 100.25, 100.5}, // (100, 100) on the unit grid, then the phase
        {-40, 900, false, 0.25, 0.5},     // clamped to the lower-left corner
        {220, 374, true, 100 + 14 * std::sqrt(0.5), 100 + 14 * std::sqrt(0.5)},
        {200, 394, true, 100, 100},                                             // the grid's origin
        {240, 394, true, 100 + 14 * std::sqrt(0.5), 100 + 14 * std::sqrt(0.5)}, // projected
    };
    for (const Case& c : cases) {
        const DrawingPoint cursor = CursorAtPixel(view, c.px, c.row, grid, phase, c.rotated);
        EXPECT_NEAR(cursor.x, c.x, 1e-9) << c.px << "," << c.row;
        EXPECT_NEAR(cursor.y, c.y, 1e-9) << c.px << "," << c.row;
    }
}

} // namespace
