#pragma once
// Everything the page renderer draws as lines ends here: segments in device pixels are clipped
// to the tile, gathered into polylines of up to 1000 points while they continue one another, and
// written as device polylines or as PDF path operators. Dashed line types are cut into dashes
// here, measured in device pixels, with the pattern's phase running on across the chords of one
// element. All of it works on the page state (page_render_state.h).

#include <cstdint>
#include <span>

#include "platform/draw_device.h"
#include "print/page_render_state.h"

namespace print {

// Creates the page pens and an empty polyline (no pen selected yet), moves the device's current
// position to (0, 0) and selects the null brush.
void CreatePagePens();
// Writes the pending polyline, selects the black pen and drops the page pens.
void EndPageRendering();
// Adds the current segment to the pending polyline (see the page state).
void AddPageLineSegment();
// Writes the pending polyline, if any, and empties it.
void FlushPendingPolyline();
// One polyline (points in rows downward) on the device, or as "m", "l" and "S" content lines
// when a PDF writer is set. The device's result, 0 for PDF.
int FlushPagePolyline(platform::DrawDevice* dc, std::span<const platform::DevicePoint> points);

// Cohen-Sutherland clip of a segment to an inclusive rectangle: 0 unchanged, 1 clipped, 2
// wholly outside.
struct PageClipRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};
int ClipPageSegment(PageSegment& segment, const PageClipRect& rect);
// 1 x < x0, 2 x > x1, 4 y < y0, 8 y > y1.
int PageOutcode(int32_t x, int32_t y, const PageClipRect& rect);
// The segment's x at y and y at x in integers, truncated; a horizontal (vertical) segment gives
// its own x1 (y1).
int32_t PageSegmentXAtY(const PageSegment& segment, int32_t y);
int32_t PageSegmentYAtX(const PageSegment& segment, int32_t x);

// For the element copy (a line or an arc): 1 when it is drawn solid, 0 when a dash pattern was
// prepared and its phase reset.
int16_t PreparePageDashPattern();
// Draws the current segment with the prepared pattern.
void AddPageDashedSegment();

} // namespace print
