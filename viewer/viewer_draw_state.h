#pragma once
// What the viewer's drawing reads besides the engine's drawing state and display layer: the
// projection of the active view (swapped with the views), the switches of the tool-path display
// and the viewer's colour set. One instance on the GUI thread.

#include <array>
#include <cstdint>

#include "platform/draw_device.h"
#include "viewer/view_direction.h"

namespace viewer {

// The viewer's colour set: 0 the background, 1 to 12 the moves of tools 1 to 12, 13 rapid
// moves, 14 the axes, 15 to 17 kept with the set.
inline constexpr int ViewerColorCount = 18;
inline constexpr int RapidMoveColor = 13;
inline constexpr int AxisColor = 14;

struct ViewerDrawState {
    ViewDirection direction;      // of the active view
    int16_t rapidMovesHidden = 0; // rapid moves not drawn, axis points not fitted
    bool fastDraw2 = false;       // [Condition] "FastDraw2": circles and arcs by the device
    bool boxCharView = false;     // [Condition] "BoxCharView": small text as its box
    // Device pixels per bit of a dash pattern: 1 on the screen; on a page as many as one screen
    // pixel covers, so that a dashed line prints with the gaps it shows on the screen.
    int dashUnit = 1;
    std::array<platform::Color, ViewerColorCount> colors{};
};

ViewerDrawState& ViewerState();

// The colour of an index of the set, black outside it.
platform::Color ViewerPenColor(int colorIndex);

// The display layer's pens with the print widths of pens 1 to 12 all 0: the viewer keeps no
// copy-output settings and reads none.
void ViewerCreateDisplayPens();

// Gives the display layer the screen colours 0 to 13 of the viewer's set and has its pens made
// again.
void ApplyViewerColors();

} // namespace viewer
