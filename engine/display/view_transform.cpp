/*
 * Holds the arithmetic that relates paper, world window, logical units and pixels. SetPaper and
 * SetViewScale choose the part of the paper to show, the clamps keep it on the paper, and
 * RecomputeMapping derives the 16-bit logical window from it. MapToPixel then converts points,
 * either through those logical units or straight from the world window. Any change of the world
 * window needs RecomputeMapping afterwards, or the logical route works with old values; the
 * logical extents must be set before that.
 */
#include "engine/display/view_transform.h"

#include "engine/display/truncation.h"
#include "engine/model/drawing_state.h"

namespace display {

namespace {

void CentreX(ViewTransform& view, double centre) {
    view.windowX0 = centre - view.windowWidth * 0.5;
    view.windowX1 = centre + view.windowWidth * 0.5;
}

void CentreY(ViewTransform& view, double centre) {
    view.windowY0 = centre - view.windowHeight * 0.5;
    view.windowY1 = centre + view.windowHeight * 0.5;
}

// Points exactly on an edge count as inside, so following the work point does not move the window
// for them.
bool OutsideX(const ViewTransform& view, double x) {
    return x < view.windowX0 || x > view.windowX1;
}

bool OutsideY(const ViewTransform& view, double y) {
    return y < view.windowY0 || y > view.windowY1;
}

} // namespace

void SetPixelArea(ViewTransform& view, int width, int height) {
    view.pixelLeft = 0;
    view.pixelBottom = 0;
    view.pixelRight = static_cast<int16_t>(width);
    view.pixelTop = static_cast<int16_t>(height);
    view.pixelWidth = static_cast<int16_t>(width);
    view.pixelHeight = static_cast<int16_t>(height);
}

// Resets the world window to the full paper but leaves the zoom scale, the logical extents and the
// mapping as they are.
void SetPaper(ViewTransform& view, double x0, double y0, double width, double height) {
    view.paperX0 = x0;
    view.paperY0 = y0;
    view.paperX1 = x0 + width;
    view.paperY1 = y0 + height;
    view.paperWidth = width;
    view.paperHeight = height;
    ShowWholePaper(view);
}

void ShowWholePaper(ViewTransform& view) {
    view.windowX0 = view.paperX0;
    view.windowY0 = view.paperY0;
    view.windowX1 = view.paperX1;
    view.windowY1 = view.paperY1;
    view.windowWidth = view.paperWidth;
    view.windowHeight = view.paperHeight;
}

void SetLogicalExtents(ViewTransform& view) {
    const model::LogicalExtents extents =
        model::SheetLogicalExtents(view.paperWidth, view.paperHeight);
    view.logicalExtentX = extents.x;
    view.logicalExtentY = extents.y;
}

// Divides by the paper size, which must not be 0. With 20000 units over a paper of 400 there are
// 50 per millimetre, so a window from 100 to 300 becomes 5000 to 15000, with a logical width of
// 10000.
void RecomputeMapping(ViewTransform& view) {
    view.unitsPerMmX = view.logicalExtentX / view.paperWidth;
    view.unitsPerMmY = view.logicalExtentY / view.paperHeight;
    view.logicalX0 = TruncTo16(view.unitsPerMmX * view.windowX0);
    view.logicalY0 = TruncTo16(view.unitsPerMmY * view.windowY0);
    view.logicalX1 = TruncTo16(view.unitsPerMmX * view.windowX1);
    view.logicalY1 = TruncTo16(view.unitsPerMmY * view.windowY1);
    view.logicalWidth = Wrap16(view.logicalX1 - view.logicalX0);
    view.logicalHeight = Wrap16(view.logicalY1 - view.logicalY0);
}

// Shifts the window without resizing it, so windowWidth must be current. The right edge is tested
// last: a window wider than the paper ends flush right and sticks out on the left.
void ClampWindowX(ViewTransform& view) {
    if (view.windowX0 < view.paperX0) {
        view.windowX1 = view.paperX0 + view.windowWidth;
        view.windowX0 = view.paperX0;
    }
    if (view.windowX1 > view.paperX1) {
        view.windowX0 = view.paperX1 - view.windowWidth;
        view.windowX1 = view.paperX1;
    }
}

void ClampWindowY(ViewTransform& view) {
    if (view.windowY0 < view.paperY0) {
        view.windowY1 = view.paperY0 + view.windowHeight;
        view.windowY0 = view.paperY0;
    }
    if (view.windowY1 > view.paperY1) {
        view.windowY0 = view.paperY1 - view.windowHeight;
        view.windowY1 = view.paperY1;
    }
}

// The code is either one of the named actions or a zoom scale, so the named values are tested
// first. The cursor position matters only for CentreOnCursor.
void SetViewScale(ViewTransform& view, double code, double cursorX, double cursorY) {
    if (code == CentreOnWorkPoint || code == CentreOnCursor) {
        const bool onCursor = code == CentreOnCursor;
        CentreX(view, onCursor ? cursorX : view.workPointX);
        CentreY(view, onCursor ? cursorY : view.workPointY);
        ClampWindowX(view);
        ClampWindowY(view);
        RecomputeMapping(view);
        return;
    }
    if (code == RecomputeMappingOnly) {
        RecomputeMapping(view);
        return;
    }
    // Each axis is judged separately, so a point that left the window sideways does not shift it
    // vertically.
    if (code == FollowWorkPoint) {
        if (OutsideX(view, view.workPointX)) {
            CentreX(view, view.workPointX);
            ClampWindowX(view);
        }
        if (OutsideY(view, view.workPointY)) {
            CentreY(view, view.workPointY);
            ClampWindowY(view);
        }
        RecomputeMapping(view);
        return;
    }
    if (code == 0) {
        return;
    }
    // A negative code that matched no named action keeps the current scale and only rebuilds the
    // window around the work point.
    if (code > 0) {
        view.zoomScale = code > MaxZoomScale ? MaxZoomScale : code;
    }
    if (view.zoomScale == 1) {
        ShowWholePaper(view);
    } else {
        // Size, centre and clamp depend on each other in this order. For a paper from 0 to 400 at
        // zoom 4, the width is 100; a work point at 30 gives -20 to 80, which the clamp moves to 0
        // to 100.
        view.windowWidth = view.paperWidth / view.zoomScale;
        CentreX(view, view.workPointX);
        ClampWindowX(view);
        view.windowHeight = view.paperHeight / view.zoomScale;
        CentreY(view, view.workPointY);
        ClampWindowY(view);
    }
    RecomputeMapping(view);
}

// Stays in floating point until the end, so only the final pixel is truncated. The window must
// have a width and a height.
PixelPoint MapToPixelDirect(const ViewTransform& view, double x, double y) {
    return {
        TruncToInt((x - view.windowX0) * view.pixelWidth / view.windowWidth + view.pixelLeft),
        TruncToInt((y - view.windowY0) * view.pixelHeight / view.windowHeight + view.pixelBottom)};
}

// Goes through whole logical units and multiplies before dividing, as the integer quotient alone
// would be lost. With 50 units per millimetre, a left edge of 5000, a width of 10000 and 800
// pixels, x = 150 gives 7500 and then 2500 * 800 / 10000 = 200. An empty logical window yields the
// lower-left pixel.
PixelPoint MapToPixelLogical(const ViewTransform& view, double x, double y) {
    PixelPoint pixel{view.pixelLeft, view.pixelBottom};
    if (view.logicalWidth != 0) {
        const int lx = TruncTo16(x * view.unitsPerMmX);
        pixel.x += (lx - view.logicalX0) * view.pixelWidth / view.logicalWidth;
    }
    if (view.logicalHeight != 0) {
        const int ly = TruncTo16(y * view.unitsPerMmY);
        pixel.y += (ly - view.logicalY0) * view.pixelHeight / view.logicalHeight;
    }
    return pixel;
}

// The deeper the zoom, the fewer logical units span the window, and points would jump by several
// pixels. One axis over the limit is enough, since a widened window can have a different ratio on
// each.
bool UsesDirectMapping(const ViewTransform& view) {
    return view.paperWidth / view.windowWidth > DirectMappingZoom ||
           view.paperHeight / view.windowHeight > DirectMappingZoom;
}

PixelPoint MapToPixel(const ViewTransform& view, double x, double y) {
    return UsesDirectMapping(view) ? MapToPixelDirect(view, x, y) : MapToPixelLogical(view, x, y);
}

} // namespace display
