// The DWG encoder of HATCH: its plane, its paths with their edges or polyline vertices, the
// pattern lines, the pixel size, the seeds and the boundary objects, the same in every version.
//
// A hatch whose counts promise more than it holds, or whose paths mix edge kinds the record
// cannot carry (a polyline edge among the edges of an edge path, another kind in a polyline
// path), is refused: its record would not read back.

#include "exchange/dwg/objects/hatches.h"
#include "exchange/dwg/objects/record_writing.h"

#include <vector>

namespace dwg {
namespace {

// Callers index the vectors without further checks, so this test must come before their loops. The
// loops stop at the stated count, so values stored beyond it are not written.
bool Holds(const std::vector<double>& values, int64_t count) {
    return CountFits(count, static_cast<int64_t>(values.size()));
}

// The result of the last write becomes the edge's result, which WritePathEdges compares with 0.
int WriteLineEdge(CDwgBitWriter& writer, const CDwgHatchLineEdge& edge) {
    WriteRd2(writer, edge.startX, edge.startY);
    return WriteRd2(writer, edge.endX, edge.endY);
}

int WriteArcEdge(CDwgBitWriter& writer, const CDwgHatchArcEdge& edge) {
    WriteRd2(writer, edge.centreX, edge.centreY);
    writer.WriteBitDouble(edge.radius);
    writer.WriteBitDouble(edge.startAngle);
    writer.WriteBitDouble(edge.endAngle);
    return writer.WriteBit(edge.counterClockwise);
}

int WriteEllipseEdge(CDwgBitWriter& writer, const CDwgHatchEllipseEdge& edge) {
    WriteRd2(writer, edge.centreX, edge.centreY);
    WriteRd2(writer, edge.majorEndX, edge.majorEndY);
    writer.WriteBitDouble(edge.ratio);
    writer.WriteBitDouble(edge.startAngle);
    writer.WriteBitDouble(edge.endAngle);
    return writer.WriteBit(edge.counterClockwise);
}

// The weights go between the control points, one after each, for a rational spline only.
int WriteSplineEdge(CDwgBitWriter& writer, const CDwgHatchSplineEdge& edge) {
    const bool rational = edge.rational != 0;
    // All the counts are tested before the edge's first field goes out. The weights are tested
    // only for a rational spline, so a non-rational one may leave them empty.
    if (!Holds(edge.knots, edge.knotCount) || !Holds(edge.controlX, edge.controlPointCount) ||
        !Holds(edge.controlY, edge.controlPointCount) ||
        (rational && !Holds(edge.weights, edge.controlPointCount))) {
        return -1;
    }
    writer.WriteBitLong(edge.degree);
    writer.WriteBit(edge.rational);
    writer.WriteBit(edge.periodic);
    writer.WriteBitLong(edge.knotCount);
    writer.WriteBitLong(edge.controlPointCount);
    for (int32_t i = 0; i < edge.knotCount; ++i) {
        writer.WriteBitDouble(edge.knots[static_cast<size_t>(i)]);
    }
    // With two control points, a rational spline gives x0 y0 w0 x1 y1 w1 and a non-rational one x0
    // y0 x1 y1.
    for (int32_t i = 0; i < edge.controlPointCount; ++i) {
        const auto at = static_cast<size_t>(i);
        WriteRd2(writer, edge.controlX[at], edge.controlY[at]);
        if (rational) {
            writer.WriteBitDouble(edge.weights[at]);
        }
    }
    return 0;
}

int WritePolylineEdge(CDwgBitWriter& writer, const CDwgHatchPolylineEdge& edge) {
    const bool bulged = edge.hasBulge != 0;
    if (!Holds(edge.xValues, edge.pointCount) || !Holds(edge.yValues, edge.pointCount) ||
        (bulged && !Holds(edge.bulges, edge.pointCount))) {
        return -1;
    }
    // The bulge bit goes ahead of the vertices because it settles their layout: three points take
    // nine doubles with bulges and six without.
    writer.WriteBit(edge.hasBulge);
    writer.WriteBit(edge.closed);
    writer.WriteBitLong(edge.pointCount);
    for (int32_t i = 0; i < edge.pointCount; ++i) {
        const auto at = static_cast<size_t>(i);
        WriteRd2(writer, edge.xValues[at], edge.yValues[at]);
        if (bulged) {
            writer.WriteBitDouble(edge.bulges[at]);
        }
    }
    return 0;
}

// An edge of an edge path, led by its kind; -1 for a kind such a path cannot hold.
int WriteEdge(CDwgBitWriter& writer, const CDwgHatchEdge& edge) {
    // Only edge paths carry this kind byte; WritePathEdges calls WritePolylineEdge directly for a
    // polyline path.
    writer.WriteRawChar(static_cast<uint8_t>(edge.kind));
    // The casts are unchecked and rely on kind matching the object's real class. The edge
    // constructors set it so, but the field is public, and changing it afterwards would make the
    // cast undefined.
    switch (edge.kind) {
    case HatchEdgeLine:
        return WriteLineEdge(writer, static_cast<const CDwgHatchLineEdge&>(edge));
    case HatchEdgeArc:
        return WriteArcEdge(writer, static_cast<const CDwgHatchArcEdge&>(edge));
    case HatchEdgeEllipse:
        return WriteEllipseEdge(writer, static_cast<const CDwgHatchEllipseEdge&>(edge));
    case HatchEdgeSpline:
        return WriteSplineEdge(writer, static_cast<const CDwgHatchSplineEdge&>(edge));
    default:
        return -1;
    }
}

// A polyline path writes its one polyline edge and no edge count.
int WritePathEdges(CDwgBitWriter& writer, const CDwgHatchPath& path) {
    // The flags are bits and may be combined: 6 holds both 0x2 and 0x4, so it marks a polyline
    // path that also calls for the pixel size.
    if ((path.flags & HatchPathPolyline) != 0) {
        const CDwgHatchEdge* edge = path.GetAt(0);
        // The count is tested first because GetAt gives null for an empty path, and the edge must
        // not be dereferenced then.
        if (path.GetCount() != 1 || edge->kind != HatchEdgePolyline) {
            return -1;
        }
        return WritePolylineEdge(writer, static_cast<const CDwgHatchPolylineEdge&>(*edge));
    }
    // The stated edgeCount governs the record, not the list's length: with edgeCount 2 and three
    // edges held, the third is not written.
    if (!CountFits(path.edgeCount, path.GetCount())) {
        return -1;
    }
    writer.WriteBitLong(path.edgeCount);
    for (int i = 0; i < path.edgeCount; ++i) {
        if (WriteEdge(writer, *path.GetAt(i)) != 0) {
            return -1;
        }
    }
    return 0;
}

int WritePatternLine(CDwgBitWriter& writer, const CDwgHatchPatternLine& line) {
    // Only the first element of each base and offset vector is written, and front() on an empty
    // vector is undefined, so all four must be filled. The dashes may be empty when dashCount is
    // 0.
    if (line.baseX.empty() || line.baseY.empty() || line.offsetX.empty() || line.offsetY.empty() ||
        !Holds(line.dashes, line.dashCount)) {
        return -1;
    }
    writer.WriteBitDouble(line.angle);
    writer.WriteBitDouble(line.baseX.front());
    writer.WriteBitDouble(line.baseY.front());
    writer.WriteBitDouble(line.offsetX.front());
    writer.WriteBitDouble(line.offsetY.front());
    writer.WriteBitShort(line.dashCount);
    for (int16_t i = 0; i < line.dashCount; ++i) {
        writer.WriteBitDouble(line.dashes[static_cast<size_t>(i)]);
    }
    return 0;
}

} // namespace

// The two callbacks share boundaryTotal by reference: the field callback adds it up and the handle
// callback uses it as the length of its run, so the fields must be written first.
int CDwgHatch::WriteDwg(CDwgBitWriter& writer) {
    int64_t boundaryTotal = 0;
    return WriteEntityRecord(
        writer, *this, [&] { return WriteDwgFields(writer, boundaryTotal); },
        [&] { return WriteHandleRun(writer, boundaryHandles, boundaryTotal); });
}

// Adds each written path's boundaryObjectCount to boundaryTotal, which the caller starts at 0. A
// result of -1 can come after some fields are already in the writer.
int CDwgHatch::WriteDwgFields(CDwgBitWriter& writer, int64_t& boundaryTotal) const {
    if (!CountFits(storedPathCount, GetPathCount())) {
        return -1;
    }
    writer.WriteBitDouble(elevation);
    WriteBd3(writer, extrusion);
    if (writer.WriteText(patternName) != 0) {
        return -1;
    }
    writer.WriteBit(solidFill);
    writer.WriteBit(associative);
    writer.WriteBitLong(storedPathCount);
    bool hasPixelSize = false;
    for (int i = 0; i < storedPathCount; ++i) {
        const CDwgHatchPath& path = *GetPath(i);
        writer.WriteBitLong(path.flags);
        if (WritePathEdges(writer, path) != 0) {
            return -1;
        }
        writer.WriteBitLong(path.boundaryObjectCount);
        // One flagged path is enough, and the size is still written just once for the whole hatch:
        // path flags 0, 4 and 4 give a single value.
        hasPixelSize = hasPixelSize || (path.flags & HatchPathPixelSize) != 0;
        // Paths stating 4 and 1 boundary objects give a total of 5 handles. The sum is 64-bit so
        // that adding many 32-bit counts cannot overflow it.
        boundaryTotal += path.boundaryObjectCount;
    }
    writer.WriteBitShort(hatchStyle);
    writer.WriteBitShort(patternType);
    // A solid fill skips the pattern angle, scale, double bit and lines altogether, so its pattern
    // line count is not tested either.
    if (solidFill == 0 && WriteDwgPatternLines(writer) != 0) {
        return -1;
    }
    if (hasPixelSize) {
        writer.WriteBitDouble(pixelSize);
    }
    if (!Holds(seedX, seedCount) || !Holds(seedY, seedCount)) {
        return -1;
    }
    writer.WriteBitLong(seedCount);
    for (int32_t i = 0; i < seedCount; ++i) {
        WriteRd2(writer, seedX[static_cast<size_t>(i)], seedY[static_cast<size_t>(i)]);
    }
    return 0;
}

// Runs only for a hatch that is not solid. The count test also guards the loop, which dereferences
// GetPatternLine without a null check.
int CDwgHatch::WriteDwgPatternLines(CDwgBitWriter& writer) const {
    if (!CountFits(storedPatternLineCount, GetPatternLineCount())) {
        return -1;
    }
    writer.WriteBitDouble(patternAngle);
    writer.WriteBitDouble(patternScale);
    writer.WriteBit(doubleHatch);
    writer.WriteBitShort(storedPatternLineCount);
    for (int16_t i = 0; i < storedPatternLineCount; ++i) {
        if (WritePatternLine(writer, *GetPatternLine(i)) != 0) {
            return -1;
        }
    }
    return 0;
}

} // namespace dwg
