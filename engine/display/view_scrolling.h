#pragma once
// Scrolling a zoomed view through its scroll bars: how far each scroll-bar action moves the
// world window, in millimetres and in whole pixels of the drawing window.

#include "engine/display/view_transform.h"

namespace display {

// Scroll-bar actions: line up/left, line down/right, page up/left, page down/right, thumb
// position, thumb track, top/left, bottom/right, end scroll.
enum ScrollCode {
    ScrollLineBack = 0,
    ScrollLineForward = 1,
    ScrollPageBack = 2,
    ScrollPageForward = 3,
    ScrollThumbPosition = 4,
    ScrollThumbTrack = 5,
    ScrollToStart = 6,
    ScrollToEnd = 7,
    ScrollEnd = 8,
};

// Moves the world window for a scroll-bar action (the vertical window moves up for positive
// values) and recomputes the scroll offsets. A line is a sixth of the window with "Szoombai"
// set, else an eighth; the move stays inside the paper and is taken in whole pixels. Returns
// the pixel count moved; 0 when nothing moved.
int ScrollView(ViewTransform& view, bool vertical, int code, int thumbPosition, bool sixthSteps);

} // namespace display
