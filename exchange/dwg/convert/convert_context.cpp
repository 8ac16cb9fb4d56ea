/*
 * Fills, places and adjusts the element records that drawing objects are converted to. When an
 * object gives several elements, HandOver saves the head and pitch of the first, and
 * RestoreElementHead copies them into a later record. For entities inside blocks,
 * MarkBlockInheritance leaves a mark in the record's reserved field and ResolveBlockInheritance
 * reads it to take layer, pen and line type from the block reference, so marking has to come
 * first. The remaining functions transform or move a finished record and measure arcs and text.
 */
#include "exchange/dwg/convert/convert_context.h"

#include "engine/model/element_record.h"
#include "engine/model/geometry_kernel.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/angle_units.h"
#include "platform/cp932.h"

#include <cmath>
#include <string>

namespace dwg {
namespace {

using model::ElementRecord;
using model::ElementType;
using platform::DegreesPerRadian;

constexpr int BlockColourCode = 0;
constexpr int LayerColourCode = 256;

bool IsLineType(uint8_t type) {
    return type == static_cast<uint8_t>(ElementType::Auxiliary) ||
           type == static_cast<uint8_t>(ElementType::Line);
}

bool IsArcType(uint8_t type) {
    return type == static_cast<uint8_t>(ElementType::Arc);
}

// The line-type pitch of the record's type: a line's, an arc's, or none.
double* PitchOf(ElementRecord& record) {
    // The type selects which tail the pointer leads into, so record.type has to be set before this
    // is called.
    const auto type = static_cast<uint8_t>(record.type);
    return IsLineType(type) ? &record.line.pitch : IsArcType(type) ? &record.arc.pitch : nullptr;
}

// Scales, then turns, then moves. With scale 2, a quarter turn (c = 0, s = 1) and the move (10,
// 5), the point (1, 0) becomes (2, 0), then (0, 2), then (10, 7).
void TransformPoint(double& px, double& py, double x, double y, double sx, double sy, double c,
                    double s) {
    const double qx = sx * px;
    const double qy = sy * py;
    px = x + qx * c - qy * s;
    py = y + qx * s + qy * c;
}

} // namespace

void CDwgConvertContext::SaveElementTemplate() {
    if (target == nullptr) {
        return;
    }
    const ElementRecord& record = *target;
    head = {record.state,    static_cast<uint8_t>(record.type),
            record.lineType, record.pen,
            record.reserved, record.layer,
            record.cutOrder, record.cutSequence};
    const double* pitch = PitchOf(*target);
    savedPitch = pitch != nullptr ? *pitch : 0.0;
}

void CDwgConvertContext::RestoreElementHead(uint8_t type) {
    if (target == nullptr) {
        return;
    }
    ElementRecord& record = *target;
    record.state = head.state;
    // The type comes from the caller, not from the saved head, so a later element may differ in
    // type from the first.
    record.type = static_cast<ElementType>(type);
    record.lineType = head.lineType;
    record.pen = head.pen;
    record.reserved = head.mark;
    record.layer = head.layer;
    record.cutOrder = head.cutOrder;
    record.cutSequence = head.cutSequence;
    // Needs the type set above, and clears the pitch; the saved pitch can therefore go in only
    // afterwards.
    ResetElementExtras(record);
    if (double* pitch = PitchOf(record)) {
        *pitch = savedPitch;
    }
}

// Tells the place of element index, counted from 0, among count: for three elements the results
// are first, further and last. The template is saved at index 0, so the target must already hold
// the first element. pendingObject is set only while more elements are to come.
int CDwgConvertContext::HandOver(CDwgObject& object, int index, int count) {
    if (count <= 1) {
        return ConversionOnly;
    }
    if (index + 1 >= count) {
        return ConversionLast;
    }
    pendingObject = &object;
    if (index == 0) {
        SaveElementTemplate();
        return ConversionFirst;
    }
    return ConversionFurther;
}

void CDwgConvertContext::ResetElementExtras(ElementRecord& record) {
    switch (record.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        record.work = 0;
        record.line.pitch = 0.0;
        record.line.direction = 0.0;
        // No machining values of its own: the CAM dialog's, as for a drawn element.
        record.line.depth = HUGE_VAL;
        return;
    case ElementType::Arc:
        record.work = 0;
        record.arc.pitch = 0.0;
        record.arc.direction = 0.0;
        record.arc.work = 0;
        record.arc.depth = HUGE_VAL;
        return;
    case ElementType::Text:
        record.work = 0;
        record.text.font = 0;
        return;
    case ElementType::Bitmap:
        record.work = 0;
        return;
    default:
        return;
    }
}

void CDwgConvertContext::TransformElement(ElementRecord& record, double x, double y, double sx,
                                          double sy, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    switch (record.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        TransformPoint(record.line.x1, record.line.y1, x, y, sx, sy, c, s);
        TransformPoint(record.line.x2, record.line.y2, x, y, sx, sy, c, s);
        return;
    case ElementType::Arc: {
        model::ArcTail& arc = record.arc;
        TransformPoint(arc.cx, arc.cy, x, y, sx, sy, c, s);
        // Radii take the size of the scale and stay positive; its sign is carried by the start and
        // sweep angles below.
        arc.ra *= std::fabs(sx);
        arc.rb *= std::fabs(sy);
        // A mirrored arc runs the other way round. With sx = -1, a start of 30 and sweep of 60
        // become 150 and -60, so the end stays at 90. Two negative scales restore the sweep and
        // amount to a half turn.
        if (sx < 0.0) {
            arc.start = 180.0 - arc.start;
            arc.sweep = -arc.sweep;
        }
        if (sy < 0.0) {
            arc.start = -arc.start;
            arc.sweep = -arc.sweep;
        }
        arc.rotation += angle * DegreesPerRadian;
        return;
    }
    case ElementType::Text:
        TransformPoint(record.text.x, record.text.y, x, y, sx, sy, c, s);
        record.text.width *= sx;
        record.text.height *= sy;
        record.text.direction += angle * DegreesPerRadian;
        return;
    case ElementType::Bitmap: {
        // A picture stays parallel to the axes: its first corner is placed and the second
        // follows at the scaled size.
        model::BitmapTail& bitmap = record.bitmap;
        // The size is measured before TransformPoint overwrites the first corner.
        const double width = (bitmap.x2 - bitmap.x1) * std::fabs(sx);
        const double height = (bitmap.y2 - bitmap.y1) * std::fabs(sy);
        TransformPoint(bitmap.x1, bitmap.y1, x, y, sx, sy, c, s);
        bitmap.x2 = bitmap.x1 + width;
        bitmap.y2 = bitmap.y1 + height;
        return;
    }
    default:
        return;
    }
}

void CDwgConvertContext::MoveElement(ElementRecord& record, double dx, double dy) {
    if (record.type == ElementType::Line || record.type == ElementType::Arc ||
        record.type == ElementType::Text) {
        // The qualifier matters: without it the call would find this method itself and recurse
        // without end.
        model::MoveElement(record, dx, dy);
    }
}

int CDwgConvertContext::LengthAndAngle(double x1, double y1, double x2, double y2,
                                       double& length, double& angle) {
    return exchange::ExchangeTextConverter::VectorAngleDegrees(x1, y1, x2, y2, length, angle);
}

int CDwgConvertContext::ArcThroughThreePoints(double x1, double y1, double x2, double y2,
                                              double x3, double y3, double& cx, double& cy,
                                              double& radius, double& start, double& sweep) {
    model::ArcTail arc;
    // On failure the caller's output variables are left as they were.
    if (model::CircleFrom3Points(x1, y1, x2, y2, x3, y3, arc) != 0) {
        return 1;
    }
    cx = arc.cx;
    cy = arc.cy;
    radius = arc.ra;
    start = arc.start;
    sweep = arc.sweep;
    return 0;
}

// A two-byte character is one width wide, a single byte half of one, and spacing goes between
// characters. One two-byte and two single-byte characters at width 4 and spacing 1 give 8 + 2 =
// 10.
double ElementTextLength(std::string_view text, double width, double spacing) {
    double doubleBytes = 0.0;
    double singleBytes = 0.0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lead byte that ends the text has no second byte to skip and counts as a single one.
        if (platform::IsCp932LeadByte(static_cast<unsigned char>(text[i])) &&
            i + 1 < text.size()) {
            doubleBytes += 1.0;
            ++i;
        } else {
            singleBytes += 1.0;
        }
    }
    return (2.0 * doubleBytes + singleBytes) * width / 2.0 +
           (doubleBytes + singleBytes - 1.0) * spacing;
}

