/*
 * Checks the arithmetic that ties paper millimetres, 16-bit logical units and pixels together.
 * SetViewScale takes either a zoom or a code of zero or below, and moves the world window around
 * the work point or the cursor. The mapping functions then turn a paper point into a pixel, by way
 * of logical units at low zoom and directly at high zoom. Most tests start from the same A3 view,
 * shown whole.
 */
#include "engine/display/view_transform.h"

#include <gtest/gtest.h>

using namespace display;

namespace {

ViewTransform A3View() {
    ViewTransform view;
    SetPaper(view, 0, 0, 420, 297);
    SetLogicalExtents(view);
    // 840 by 594 pixels for 420 by 297 mm makes exactly 2 pixels per millimetre, which keeps the
    // expected pixels easy to follow.
    view.pixelWidth = 840;
    view.pixelRight = 840;
    view.pixelHeight = 594;
    view.pixelTop = 594;
    view.workPointX = 210;
    view.workPointY = 148.5;
    SetViewScale(view, RecomputeMappingOnly, 0, 0);
    return view;
}

struct Window {
    double x0, y0, x1, y1;
};

// Width and height are compared with the differences of the edges, so a view whose stored size
// disagrees with its edges fails too.
void ExpectWindow(const ViewTransform& view, const Window& window) {
    EXPECT_DOUBLE_EQ(view.windowX0, window.x0);
    EXPECT_DOUBLE_EQ(view.windowY0, window.y0);
    EXPECT_DOUBLE_EQ(view.windowX1, window.x1);
    EXPECT_DOUBLE_EQ(view.windowY1, window.y1);
    EXPECT_DOUBLE_EQ(view.windowWidth, window.x1 - window.x0);
    EXPECT_DOUBLE_EQ(view.windowHeight, window.y1 - window.y0);
}

TEST(ViewTransform, LongerPaperSideHasThirtyThousandLogicalUnits) {
    struct Case {
        double width, height;
        int16_t extentX, extentY;
    };
    // The shorter side is scaled and cut: 30000 * 297 / 420 = 21214.3 gives 21214. A square sheet
    // gets 30000 both ways.
    const Case cases[] = {
        {420, 297, 30000, 21214}, {297, 420, 21214, 30000}, {100, 100, 30000, 30000}};
    for (const Case& c : cases) {
        ViewTransform view;
        SetPaper(view, 0, 0, c.width, c.height);
        SetLogicalExtents(view);
        EXPECT_EQ(view.logicalExtentX, c.extentX);
        EXPECT_EQ(view.logicalExtentY, c.extentY);
    }
    const ViewTransform view = A3View();
    EXPECT_NEAR(view.unitsPerMmX, 71.43, 0.005);
    EXPECT_NEAR(view.unitsPerMmY, 71.43, 0.005);
    EXPECT_EQ(view.logicalX1, 30000);
    EXPECT_EQ(view.logicalHeight, 21214);
}

TEST(ViewTransform, SetViewScaleCases) {
    struct Case {
        const char* name;
        double code;
        double zoomBefore;
        Window before;
        double workX, workY;
        double zoomAfter;
        Window after;
    };
    const Window paper{0, 0, 420, 297};
    // Half the paper's width and height about its centre: 210 - 105 to 210 + 105, and 148.5 -
    // 74.25 to 148.5 + 74.25.
    const Window quarter{105, 74.25, 315, 222.75};
    // From zoom 1 up, a window that would pass the paper is pushed back inside at full size. With
    // code -7 and work point 100, 100 the left edge would be 100 - 105 = -5, so it becomes 0 and
    // the right edge 210. With -3 and x = 400 the window would end at 505, so it becomes 210 to
    // 420, while y stays because 150 was already inside.
    const Case cases[] = {
        {"zoom 2 about the centre", 2, 1, paper, 210, 148.5, 2, quarter},
        {"above 10000 is 10000",
         20000,
         1,
         paper,
         210,
         148.5,
         10000,
         {209.979, 148.48515, 210.021, 148.51485}},
        {"zoom 1 shows the paper wherever the work point is", 1, 2, quarter, 5, 5, 1, paper},
        {"work point on the paper edge", 4, 1, paper, 0, 0, 4, {0, 0, 105, 74.25}},
        {"work point beyond the upper edge", 4, 1, paper, 500, 400, 4, {315, 222.75, 420, 297}},
        {"below 1 sticks out below the paper",
         0.5,
         1,
         paper,
         210,
         148.5,
         0.5,
         {-420, -297, 420, 297}},
        {"other negative codes keep the zoom", -7, 2, paper, 100, 100, 2, {0, 25.75, 210, 174.25}},
        {"-1 centres on the work point with the current size",
         CentreOnWorkPoint,
         2,
         quarter,
         300,
         100,
         2,
         {195, 25.75, 405, 174.25}},
        {"-3 with the work point on the window edge does not pan", FollowWorkPoint, 2, quarter, 315,
         222.75, 2, quarter},
        {"-3 pans only the axis that was left",
         FollowWorkPoint,
         2,
         quarter,
         400,
         150,
         2,
         {210, 74.25, 420, 222.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTransform view = A3View();
        // The starting window is written straight into the fields, so a case does not depend on an
        // earlier SetViewScale call being right.
        view.zoomScale = c.zoomBefore;
        view.windowX0 = c.before.x0;
        view.windowY0 = c.before.y0;
        view.windowX1 = c.before.x1;
        view.windowY1 = c.before.y1;
        view.windowWidth = c.before.x1 - c.before.x0;
        view.windowHeight = c.before.y1 - c.before.y0;
        view.workPointX = c.workX;
        view.workPointY = c.workY;
        SetViewScale(view, c.code, 0, 0);
        EXPECT_EQ(view.zoomScale, c.zoomAfter);
        if (c.code == 20000) {
            // The window is 420 / 10000 = 0.042 mm wide at a position near 210. Subtracting such
            // close edges loses digits, so the exact comparison below would be too strict.
            EXPECT_NEAR(view.windowWidth, 0.042, 1e-12);
            continue;
        }
        ExpectWindow(view, c.after);
        // The product is cut, not rounded: 195 * 71.43 = 13928.57 gives 13928. The lowest case,
        // -420, gives -30000 and still fits 16 bits.
        EXPECT_EQ(view.logicalX0, static_cast<int16_t>(view.unitsPerMmX * view.windowX0));
    }
}

TEST(ViewTransform, CodeZeroChangesNothingAndMinusFourCentresOnTheCursor) {
    ViewTransform view = A3View();
    // A value that no recomputation would produce here, so any recomputation by code 0 would show.
    view.logicalX0 = 123;
    view.zoomScale = 3;
    SetViewScale(view, 0, 0, 0);
    EXPECT_EQ(view.logicalX0, 123);
    EXPECT_EQ(view.zoomScale, 3);

    view = A3View();
    SetViewScale(view, 2, 0, 0);
    // The window is centred on 300, 100 from the arguments, although the work point is still at
    // 210, 148.5.
    SetViewScale(view, CentreOnCursor, 300, 100);
    ExpectWindow(view, {195, 25.75, 405, 174.25});
}

TEST(ViewTransform, MapsDirectlyBeyondSixtyTimesAndThroughLogicalUnitsOtherwise) {
    ViewTransform view = A3View();
    EXPECT_FALSE(UsesDirectMapping(view));
    // 100 mm = trunc(7142.857) = 7142 units of 30000 across 840 pixels: 199.976 -> 199.
    EXPECT_EQ(MapToPixelLogical(view, 100, 0), (PixelPoint{199, 0}));
    EXPECT_EQ(MapToPixelDirect(view, 100, 0), (PixelPoint{200, 0}));
    EXPECT_EQ(MapToPixel(view, 100, 0), (PixelPoint{199, 0}));

    view.workPointX = 100;
    view.workPointY = 100;
    SetViewScale(view, 64, 0, 0); // exact in binary
    EXPECT_TRUE(UsesDirectMapping(view));
    // The work point is the window's centre, so it lands on the middle of 840 by 594.
    EXPECT_EQ(MapToPixel(view, 100, 100), (PixelPoint{420, 297}));

    // With no logical size there is nothing to divide by, and the point falls on the window's left
    // edge, 12.
    view.logicalWidth = 0;
    view.logicalHeight = 0;
    view.pixelLeft = 12;
    EXPECT_EQ(MapToPixelLogical(view, 100, 100), (PixelPoint{12, 0}));
}

} // namespace
