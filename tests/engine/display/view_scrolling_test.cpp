/*
 * Drives a zoomed view through scroll bar commands and checks both the returned pixel count and
 * the world window. Each move is a whole number of pixels, so positions are compared within the
 * size of one pixel. A return of 0 means that the view did not move.
 */
#include "engine/display/view_scrolling.h"

#include <gtest/gtest.h>

#include "engine/display/view_layout.h"

using namespace display;

namespace {

// An A3 sheet at zoom 2 in a 400 x 283 drawing window, centred on the paper.
ViewTransform ZoomedA3() {
    ViewTransform view;
    SetPaper(view, 0, 0, 420, 297);
    SetLogicalExtents(view);
    view.workPointX = 210;
    view.workPointY = 148.5;
    SetViewScale(view, 2, 0, 0);
    // Layout needs the scaled window, and the scroll offsets need the laid-out one, so these three
    // calls keep their order.
    LayoutDrawingWindow(view, {400, 283});
    UpdateScrollOffsets(view);
    return view;
}

TEST(ViewScrolling, ThumbInTheMiddleShowsTheMiddleOfThePaper) {
    ViewTransform view = ZoomedA3();
    view.windowY0 -= view.scrollOffsetY;
    view.windowY1 -= view.scrollOffsetY;
    UpdateScrollOffsets(view);
    EXPECT_NE(ScrollView(view, true, ScrollThumbTrack, ScrollRange / 2, false), 0);
    // The tolerance is one pixel in millimetres: 148.5 / 282 is about 0.53.
    EXPECT_NEAR((view.windowY0 + view.windowY1) / 2, 148.5, view.windowHeight / view.pixelHeight);
    EXPECT_EQ(ComputeScrollBars(view).vertical, ScrollRange / 2);
}

TEST(ViewScrolling, LineStepsAtThePaperEdgeDoNothing) {
    ViewTransform view = ZoomedA3();
    EXPECT_NE(ScrollView(view, false, ScrollToStart, 0, false), 0);
    // Moves go in whole pixels: the window stops within a pixel of the edge.
    EXPECT_LT(view.windowX0, view.windowWidth / view.pixelWidth);
    const ViewTransform atEdge = view;
    // What is left to the edge is less than a pixel, which rounds to no move at all, and the view
    // stays equal field by field.
    EXPECT_EQ(ScrollView(view, false, ScrollLineBack, 0, false), 0);
    EXPECT_EQ(view, atEdge);
    EXPECT_GT(ScrollView(view, true, ScrollToStart, 0, false), 0);
    // The vertical bar starts at the top of the paper, where y is greatest, so the upper edge is
    // compared with 297.
    EXPECT_GT(view.windowY1, 297 - view.windowHeight / view.pixelHeight);
    EXPECT_EQ(ScrollView(view, true, ScrollLineBack, 0, false), 0);
    EXPECT_EQ(ScrollView(view, true, ScrollEnd, 0, false), 0);
}

TEST(ViewScrolling, LineStepIsAnEighthOrASixthOfTheWindow) {
    ViewTransform view = ZoomedA3();
    const double y0 = view.windowY0;
    const int pixels = ScrollView(view, true, ScrollLineForward, 0, false);
    // 282 / 8 = 35.25 is cut to 35, and a step down the sheet is returned as negative.
    EXPECT_EQ(pixels, -static_cast<int>(view.pixelHeight / 8.0));
    EXPECT_LT(view.windowY0, y0);
    ViewTransform sixth = ZoomedA3();
    EXPECT_EQ(ScrollView(sixth, false, ScrollLineForward, 0, true),
              static_cast<int>(sixth.pixelWidth / 6.0));
}

} // namespace
