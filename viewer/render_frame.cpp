/*
 * Prepares what the drawing loops need to turn model geometry into screen lines. MakeDeviceFrame
 * derives the window-to-device mapping from a view transform or refuses it, the pen functions pick
 * a LinePen from the request and the element, and PenHandover passes a line on to pen selection
 * when something changed. Layer filtering, clipping to integer line ends and points on an arc
 * complete the set. The shared state is the display layer's pen mode, written by PenHandover, and
 * the layer flags of the global drawing state, which are read.
 */
#include "viewer/render_frame.h"

#include <cmath>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/truncation.h"
#include "engine/display/view_transform.h"
#include "engine/model/drawing_state.h"

namespace viewer {

namespace {

constexpr uint8_t PenModeHighlight = 1;
constexpr uint8_t PenModeMoved = 3;
constexpr uint8_t PenModeThin = 4;
constexpr LinePen HighlightPen{display::PenModeXor, display::HighlightColor,
                               display::HighlightColor, 1};

bool Finite(double v) {
    return std::isfinite(v);
}

} // namespace

bool MakeDeviceFrame(const display::ViewTransform& view, DeviceFrame& frame) {
    frame.wx0 = view.windowX0;
    frame.wy0 = view.windowY0;
    frame.ww = view.windowWidth;
    frame.wh = view.windowHeight;
    // A path on one point fits a window of size 0, through which nothing can be mapped.
    if (!(frame.ww > 0) || !(frame.wh > 0) || !Finite(frame.ww) || !Finite(frame.wh)) {
        return false;
    }
    frame.rx0 = view.pixelLeft;
    // The rectangle starts at the bottom pixel edge, so MapY takes the window's wy0 to pixelBottom
    // and its upper edge to pixelTop.
    frame.ry0 = view.pixelBottom;
    frame.rx1 = view.pixelRight;
    frame.ry1 = view.pixelTop;
    frame.rw = frame.rx1 - frame.rx0;
    frame.rh = frame.ry1 - frame.ry0;
    // On paper 420 wide, a window 7 wide gives exactly 60 and is still normal zoom; one 6 wide
    // gives 70 and is high zoom.
    const double zoomX = view.paperWidth / view.windowWidth;
    const double zoomY = view.paperHeight / view.windowHeight;
    frame.highZoom = zoomX > ViewerHighZoom || zoomY > ViewerHighZoom;
    // Each edge is truncated before the subtraction, so edges at 10.2 and 10.9 give a width of 0
    // and the frame is refused at normal zoom although the window has a size.
    const int logicalWidth =
        display::TruncTo16(view.windowX1 * view.logicalExtentX / view.paperWidth) -
        display::TruncTo16(view.windowX0 * view.logicalExtentX / view.paperWidth);
    const int logicalHeight =
        display::TruncTo16(view.windowY1 * view.logicalExtentY / view.paperHeight) -
        display::TruncTo16(view.windowY0 * view.logicalExtentY / view.paperHeight);
    if (!frame.highZoom) {
        return logicalWidth != 0 && logicalHeight != 0 && frame.rw != 0 && frame.rh != 0;
    }
    // A search window without a drawing rectangle of its own gets its logical size.
    if (frame.rw == 0 || frame.rh == 0) {
        // Both sizes are replaced even when one alone was 0, and the far corner moves with them so
        // that Rect() and the mapping agree. An extent of 1000 with a window of 5 on paper of 400
        // gives 12.5.
        frame.rw = view.logicalExtentX * view.windowWidth / view.paperWidth;
        frame.rh = view.logicalExtentY * view.windowHeight / view.paperHeight;
        frame.rx1 = frame.rx0 + frame.rw;
        frame.ry1 = frame.ry0 + frame.rh;
    }
    return frame.rw > 0 && frame.rh > 0;
}

LinePen RequestPen(uint8_t penMode, bool incremental) {
    switch (penMode) {
    case PenModeHighlight:
    case PenModeMoved:
        return HighlightPen;
    case PenModeThin:
        return incremental ? LinePen{} : LinePen{display::PenModeThin, 0, 0, 0};
    default:
        return {};
    }
}

LinePen ElementPen(uint8_t penMode, uint8_t pen, uint16_t dash, bool incremental) {
    const auto color = static_cast<int16_t>(pen);
    // Only the width slot takes the exchange: pen 4 keeps colour 4 but gets width slot 1.
    const auto width = static_cast<int16_t>(display::SwapPens1And4(pen));
    // Must come before the thin case below, which would otherwise take the rapid moves of a thin
    // request.
    if (penMode == PenModeHighlight || penMode == PenModeMoved ||
        (!incremental && penMode == PenModeThin && dash == RapidMoveDash)) {
        return HighlightPen;
    }
    if (penMode == model::PenModeErase) {
        return {display::PenModeNormal, 0, width, 0};
    }
    if (!incremental && penMode == PenModeThin) {
        return {display::PenModeThin, color, width, 0};
    }
    return {display::PenModeNormal, color, width, 0};
}

void PenHandover::Apply(display::ScreenLine& line, const LinePen& pen) {
    // The pen mode and the line's fields are set even when the selection is skipped. The dash is
    // read from the line, so the caller sets it first.
    display::Layer().penMode = pen.penSet;
    line.color = pen.color;
    line.width = pen.width;
    line.rop = pen.rop;
    const bool same = m_handed && m_dash == line.dash && m_last.penSet == pen.penSet &&
                      m_last.color == pen.color && m_last.width == pen.width &&
                      m_last.rop == pen.rop;
    if (same) {
        return;
    }
    display::SelectPolylinePen(line);
    m_handed = true;
    m_last = pen;
    m_dash = line.dash;
}

bool LayerPassesMask(uint16_t layer, uint16_t mask) {
    if (layer >= model::LayerCount) {
        return false;
    }
    // The flag byte is sign-extended: 0x81 becomes 0xFF81 and so also meets mask bits above the
    // low byte.
    const auto flags = static_cast<uint16_t>(static_cast<int16_t>(
        static_cast<int8_t>(model::GlobalDrawingState().document.layerDisplay.layerFlags[layer])));
    return (flags & mask) != 0;
}

int ClipToScreenLine(const model::WindowRect& window, double x0, double y0, double x1, double y1,
                     display::ScreenLine& line) {
    model::ElementRecord segment;
    segment.line.x1 = x0;
    segment.line.y1 = y0;
    segment.line.x2 = x1;
    segment.line.y2 = y1;
    const int result = model::ClipLineToWindow(window, segment);
    // The ends are written whatever the clip code, so the caller has to test for 2 before using
    // the line.
    line.x0 = display::TruncTo16(segment.line.x1);
    line.y0 = display::TruncTo16(segment.line.y1);
    line.x1 = display::TruncTo16(segment.line.x2);
    line.y1 = display::TruncTo16(segment.line.y2);
    return result;
}

ArcPoint ArcPointAt(const model::ArcTail& arc, double degrees) {
    // The angle is the ellipse's parameter, not the direction from the centre: with ra 10 and rb
    // 5, 45 degrees gives (7.07, 3.54), which lies at about 26.6 degrees.
    const double t = degrees * platform::RadiansPerDegree;
    const double u = arc.ra * std::cos(t);
    const double v = arc.rb * std::sin(t);
    if (arc.rotation == 0) {
        return {arc.cx + u, arc.cy + v};
    }
    const double r = arc.rotation * platform::RadiansPerDegree;
    const double c = std::cos(r);
    const double s = std::sin(r);
    return {arc.cx + u * c - v * s, arc.cy + u * s + v * c};
}

} // namespace viewer
