#pragma once
// The mapping from drawing coordinates (millimetres, y up) through 16-bit logical units to the
// pixels of a view, and SetViewScale, which zooms and pans it. Every field is part of the drawing
// state and is swapped with the document and view context: the paper limits, logical extents and
// units per millimetre travel with the document, the rest with each view.

#include <cstdint>

namespace display {

inline constexpr double MaxZoomScale = 10000;
// Beyond this ratio of paper to window size, points are mapped to pixels directly.
inline constexpr double DirectMappingZoom = 60;

// Codes of SetViewScale besides a positive zoom scale.
inline constexpr double CentreOnWorkPoint = -1;
inline constexpr double RecomputeMappingOnly = -2;
inline constexpr double FollowWorkPoint = -3; // pan the axes the work point has left
inline constexpr double CentreOnCursor = -4;

struct ViewTransform {
    // Drawing window: pixels of the view's client area used for the drawing, y up. A point at
    // height y lies on device row pixelHeight - y.
    int16_t pixelLeft = 0; // width of the vertical ruler strip (0 without rulers)
    int16_t pixelBottom = 0;
    int16_t pixelRight = 0;
    int16_t pixelTop = 0;
    int16_t pixelWidth = 0;  // pixelRight - pixelLeft
    int16_t pixelHeight = 0; // pixelTop - pixelBottom

    // World window: the visible part of the drawing.
    double windowX0 = 0;
    double windowY0 = 0;
    double windowX1 = 0;
    double windowY1 = 0;
    double windowWidth = 0;
    double windowHeight = 0;

    // Paper limits, laid out like the world window.
    double paperX0 = 0;
    double paperY0 = 0;
    double paperX1 = 0;
    double paperY1 = 0;
    double paperWidth = 0;
    double paperHeight = 0;

    double zoomScale = 1; // paper size over window size; 1 shows the whole paper

    int16_t logicalExtentY = 0;
    int16_t logicalExtentX = 0;
    double unitsPerMmY = 0;
    double unitsPerMmX = 0;

    // Logical window: the world window in logical units.
    int16_t logicalX0 = 0;
    int16_t logicalY0 = 0;
    int16_t logicalX1 = 0;
    int16_t logicalY1 = 0;
    int16_t logicalWidth = 0;
    int16_t logicalHeight = 0;

    // The centre used by zooming.
    double workPointX = 0;
    double workPointY = 0;

    // Distances of the world window's lower-left corner from the paper's.
    double scrollOffsetX = 0;
    double scrollOffsetY = 0;

    bool operator==(const ViewTransform&) const = default;
};

// A point in pixels of the drawing window, y up.
struct PixelPoint {
    int x = 0;
    int y = 0;

    bool operator==(const PixelPoint&) const = default;
};

// The drawing area: a whole device of the size, from its lower-left pixel.
void SetPixelArea(ViewTransform& view, int width, int height);
// Paper limits from the lower-left corner and the size; the world window becomes the paper.
void SetPaper(ViewTransform& view, double x0, double y0, double width, double height);
void ShowWholePaper(ViewTransform& view);

// The logical extents of the paper, as the drawing model gives them for a sheet of its size.
void SetLogicalExtents(ViewTransform& view);

// Units per millimetre and the logical window from the logical extents and the world window.
void RecomputeMapping(ViewTransform& view);

// Zooms and pans by the code: a positive zoom scale (above 10000 taken as 10000), 0 nothing at
// all, or one of the codes above; any other negative code keeps the zoom and re-centres on the
// work point. The cursor position is only read by CentreOnCursor.
void SetViewScale(ViewTransform& view, double code, double cursorX, double cursorY);

// Moves one axis of the world window inside the paper, keeping its size; a window larger than
// the paper ends at the paper's upper limit.
void ClampWindowX(ViewTransform& view);
void ClampWindowY(ViewTransform& view);

// The two ways from a drawing point to pixels of the drawing window. The logical form goes
// through 16-bit logical units, like the element display cache, and gives pixelLeft
// (pixelBottom) on an axis whose logical size is 0.
PixelPoint MapToPixelDirect(const ViewTransform& view, double x, double y);
PixelPoint MapToPixelLogical(const ViewTransform& view, double x, double y);
// Direct beyond a zoom of 60 on either axis, logical otherwise.
bool UsesDirectMapping(const ViewTransform& view);
PixelPoint MapToPixel(const ViewTransform& view, double x, double y);

} // namespace display
