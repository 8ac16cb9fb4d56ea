// The DWG encoders of LWPOLYLINE and POLYLINE_2D. An LWPOLYLINE writes its optional fields by
// the bits of its flag word and, in R2000, each point after the first against the one before;
// its counts above their lists are refused before anything is written.

#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/record_writing.h"

#include <algorithm>

namespace dwg {
namespace {

// Encodes the two planar polylines as entity records. Each WriteDwg hands WriteEntityRecord a
// lambda that writes the type's own fields, and the 2-D polyline adds a second one for its vertex
// handles. For an LWPOLYLINE, CountsFit has to pass first, because WritePoints and the bulge and
// width loops index the vectors by the stored counts with no check of their own. Bulge and width
// counts are tested only while their flag bits are set, since otherwise they are not written.
bool CountsFit(const CDwgLwPolyline& polyline) {
    const auto held = [](const std::vector<double>& values) {
        return static_cast<int64_t>(values.size());
    };
    const bool bulges = (polyline.flags & LwPolylineHasBulges) != 0;
    const bool widths = (polyline.flags & LwPolylineHasWidths) != 0;
    // The shorter list decides: with 5 x values and 4 y values, a pointCount of 5 is refused.
    return CountFits(polyline.pointCount,
                     std::min(held(polyline.xValues), held(polyline.yValues))) &&
           (!bulges || CountFits(polyline.bulgeCount, held(polyline.bulges))) &&
           (!widths || CountFits(polyline.widthCount,
                                 std::min(held(polyline.startWidths), held(polyline.endWidths))));
}

int WritePoints(CDwgBitWriter& writer, const CDwgLwPolyline& polyline) {
    const bool r2000 = WritesR2000(writer);
    for (size_t i = 0; i < static_cast<size_t>(polyline.pointCount); ++i) {
        const double x = polyline.xValues[i];
        const double y = polyline.yValues[i];
        // The first point has no predecessor, so it is raw in every version; i - 1 would wrap at
        // 0.
        if (!r2000 || i == 0) {
            WriteRd2(writer, x, y);
        } else {
            // The default must be the point just written, which a decoder already holds. From (10,
            // 5) to (10, 8), x equals its default and shrinks to a two-bit code.
            writer.WriteBitDoubleDefault(x, polyline.xValues[i - 1]);
            writer.WriteBitDoubleDefault(y, polyline.yValues[i - 1]);
        }
    }
    return 0;
}

} // namespace

int CDwgLwPolyline::WriteDwg(CDwgBitWriter& writer) {
    if (!CountsFit(*this)) {
        return -1;
    }
    const bool bulgesHeld = (flags & LwPolylineHasBulges) != 0;
    const bool widthsHeld = (flags & LwPolylineHasWidths) != 0;
    return WriteEntityRecord(writer, *this, [&] {
        const auto optional = [&](int16_t bit, double value) {
            if ((flags & bit) != 0) {
                writer.WriteBitDouble(value);
            }
        };
        // The flags go first because a reader needs their bits to know which of the following
        // fields exist.
        writer.WriteBitShort(flags);
        optional(LwPolylineHasConstantWidth, constantWidth);
        optional(LwPolylineHasElevation, elevation);
        optional(LwPolylineHasThickness, thickness);
        if ((flags & LwPolylineHasExtrusion) != 0) {
            WriteBd3(writer, extrusion);
        }
        writer.WriteBitLong(pointCount);
        if (bulgesHeld) {
            writer.WriteBitLong(bulgeCount);
        }
        if (widthsHeld) {
            writer.WriteBitLong(widthCount);
        }
        WritePoints(writer, *this);
        // A leftover bulgeCount with its flag bit clear writes nothing, matching the count omitted
        // above.
        for (int32_t i = 0; bulgesHeld && i < bulgeCount; ++i) {
            writer.WriteBitDouble(bulges[static_cast<size_t>(i)]);
        }
        // Widths go out in pairs, start then end for each vertex, not as two lists.
        for (int32_t i = 0; widthsHeld && i < widthCount; ++i) {
            writer.WriteBitDouble(startWidths[static_cast<size_t>(i)]);
            writer.WriteBitDouble(endWidths[static_cast<size_t>(i)]);
        }
        return 0;
    });
}

// The vertices and the SEQEND are objects of their own; the header writes their handles.
int CDwgPolyline2d::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityRecord(
        writer, *this,
        [&] {
            // No bit marks a field as absent here, so zero widths and elevation are written too
            // and the order is fixed.
            writer.WriteBitShort(flags);
            writer.WriteBitShort(curveType);
            writer.WriteBitDouble(startWidth);
            writer.WriteBitDouble(endWidth);
            writer.WriteBitThickness(thickness);
            writer.WriteBitDouble(elevation);
            return WriteExtrusion(writer, extrusion);
        },
        [&] { return WriteHandleList(writer, vertexHandles); });
}

} // namespace dwg
