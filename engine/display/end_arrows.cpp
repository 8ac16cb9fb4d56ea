/*
 * Works out two barbs from the direction in which an element ends, clips each to the drawing
 * window and draws what is left as one stroke. Both arrow functions take the angle from the
 * element in drawing units and the tip from window coordinates; one scales the barbs by the view
 * and clips 16-bit points, the other stays in doubles until the clipping is done. Clipping works
 * with y up, so y is flipped only afterwards. The pen mode and the layer's display switches decide
 * colour and pen.
 */
#include "engine/display/end_arrows.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/truncation.h"
#include "engine/model/element_record.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/integer_geometry.h"
#include "engine/model/window_clip.h"
#include "platform/angle_units.h"

namespace display {

namespace {

using platform::RadiansPerDegree;

// The direction of travel at the element's end in degrees, or nothing when it has no length.
std::optional<double> EndDirection(const model::ElementRecord& element) {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    if (element.type == model::ElementType::Arc) {
        const model::ArcTail& arc = element.arc;
        // The chord over the last thousandth of the sweep stands in for the tangent. The sign of
        // the sweep carries through: from start 0, a sweep of 90 uses the points at 89.91 and 90,
        // one of -90 those at -89.91 and -90, so the angle follows the travel.
        const double end = arc.start + arc.sweep;
        model::ArcPointAt(arc, end - 0.001 * arc.sweep, x0, y0);
        model::ArcPointAt(arc, end, x1, y1);
    } else {
        x0 = element.line.x1;
        y0 = element.line.y1;
        x1 = element.line.x2;
        y1 = element.line.y2;
    }
    double length = 0;
    double angle = 0;
    if (model::VectorLengthAngle(x0, y0, x1, y1, length, angle) != 0) {
        return std::nullopt;
    }
    return angle;
}

bool DrawsHighlight(uint8_t penMode) {
    return penMode == 0 || penMode == 1 || penMode == 4;
}

ScreenLine BarbLine(const model::ElementRecord& element, uint8_t penMode) {
    ScreenLine barb;
    barb.color = DrawsHighlight(penMode) ? element.pen : 0;
    // The pen number doubles as the width index, which SegmentPen accepts from 1 to 12.
    barb.width = element.pen;
    barb.rop = 0;
    barb.dash = SolidDash;
    return barb;
}

void DrawBarbs(const std::optional<ScreenLine>& first, const std::optional<ScreenLine>& second,
               uint8_t penMode) {
    DrawPenSegments(first ? &*first : nullptr, second ? &*second : nullptr,
                    DrawsHighlight(penMode) ? 1 : 0);
}

// The line width display takes precedence over the detail display, and both over the plain case.
// On an empty result DrawPenSegments draws with the pen the device already holds.
std::optional<platform::Pen> SegmentPen(const ScreenLine& line, int16_t highlight) {
    const DisplayLayer& layer = Layer();
    const bool widthIndex = line.width >= 1 && line.width <= 12;
    const platform::Color color = highlight ? FeedbackColor(HighlightColor) : PenColor(line.color);
    if (layer.lineWidthDisplay) {
        if (!widthIndex) {
            return std::nullopt;
        }
        return platform::Pen{platform::PenStyle::Solid, DisplayLineWidth(line.width), color};
    }
    if (layer.detailDisplay) {
        if (!widthIndex) {
            return std::nullopt;
        }
        return platform::Pen{platform::PenStyle::Solid, 0, color};
    }
    if (highlight) {
        return platform::Pen{platform::PenStyle::Solid, 1, color};
    }
    if (line.color < 0 || line.color >= ColorIndexCount) {
        return std::nullopt;
    }
    return layer.pens[ThinPenBase + line.color];
}

} // namespace

void DrawEndArrow(const ScreenLine& lastSegment, const model::ElementRecord& element,
                  const model::Window16& clip, uint8_t penMode) {
    const std::optional<double> direction = EndDirection(element);
    if (!direction) {
        return;
    }
    // Segments still in the buffer go out first, because the barbs are drawn straight to the
    // device.
    FlushPolylineBuffer();
    const DisplayLayer& layer = Layer();
    const ViewTransform& view = CurrentView();
    std::optional<ScreenLine> barbs[2];
    const double turns[2] = {-EndArrowBarbAngle, EndArrowBarbAngle};
    for (int i = 0; i < 2; ++i) {
        const double angle = (*direction + turns[i]) * RadiansPerDegree;
        // With direction 0, tip (100, 50), 2 pixels per drawing unit and a unit factor of 1, the
        // first offsets are -9.66 and -2.59. Truncation puts that barb's end at (90, 47) and the
        // other's at (90, 52).
        const double offsetX =
            std::cos(angle) * view.pixelWidth * EndArrowSize / view.windowWidth * layer.unitFactor;
        const double offsetY = std::sin(angle) * view.pixelHeight * EndArrowSize /
                               view.windowHeight * layer.unitFactor;
        model::Segment16 segment{lastSegment.x1, lastSegment.y1,
                                 TruncTo16(lastSegment.x1 + offsetX),
                                 TruncTo16(lastSegment.y1 + offsetY)};
        // A result of 2 leaves this slot empty; the other barb can still be drawn alone.
        if (model::ClipSegment16(segment, clip) == 2) {
            continue;
        }
        ScreenLine barb = BarbLine(element, penMode);
        barb.x0 = segment.x1;
        barb.y0 = Wrap16(view.pixelHeight - segment.y1);
        barb.x1 = segment.x2;
        barb.y1 = Wrap16(view.pixelHeight - segment.y2);
        barbs[i] = barb;
    }
    DrawBarbs(barbs[0], barbs[1], penMode);
}

void DrawEndArrowPrecise(const model::ElementRecord& mapped, const model::ElementRecord& element,
                         const model::WindowRect& clip, uint8_t penMode) {
    const std::optional<double> direction = EndDirection(element);
    if (!direction) {
        return;
    }
    FlushPolylineBuffer();
    const ViewTransform& view = CurrentView();
    const double tipX = mapped.line.x2;
    const double tipY = mapped.line.y2;
    std::optional<ScreenLine> barbs[2];
    const double turns[2] = {-EndArrowBarbAngle, EndArrowBarbAngle};
    for (int i = 0; i < 2; ++i) {
        const double angle = (*direction + turns[i]) * RadiansPerDegree;
        model::ElementRecord segment;
        segment.type = model::ElementType::Line;
        segment.line.x1 = tipX;
        segment.line.y1 = tipY;
        // The length is in window units, so no view scale enters: with tip (100, 50) and direction
        // 0 the first barb ends at (95.17, 48.71), which becomes (95, 48) after clipping.
        segment.line.x2 = tipX + EndArrowSize * std::cos(angle);
        segment.line.y2 = tipY + EndArrowSize * std::sin(angle);
        if (model::ClipLineToWindow(clip, segment) == 2) {
            continue;
        }
        ScreenLine barb = BarbLine(element, penMode);
        barb.x0 = TruncTo16(segment.line.x1);
        barb.y0 = Wrap16(view.pixelHeight - TruncTo16(segment.line.y1));
        barb.x1 = TruncTo16(segment.line.x2);
        barb.y1 = Wrap16(view.pixelHeight - TruncTo16(segment.line.y2));
        barbs[i] = barb;
    }
    DrawBarbs(barbs[0], barbs[1], penMode);
}

void DrawPenSegments(const ScreenLine* a, const ScreenLine* b, int16_t highlight) {
    platform::DrawDevice* device = Layer().currentDrawDC;
    if (device == nullptr || (a == nullptr && b == nullptr)) {
        return;
    }
    const int oldRop = device->SetRop2(platform::RopCopyPen);
    // One pen serves the whole stroke: when a is given, its colour and width count and those of b
    // are ignored.
    const std::optional<platform::Pen> pen = SegmentPen(a != nullptr ? *a : *b, highlight);
    std::optional<platform::Pen> oldPen;
    if (pen) {
        oldPen = device->SelectPen(*pen);
    }
    platform::DevicePoint oldPosition;
    if (a != nullptr) {
        oldPosition = device->MoveTo(a->x1, a->y1);
        // The stroke runs from a's second point to its first and on to b's second, so b's first
        // point is not read when both are given.
        device->LineTo(a->x0, a->y0);
        if (b != nullptr) {
            device->LineTo(b->x1, b->y1);
        }
    } else {
        oldPosition = device->MoveTo(b->x1, b->y1);
        device->LineTo(b->x0, b->y0);
    }
    device->MoveTo(oldPosition.x, oldPosition.y);
    if (oldPen) {
        device->SelectPen(*oldPen);
    }
    device->SetRop2(oldRop);
}

} // namespace display
