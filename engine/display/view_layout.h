#pragma once
// Laying a view's drawing window out in its client area, and the scroll-bar positions and
// scroll offsets that follow from the world window. The window code measures the client area,
// the ruler strip and the menu bar and passes them in.

#include <cstdint>

#include "engine/display/view_transform.h"

namespace display {

struct ClientLayout {
    int width = 0;  // client right - client left
    int height = 0; // client bottom
    bool rulerStrips = false;
    int rulerStripWidth = 0; // width of "0000" in the ruler font + 2
    int menuBarHeight = 0;
};

// Fits the drawing window into the client area. At zoom 1 the drawing window keeps the paper's
// proportions and the world window is the paper; otherwise the world window is widened (or
// heightened) to the drawing window's proportions around its old centre and kept on the paper.
// 1 when the drawing window or the world window changed, else 0.
int16_t LayoutDrawingWindow(ViewTransform& view, const ClientLayout& client);

inline constexpr int ScrollRange = 10000;

struct ScrollBarPositions {
    bool shown = false; // ranges 0..10000; at zoom 1 both ranges are 0..0 and the bars vanish
    int vertical = 0;   // 0 shows the top of the paper
    int horizontal = 0;
};

ScrollBarPositions ComputeScrollBars(const ViewTransform& view);

// The distances of the world window's lower-left corner from the paper's.
void UpdateScrollOffsets(ViewTransform& view);

} // namespace display
