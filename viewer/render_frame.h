#pragma once
// The set-up that the viewer's drawing loops and text drawers share: the drawing rectangle and
// the world window a loop maps with, the pens of its request and elements, and the steps along
// an arc. Only the renderer's own files include this.

#include <cstdint>

#include "engine/display/screen_line.h"
#include "engine/model/draw_request.h"
#include "engine/model/element_record.h"
#include "engine/model/window_clip.h"

namespace display {
struct ViewTransform;
}

namespace viewer {

// Beyond this ratio of paper to world window on either axis the loops map with doubles only.
inline constexpr double ViewerHighZoom = 60;
inline constexpr uint16_t AuxiliaryDash = 0x6666;
inline constexpr uint16_t RapidMoveDash = 0x2222;
inline constexpr uint16_t AxisLineDash = 0x3F3F;

struct DeviceFrame {
    // World window.
    double wx0 = 0;
    double wy0 = 0;
    double ww = 0;
    double wh = 0;
    // Drawing rectangle in device units (y up).
    double rx0 = 0;
    double ry0 = 0;
    double rx1 = 0;
    double ry1 = 0;
    double rw = 0;
    double rh = 0;
    bool highZoom = false;

    double MapX(double u) const { return (u - wx0) * rw / ww + rx0; }
    double MapY(double v) const { return (v - wy0) * rh / wh + ry0; }
    double ScaleX(double length) const { return length * rw / ww; }
    double ScaleY(double length) const { return length * rh / wh; }
    model::WindowRect Rect() const { return {rx0, ry0, rx1, ry1}; }
};

// False when the view has no usable drawing rectangle or world window; nothing is drawn then.
bool MakeDeviceFrame(const display::ViewTransform& view, DeviceFrame& frame);

// The pen set (the display layer's pen mode), colour, width and raster operation of a line.
struct LinePen {
    int16_t penSet = 0;
    int16_t color = 0;
    int16_t width = 0;
    int16_t rop = 0;
};

// The pen of a request before any element; incremental walks take pen mode 4 as normal.
LinePen RequestPen(uint8_t penMode, bool incremental);
// The pen of an element: its tool colour, and pens 1 and 4 exchanged in the width slot.
LinePen ElementPen(uint8_t penMode, uint8_t pen, uint16_t dash, bool incremental);

// Hands the line to the polyline buffer's pen selection when its pen or dash differs from the
// last one handed over.
class PenHandover {
public:
    void Apply(display::ScreenLine& line, const LinePen& pen);

private:
    bool m_handed = false;
    LinePen m_last;
    uint16_t m_dash = 0;
};

// True when the layer's display flags share a bit with the request's mask.
bool LayerPassesMask(uint16_t layer, uint16_t mask);

// Clips the segment to the window and truncates it into the line; the clip code (2 = wholly
// outside).
int ClipToScreenLine(const model::WindowRect& window, double x0, double y0, double x1, double y1,
                     display::ScreenLine& line);

// The parameter angles at which an arc of the given radius in device units is sampled: from the
// start toward start + sweep in steps of acos((r - 1) / r) degrees (r at least 5, the step at
// least 0.01 degree) while short of the end, then, when withEnd, the end itself.
template <class Visit>
void StepArcAngles(double radius, double start, double sweep, bool withEnd, Visit&& visit);

// A point of the arc at a parameter angle, in its own plane.
struct ArcPoint {
    double x = 0;
    double y = 0;
};
ArcPoint ArcPointAt(const model::ArcTail& arc, double degrees);

} // namespace viewer

#include "viewer/render_frame_inl.h"
