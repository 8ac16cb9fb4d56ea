/*
 * Turns scroll-bar actions into moves of the world window. ScrollView gathers one direction's
 * sizes in an Axis, asks the move function of that direction for a distance, limits it to the
 * paper and rounds it to whole pixels. It needs current scroll offsets on entry, and refreshes
 * them and the logical mapping whenever the window has moved.
 */
#include "engine/display/view_scrolling.h"

#include <algorithm>

#include "engine/display/view_layout.h"

namespace display {

namespace {

struct Axis {
    double paper;
    double window;
    double offset;
    double step;
};

// Positive moves go up the paper, so the signs are the reverse of HorizontalMove for the same
// action. Unknown codes and the end of scrolling give 0.
double VerticalMove(const Axis& a, int code, int position) {
    switch (code) {
    case ScrollLineBack:
        return a.step;
    case ScrollLineForward:
        return -a.step;
    case ScrollPageBack:
        return std::min(4 * a.step, a.paper - a.offset);
    case ScrollPageForward:
        return std::max(-4 * a.step, -a.offset);
    case ScrollThumbPosition:
    case ScrollThumbTrack:
        // Inverts the vertical position of ComputeScrollBars; 0.0001 is 1 / ScrollRange and must
        // change with it. With a paper of 200, a window of 100 and an offset of 25, position 5000
        // gives 50 - 25 = 25.
        return (a.paper - a.window) * (ScrollRange - position) * 0.0001 - a.offset;
    case ScrollToStart:
        return a.paper - a.offset;
    case ScrollToEnd:
        return -a.offset;
    default:
        return 0;
    }
}

double HorizontalMove(const Axis& a, int code, int position) {
    switch (code) {
    case ScrollLineBack:
        return -a.step;
    case ScrollLineForward:
        return a.step;
    case ScrollPageBack:
        return std::max(-4 * a.step, -a.offset);
    case ScrollPageForward:
        return std::min(4 * a.step, a.paper - a.offset);
    case ScrollThumbPosition:
    case ScrollThumbTrack:
        return (a.paper - a.window) * position * 0.0001 - a.offset;
    case ScrollToStart:
        return -a.offset;
    case ScrollToEnd:
        return a.paper - a.offset;
    default:
        return 0;
    }
}

} // namespace

int ScrollView(ViewTransform& view, bool vertical, int code, int thumbPosition, bool sixthSteps) {
    const double fraction = sixthSteps ? 1.0 / 6 : 1.0 / 8;
    Axis axis = vertical ? Axis{view.paperHeight, view.windowHeight, view.scrollOffsetY,
                                view.windowHeight * fraction}
                         : Axis{view.paperWidth, view.windowWidth, view.scrollOffsetX,
                                view.windowWidth * fraction};
    double move = vertical ? VerticalMove(axis, code, thumbPosition)
                           : HorizontalMove(axis, code, thumbPosition);
    // The moves above may overshoot, since some ignore the window's own size. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires, when the window
    // exceeds the paper.
    move = std::clamp(move, -axis.offset,
                      std::max(-axis.offset, axis.paper - axis.window - axis.offset));
    if (move == 0) {
        return 0;
    }
    const int pixelSpan = vertical ? view.pixelHeight : view.pixelWidth;
    // A span of 0 pixels also ends here with 0, before the division by it below.
    const int pixels = static_cast<int>(move * pixelSpan / axis.window);
    if (pixels == 0) {
        return 0;
    }
    // The move is recomputed from the whole pixels so that window and screen shift equally: 12.5
    // of a window of 100 over 803 pixels becomes 100 pixels, or about 12.45.
    move = pixels * axis.window / pixelSpan;
    if (vertical) {
        view.windowY0 += move;
        view.windowY1 += move;
    } else {
        view.windowX0 += move;
        view.windowX1 += move;
    }
    UpdateScrollOffsets(view);
    RecomputeMapping(view);
    return pixels;
}

} // namespace display
