// CIRCLE, ARC and ELLIPSE: one arc element each, in one call. The drawing's arc element holds
// circles, arcs and elliptic arcs alike: centre, two radii, start, signed sweep and rotation in
// degrees.

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/angle_units.h"

namespace dwg {
namespace {

using platform::DegreesPerRadian;

constexpr auto ArcType = static_cast<uint8_t>(model::ElementType::Arc);
constexpr double FullCircle = 360.0;
// Bit 0 of an arc's reversed flag: made from a clockwise arc of the drawing.
constexpr int32_t ReversedArcBit = 1;

// Compared exactly, without tolerance: (0, 0, 1) alone counts as default, so even (0, 0, 2) goes
// through ApplyExtrusion.
bool IsDefaultExtrusion(const DwgPoint3& extrusion) {
    return extrusion.x == 0.0 && extrusion.y == 0.0 && extrusion.z == 1.0;
}

// Gives a reference into the record itself, so what the caller sets lands in the element; the
// target must have been checked for null before.
model::ArcTail& StartArc(CDwgObject& object, model::ElementRecord& record) {
    FillElementHead(object, record, ArcType);
    return record.arc;
}

} // namespace

int CDwgCircle::ConvertToDrawing(CDwgConvertContext& context) {
    // Without a target the caller only counts: the answer is one element and nothing is written.
    if (context.target == nullptr) {
        return ConversionOnly;
    }
    model::ArcTail& arc = StartArc(*this, *context.target);
    arc.rotation = 0.0;
    arc.start = 0.0;
    arc.sweep = FullCircle;
    // A full turn looks the same from any start, so the extrusion has to move the centre alone.
    arc.cx = OcsX(centre.x, extrusion);
    arc.cy = OcsY(centre.y, extrusion);
    arc.ra = radius;
    arc.rb = radius;
    return ConversionOnly;
}

int CDwgArc::ConvertToDrawing(CDwgConvertContext& context) {
    if (context.target == nullptr) {
        return ConversionOnly;
    }
    model::ElementRecord& record = *context.target;
    model::ArcTail& arc = StartArc(*this, record);
    arc.rotation = 0.0;
    arc.cx = centre.x;
    arc.cy = centre.y;
    arc.ra = radius;
    arc.rb = radius;
    arc.start = startAngle * DegreesPerRadian;
    const double end = endAngle * DegreesPerRadian;
    // An end below the start lies past 0 degrees: 350 to 10 gives 10 + 360 - 350 = 20. Equal
    // angles give a sweep of 0, not a full circle.
    arc.sweep = endAngle >= startAngle ? end - arc.start : end + FullCircle - arc.start;
    // Same curve, run from its other end: start 30 and sweep 60 become start 90 and sweep -60. The
    // start moves first, while the sweep still has its old sign.
    if ((reversed & ReversedArcBit) != 0) {
        arc.start += arc.sweep;
        arc.sweep = -arc.sweep;
    }
    // Comes last because it works on the filled record; the centre above was therefore stored
    // unmapped, unlike the circle's.
    if (!IsDefaultExtrusion(extrusion)) {
        ApplyExtrusion(record, extrusion);
    }
    return ConversionOnly;
}

int CDwgEllipse::ConvertToDrawing(CDwgConvertContext& context) {
    if (context.target == nullptr) {
        return ConversionOnly;
    }
    model::ArcTail& arc = StartArc(*this, *context.target);
    const double start = startParameter * DegreesPerRadian;
    double end = endParameter * DegreesPerRadian;
    arc.cx = centre.x;
    arc.cy = centre.y;
    double length = 0.0;
    double direction = 0.0;
    // A nonzero answer leaves both radii 0, and the element is still given.
    if (exchange::ExchangeTextConverter::VectorAngleDegrees(0.0, 0.0, majorAxis.x, majorAxis.y,
                                                            length, direction) != 0) {
        length = 0.0;
    }
    arc.ra = length;
    arc.rb = length * axisRatio;
    // From 270 to 90 the end becomes 450 and the sweep 180.
    if (start > end) {
        end += FullCircle;
    }
    arc.start = start;
    arc.sweep = end - start;
    arc.rotation = direction;
    // An ellipse keeps its centre and major axis in world coordinates, so mirroring touches only
    // start, sweep and rotation. The rotation is not brought back below 360.
    if (IsMirroring(extrusion)) {
        arc.start = OcsAngle(arc.start, extrusion);
        arc.sweep = -arc.sweep;
        arc.rotation += 180.0;
    }
    return ConversionOnly;
}

} // namespace dwg
