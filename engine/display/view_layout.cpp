/*
 * Fits a view's drawing window, in pixels, and its world window, in paper units, to each other and
 * to the client area. LayoutDrawingWindow measures the free pixels, then either shows the whole
 * paper or lets FitWindow shape the zoomed window, and reports whether anything changed. It leaves
 * the scroll offsets and the logical mapping alone, so a caller has to run UpdateScrollOffsets and
 * RecomputeMapping after it. ComputeScrollBars reads those offsets and therefore comes after
 * UpdateScrollOffsets.
 */
#include "engine/display/view_layout.h"

#include "engine/display/truncation.h"

namespace display {

namespace {

// The twelve values a layout can change, copied before and after so that the two states can be
// compared.
struct LayoutSnapshot {
    int16_t pixels[6];
    double window[6];

    explicit LayoutSnapshot(const ViewTransform& view)
        : pixels{view.pixelLeft, view.pixelBottom, view.pixelRight,
                 view.pixelTop,  view.pixelWidth,  view.pixelHeight},
          window{view.windowX0, view.windowY0,    view.windowX1,
                 view.windowY1, view.windowWidth, view.windowHeight} {}
};

// The comparison is exact: even a rounding difference in a window edge counts as a change.
bool SameLayout(const LayoutSnapshot& a, const LayoutSnapshot& b) {
    for (int i = 0; i < 6; ++i) {
        if (a.pixels[i] != b.pixels[i] || a.window[i] != b.window[i]) {
            return false;
        }
    }
    return true;
}

// One axis of a view's windows, so that one piece of code fits the world window along either.
struct ViewAxis {
    double ViewTransform::*window0;
    double ViewTransform::*window1;
    double ViewTransform::*windowSize;
    double ViewTransform::*paper0;
    double ViewTransform::*paper1;
    double ViewTransform::*paperSize;
    int16_t ViewTransform::*pixels;
    // Needed beside the member pointers because clamping is a separate function for each axis; it
    // relies on windowSize being set already.
    void (*clamp)(ViewTransform&);
};

constexpr ViewAxis XAxis{&ViewTransform::windowX0,   &ViewTransform::windowX1,
                         &ViewTransform::windowWidth, &ViewTransform::paperX0,
                         &ViewTransform::paperX1,     &ViewTransform::paperWidth,
                         &ViewTransform::pixelWidth,  ClampWindowX};
constexpr ViewAxis YAxis{&ViewTransform::windowY0,    &ViewTransform::windowY1,
                         &ViewTransform::windowHeight, &ViewTransform::paperY0,
                         &ViewTransform::paperY1,      &ViewTransform::paperHeight,
                         &ViewTransform::pixelHeight,  ClampWindowY};

// Along the longer side of the drawing window the world window grows to `size` (the drawing
// window's proportions) around the old centre; a size beyond the paper is cut to it and the
// drawing window narrowed instead. Across, the world window takes the zoom's share of the paper.
void FitWindow(ViewTransform& view, const ViewAxis& along, const ViewAxis& across, double size) {
    // Both centres are taken before any edge is written, since the old edges are lost below.
    const double centreAlong = (view.*along.window0 + view.*along.window1) * 0.5;
    const double centreAcross = (view.*across.window0 + view.*across.window1) * 0.5;
    if (size > view.*along.paperSize) {
        view.*along.window0 = view.*along.paper0;
        view.*along.window1 = view.*along.paper1;
        view.*along.windowSize = view.*along.paperSize;
        // The scale stays the same while the pixels shrink: a paper of 400 with a size of 500 and
        // 1000 pixels leaves 800 pixels.
        view.*along.pixels = TruncTo16(view.*along.paperSize * view.*along.pixels / size);
    } else {
        view.*along.windowSize = size;
        view.*along.window0 = centreAlong - size * 0.5;
        view.*along.window1 = centreAlong + size * 0.5;
        along.clamp(view);
    }
    const double acrossSize = view.*across.paperSize / view.zoomScale;
    view.*across.windowSize = acrossSize;
    view.*across.window0 = centreAcross - acrossSize * 0.5;
    view.*across.window1 = centreAcross + acrossSize * 0.5;
    across.clamp(view);
}

} // namespace

int16_t LayoutDrawingWindow(ViewTransform& view, const ClientLayout& client) {
    const LayoutSnapshot before(view);
    if (client.rulerStrips) {
        view.pixelLeft = Wrap16(client.rulerStripWidth);
        // The left strip takes its width from the drawing window, and the horizontal strip takes
        // the menu bar's height.
        view.pixelTop = Wrap16(client.height - client.menuBarHeight - 1);
    } else {
        view.pixelLeft = 0;
        view.pixelTop = Wrap16(client.height - 1);
    }
    view.pixelBottom = 0;
    view.pixelRight = Wrap16(client.width);
    view.pixelWidth = Wrap16(view.pixelRight - view.pixelLeft);
    view.pixelHeight = Wrap16(view.pixelTop - view.pixelBottom);
    const double ratio = view.paperWidth / view.paperHeight;

    // With a paper ratio of 2, a free area of 1000 by 400 pixels is narrowed to 800 by 400, and
    // one of 600 by 400 is lowered to 600 by 300.
    if (view.zoomScale == 1) {
        const int proportional = TruncToInt(view.pixelHeight * ratio);
        if (view.pixelWidth < proportional) {
            view.pixelHeight = TruncTo16(view.pixelWidth / ratio);
        } else {
            view.pixelWidth = Wrap16(proportional);
        }
        ShowWholePaper(view);
    } else if (view.pixelWidth > 0 && view.pixelHeight > 0) {
        // A drawing window without area (a minimised view) keeps the world window.
        const double zoomedWidth = view.paperWidth / view.zoomScale;
        const double zoomedHeight = view.paperHeight / view.zoomScale;
        // Picks the axis with pixels to spare. For a paper of 400 by 200 at zoom 2 and 1000 by 400
        // pixels, 400 * 2 = 800 is below 1000, so the width grows to 200 * 1000 / 800 = 250 while
        // the height stays 100, which matches the pixel proportions.
        if (TruncToInt(view.pixelHeight * ratio) < view.pixelWidth) {
            FitWindow(view, XAxis, YAxis,
                      zoomedWidth * view.pixelWidth / (view.pixelHeight * ratio));
        } else {
            FitWindow(view, YAxis, XAxis,
                      zoomedHeight * view.pixelHeight / (view.pixelWidth / ratio));
        }
    }
    // The fitting above may have reduced the pixel width or height, so the far edges are derived
    // from them again.
    view.pixelRight = Wrap16(view.pixelLeft + view.pixelWidth);
    view.pixelTop = Wrap16(view.pixelBottom + view.pixelHeight);
    return SameLayout(before, LayoutSnapshot(view)) ? 0 : 1;
}

// The vertical offset counts from the bottom of the paper but the bar from the top, so that axis
// is reversed. With 100 to spare and an offset of 25, the vertical position is 7500 and the
// horizontal one 2500.
ScrollBarPositions ComputeScrollBars(const ViewTransform& view) {
    ScrollBarPositions bars;
    if (view.zoomScale == 1) {
        return bars;
    }
    bars.shown = true;
    const double spareHeight = view.paperHeight - view.windowHeight;
    // FitWindow can make the world window as long as the paper; nothing is left to scroll then,
    // and the test keeps the division from running on zero.
    if (spareHeight != 0) {
        bars.vertical = TruncToInt((spareHeight - view.scrollOffsetY) * ScrollRange / spareHeight);
    }
    const double spareWidth = view.paperWidth - view.windowWidth;
    if (spareWidth != 0) {
        bars.horizontal = TruncTo16(view.scrollOffsetX * ScrollRange / spareWidth);
    }
    return bars;
}

// Has to follow each change of the world window, because the scroll bars and ScrollView work from
// these offsets and not from the window edges.
void UpdateScrollOffsets(ViewTransform& view) {
    view.scrollOffsetX = view.windowX0 - view.paperX0;
    view.scrollOffsetY = view.windowY0 - view.paperY0;
}

} // namespace display