void FillElementHead(CDwgObject& object, ElementRecord& record, uint8_t type) {
    record.type = static_cast<ElementType>(type);
    CDwgConvertContext::ResetElementExtras(record);
    record.state = 0;
    record.layer = static_cast<uint16_t>(object.GetLayerIndex());
    record.pen = static_cast<uint8_t>(object.GetPenNumber());
    record.lineType = static_cast<uint8_t>(object.GetLineStyle());
    if (double* pitch = PitchOf(record)) {
        *pitch = object.GetLinePatternLength();
    }
}

void MarkBlockInheritance(CDwgObject& entity, ElementRecord& record) {
    if (record.layer != 0) {
        return;
    }
    // Keeps where the colour came from, since the pen alone no longer tells it once set to 0
    // below.
    record.reserved = entity.colour == BlockColourCode   ? InheritByBlock
                      : entity.colour == LayerColourCode ? InheritByLayer
                                                       : InheritNone;
    const CDwgDatabase* database = entity.GetDatabase();
    const bool onLayerNamedZero =
        database != nullptr && database->GetLayerName(entity.layerRef) == "0";
    // Pen 0 means still to be filled in. A by-layer entity whose layer is not named "0" keeps its
    // pen, even though its layer index is 0.
    if (entity.colour == BlockColourCode || (entity.colour == LayerColourCode && onLayerNamedZero)) {
        record.pen = 0;
    }
}

void ResolveBlockInheritance(CDwgObject& reference, ElementRecord& record) {
    if (record.layer == 0) {
        record.layer = static_cast<uint16_t>(reference.GetLayerIndex());
        // By-layer colour takes the pen the reference gives for that colour, otherwise the
        // reference's own pen. The mark is read here before it is cleared below.
        if (record.pen == 0) {
            record.pen = static_cast<uint8_t>(record.reserved == InheritByLayer
                                                  ? reference.GetPenNumberForColour(LayerColourCode)
                                                  : reference.GetPenNumber());
        }
        record.reserved = InheritNone;
        double* pitch = PitchOf(record);
        // Line type 0 counts as not chosen by the entity, so type and pitch are taken from the
        // reference together; auxiliary lines keep theirs.
        if (pitch != nullptr && record.type != ElementType::Auxiliary && record.lineType == 0) {
            record.lineType = static_cast<uint8_t>(reference.GetLineStyle());
            *pitch = reference.GetLinePatternLength();
        }
    }
    // Also reached by records on other layers, which take only a missing pen from the reference.
    if (record.pen == 0) {
        record.pen = static_cast<uint8_t>(reference.GetPenNumber());
    }
}

} // namespace dwg
