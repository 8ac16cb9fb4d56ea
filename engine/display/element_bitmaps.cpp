// Bitmap elements of the element walk: the image stretched into the element's rectangle, or its
// frame, a hatched box in previews, a background fill when erasing.

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "engine/display/dib_decoder.h"
#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/element_renderer.h"
#include "engine/display/element_walk.h"
#include "engine/display/truncation.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_side_tables.h"

namespace display {

namespace {

// Pixel values of a bitmap's corners are kept within this size, so that the rectangle's sizes
// and device rows are plain int arithmetic; only a bitmap far larger than any screen is cut.
constexpr int PixelBound = 1 << 29;

int BoundedPixel(double value) {
    return std::clamp(TruncToInt(value), -PixelBound, PixelBound);
}

} // namespace

void ElementWalk::DrawBitmap() {
    const bool full = m_kind == WalkKind::Full;
    const int16_t markSize = m_state.document.pointMarkSize;
    if (full && markSize == PointMarkNoBitmaps) {
        m_leftOut = true;
        return;
    }
    // Stored bitmaps carry no valid display cache: their corners are mapped from the record.
    model::ElementRecord mapped = Element();
    model::BitmapTail& corners = mapped.bitmap;
    corners.x1 = MapWorldX(corners.x1);
    corners.y1 = MapWorldY(corners.y1);
    corners.x2 = MapWorldX(corners.x2);
    corners.y2 = MapWorldY(corners.y2);
    const int result = ClipTestElementExtents(mapped, m_pixel.Rect());
    const std::span<const uint8_t> block = model::GlobalBitmapBlocks().Find(corners.blockId);
    if (block.empty()) {
        m_leftOut = true;
        return;
    }
    if (!IsDrawing()) {
        ApplySearchRule(result);
        return;
    }
    if (result == 2) {
        return;
    }
    const int px1 = BoundedPixel(corners.x1);
    const int py1 = BoundedPixel(corners.y1);
    const int px2 = BoundedPixel(corners.x2);
    const int py2 = BoundedPixel(corners.y2);
    if (full && markSize == PointMarkHatchedBitmaps) {
        DrawHatchedBox(px1, py1, px2, py2);
        return;
    }
    if (full && (m_penMode == PenModeMoved || m_penMode == model::PenModeOwnColours)) {
        DrawBitmapFrame(px1, py1, px2, py2);
        return;
    }
    const std::optional<DibImage> image = DecodeDib(block);
    if (!image && m_penMode != model::PenModeErase) {
        // An image whose header or sizes do not fit its block shows as its frame.
        DrawBitmapFrame(px1, py1, px2, py2);
        return;
    }
    platform::DrawDevice* device = Layer().currentDrawDC;
    if (device == nullptr) {
        return;
    }
    FlushPolylineBuffer();
    const int left = px1;
    const int top = m_view.pixelHeight - py2;
    const platform::DeviceRect destination{left, top, left + std::abs(px2 - px1),
                                           top + std::abs(py2 - py1)};
    if (m_penMode == model::PenModeErase) {
        device->StretchImage(destination, platform::SolidImage(PenColor(0)));
    } else {
        device->StretchImage(destination, *image);
    }
}

void ElementWalk::DrawBitmapFrame(int px1, int py1, int px2, int py2) {
    const int right = px2 - 1;
    const int bottom = py1 + 1;
    OutputPixelSegment(px1, bottom, right, bottom);
    OutputPixelSegment(right, bottom, right, py2);
    OutputPixelSegment(right, py2, px1, py2);
    OutputPixelSegment(px1, py2, px1, bottom);
    OutputPixelSegment(px1, bottom, right, py2);
    OutputPixelSegment(px1, py2, right, bottom);
}

void ElementWalk::DrawHatchedBox(int px1, int py1, int px2, int py2) {
    OutputPixelSegment(px1, py1, px1, py2);
    OutputPixelSegment(px2, py1, px2, py2);
    // Hatch lines every second row from py1 up; rows outside the drawing window would be
    // clipped away, so they are not made.
    const int height = std::abs(py2 - py1);
    int first = std::max(0, m_view.pixelBottom - py1);
    first += first % 2;
    const int last = std::min(height, m_view.pixelTop - py1 + 1);
    for (int k = first; k < last; k += 2) {
        OutputPixelSegment(px1, py1 + k, px2, py1 + k);
    }
}

} // namespace display
