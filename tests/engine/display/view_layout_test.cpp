/*
 * Checks how a client area is turned into a drawing window in pixels and a world window in paper
 * millimetres. At zoom 1 the pixel window gives way to keep the paper's proportions; above that
 * the world window is widened until it reaches the paper's width. The scroll bar tests then read
 * positions from the resulting view, and they refresh the scroll offsets before each reading.
 */
#include "engine/display/view_layout.h"

#include <gtest/gtest.h>

using namespace display;

namespace {

// The paper and its logical extents come first, because the scale is worked out from them and from
// the work point.
ViewTransform A3View(double zoom) {
    ViewTransform view;
    SetPaper(view, 0, 0, 420, 297);
    SetLogicalExtents(view);
    view.workPointX = 210;
    view.workPointY = 148.5;
    SetViewScale(view, zoom, 0, 0);
    return view;
}

TEST(ViewLayout, AtZoomOneTheDrawingWindowKeepsThePaperProportions) {
    struct Case {
        int width, height;
        int16_t pixelWidth, pixelHeight;
    };
    // One row of pixels is held back from the height: 300 gives 299, and 299 * 420 / 297 = 422.8
    // is cut to 422. In the tall case 300 * 297 / 420 = 212.1 gives 212.
    const Case cases[] = {
        {600, 300, 422, 299}, // wider than the paper: narrowed
        {300, 600, 300, 212}, // taller: lowered
    };
    for (const Case& c : cases) {
        ViewTransform view = A3View(1);
        EXPECT_EQ(LayoutDrawingWindow(view, {c.width, c.height}), 1);
        EXPECT_EQ(view.pixelWidth, c.pixelWidth);
        EXPECT_EQ(view.pixelHeight, c.pixelHeight);
        EXPECT_EQ(view.pixelRight, c.pixelWidth);
        EXPECT_EQ(view.pixelTop, c.pixelHeight);
        EXPECT_EQ(view.windowX1, 420);
        // Laying out the same client size again reports 0, as nothing changed.
        EXPECT_EQ(LayoutDrawingWindow(view, {c.width, c.height}), 0);
    }
}

TEST(ViewLayout, AtZoomTwoTheWorldWindowIsWidenedInstead) {
    ViewTransform view = A3View(2);
    EXPECT_EQ(LayoutDrawingWindow(view, {800, 301}), 1);
    EXPECT_EQ(view.pixelWidth, 800);
    EXPECT_EQ(view.pixelHeight, 300);
    // 210 * 800 / 424.24 = 396 mm, still below the 420 mm of paper, so the window starts at 210 -
    // 198 = 12.
    const double width = 210.0 * 800 / (300 * (420.0 / 297));
    EXPECT_DOUBLE_EQ(view.windowWidth, width);
    EXPECT_DOUBLE_EQ(view.windowX0, 210 - width / 2);
    EXPECT_DOUBLE_EQ(view.windowHeight, 148.5);

    // So wide that the world window would pass the paper: cut to it, the drawing window narrowed.
    view = A3View(2);
    EXPECT_EQ(LayoutDrawingWindow(view, {2000, 101}), 1);
    EXPECT_EQ(view.windowX0, 0);
    EXPECT_EQ(view.windowX1, 420);
    EXPECT_EQ(view.pixelWidth,
              static_cast<int16_t>(420 * 2000 / (210.0 * 2000 / (100 * (420.0 / 297)))));
}

TEST(ViewLayout, RulerStripsMoveTheDrawingWindow) {
    ViewTransform view = A3View(2);
    // The height loses the 20 pixel strip and the one spare row: 400 - 20 - 1 = 379.
    LayoutDrawingWindow(view, {500, 400, true, 30, 20});
    EXPECT_EQ(view.pixelLeft, 30);
    EXPECT_EQ(view.pixelBottom, 0);
    EXPECT_EQ(view.pixelHeight, 379);
    EXPECT_EQ(view.pixelRight, view.pixelLeft + view.pixelWidth);
}

TEST(ViewLayout, ScrollBarsVanishAtZoomOneAndFollowTheWindowOtherwise) {
    ViewTransform view = A3View(1);
    UpdateScrollOffsets(view);
    EXPECT_FALSE(ComputeScrollBars(view).shown);

    view.workPointX = 0;
    view.workPointY = 0;
    SetViewScale(view, 2, 0, 0);
    UpdateScrollOffsets(view);
    ScrollBarPositions bars = ComputeScrollBars(view);
    EXPECT_TRUE(bars.shown);
    EXPECT_EQ(bars.vertical, ScrollRange); // the bottom of the paper
    EXPECT_EQ(bars.horizontal, 0);

    view.workPointX = 420;
    view.workPointY = 297;
    SetViewScale(view, 2, 0, 0);
    UpdateScrollOffsets(view);
    bars = ComputeScrollBars(view);
    EXPECT_EQ(bars.vertical, 0);
    EXPECT_EQ(bars.horizontal, ScrollRange);
}

} // namespace
