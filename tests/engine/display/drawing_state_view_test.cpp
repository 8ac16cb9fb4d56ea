/*
 * Checks how the view's fields are spread over the drawing state and gathered again.
 * StoreViewTransform writes paper and unit values to the document part and windows, zoom, work
 * point and scroll to the view part; ViewTransformOf rebuilds an equal transform from both.
 * PrepareDisplayLayer and GridSettingsOf then read further values from the same state.
 */
#include "engine/display/drawing_state_view.h"

#include "engine/display/display_layer.h"
#include "engine/model/drawing_state.h"

#include <gtest/gtest.h>

#include <memory>

using namespace display;

namespace {

TEST(DrawingStateView, TransformGoesToTheDocumentAndViewPartsAndBack) {
    auto state = std::make_unique<model::DrawingState>();
    ViewTransform view;
    // The origin is off zero and differs between the axes, so a lost or swapped value shows up.
    SetPaper(view, -10, -20, 420, 297);
    SetLogicalExtents(view);
    view.pixelLeft = 30;
    view.pixelRight = 630;
    view.pixelTop = 400;
    view.pixelWidth = 600;
    view.pixelHeight = 400;
    view.workPointX = 100;
    view.workPointY = 50;
    SetViewScale(view, 3, 0, 0);
    view.scrollOffsetX = 7;
    view.scrollOffsetY = 8;

    StoreViewTransform(view, *state);
    EXPECT_EQ(state->document.paperLimits.x0, -10);
    EXPECT_EQ(state->document.paperLimits.height, 297);
    EXPECT_EQ(state->document.logicalExtentX, 30000);
    EXPECT_EQ(state->document.unitsPerMmY, view.unitsPerMmY);
    EXPECT_EQ(state->view.drawingWindow.x0, 30);
    EXPECT_EQ(state->view.drawingWindow.x1, 630);
    EXPECT_EQ(state->view.worldWindow.x0, view.windowX0);
    EXPECT_EQ(state->view.logicalWindow.width, view.logicalWidth);
    EXPECT_EQ(state->view.zoomScale, 3);
    EXPECT_EQ(state->view.workPoint.y, 50);
    EXPECT_EQ(state->view.scrollOffset.x, 7);

    // Compares the whole transform, including values not looked at singly above.
    EXPECT_TRUE(ViewTransformOf(*state) == view);

    state->document.unitFactor = 2;
    state->document.header.paperHeight = 210;
    ViewTransform drawn = view;
    PrepareDisplayLayer(*state, drawn);
    EXPECT_EQ(Layer().view, &drawn);
    EXPECT_EQ(Layer().unitFactor, 2);
    EXPECT_EQ(Layer().paperSizeHeight, 210);
    // The layer holds a pointer to the local view, so it is reset before that view goes out of
    // scope.
    Layer() = DisplayLayer{};

    state->document.cursorStep = 0.5;
    state->document.gridAngle = 30;
    // The grid's origin lies in the state itself, while step and angle lie in its document.
    state->rotatedGridOrigin = {1, 2};
    const GridSettings grid = GridSettingsOf(*state);
    EXPECT_EQ(grid.cursorStep, 0.5);
    EXPECT_EQ(grid.gridAngle, 30);
    EXPECT_EQ(grid.originY, 2);
}

} // namespace
