// The DXF writer of HATCH: the plane, the pattern name and fill kind, every boundary path with
// its edges or polyline vertices and the handles of the objects it was made from, the pattern
// lines and the seeds, the same in every version.
//
// A hatch read from a damaged file may state more than it holds: each count written is that of
// the items that follow it, taken from the lists. An edge path holds line, arc, elliptic-arc and
// spline edges only; any other edge there is left out, since a reader cannot take its groups.

#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/hatches.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace dwg {
namespace {

// The number of items all the lists hold.
size_t Whole(std::initializer_list<const std::vector<double>*> lists) {
    size_t count = SIZE_MAX;
    for (const std::vector<double>* list : lists) {
        count = std::min(count, list->size());
    }
    return count;
}

double FirstOrZero(const std::vector<double>& values) {
    return values.empty() ? 0.0 : values.front();
}

bool IsWritableEdge(const CDwgHatchEdge& edge) {
    return edge.kind >= HatchEdgeLine && edge.kind <= HatchEdgeSpline;
}

void WriteArcEdge(DxfRecordWriter& w, const CDwgHatchArcEdge& arc) {
    w.Point(10, arc.centreX, arc.centreY)
        .Real(40, arc.radius)
        .Angle(50, arc.startAngle)
        .Angle(51, arc.endAngle)
        .Int(73, arc.counterClockwise);
}

void WriteEllipseEdge(DxfRecordWriter& w, const CDwgHatchEllipseEdge& ellipse) {
    w.Point(10, ellipse.centreX, ellipse.centreY)
        .Point(11, ellipse.majorEndX, ellipse.majorEndY)
        .Real(40, ellipse.ratio)
        .Angle(50, ellipse.startAngle)
        .Angle(51, ellipse.endAngle)
        .Int(73, ellipse.counterClockwise);
}

// The weight of a control point is its own only for a rational spline.
void WriteSplineEdge(DxfRecordWriter& w, const CDwgHatchSplineEdge& spline) {
    const bool rational = spline.rational == 1;
    const size_t points = rational ? Whole({&spline.controlX, &spline.controlY, &spline.weights})
                                   : Whole({&spline.controlX, &spline.controlY});
    w.Int(94, spline.degree)
        .Int(73, spline.rational)
        .Int(74, spline.periodic)
        .Int(95, static_cast<int32_t>(spline.knots.size()))
        .Int(96, static_cast<int32_t>(points));
    for (double knot : spline.knots) {
        w.Real(40, knot);
    }
    for (size_t i = 0; i < points; ++i) {
        w.Point(10, spline.controlX[i], spline.controlY[i])
            .Real(42, rational ? spline.weights[i] : 1.0);
    }
}

void WriteEdge(DxfRecordWriter& w, const CDwgHatchEdge& edge) {
    w.Int(72, edge.kind);
    switch (edge.kind) {
    case HatchEdgeLine: {
        const auto& line = static_cast<const CDwgHatchLineEdge&>(edge);
        w.Point(10, line.startX, line.startY).Point(11, line.endX, line.endY);
        break;
    }
    case HatchEdgeArc:
        WriteArcEdge(w, static_cast<const CDwgHatchArcEdge&>(edge));
        break;
    case HatchEdgeEllipse:
        WriteEllipseEdge(w, static_cast<const CDwgHatchEllipseEdge&>(edge));
        break;
    default:
        WriteSplineEdge(w, static_cast<const CDwgHatchSplineEdge&>(edge));
        break;
    }
}

void WriteEdgePath(DxfRecordWriter& w, const CDwgHatchPath& path) {
    std::vector<const CDwgHatchEdge*> edges;
    for (int i = 0; i < path.GetCount(); ++i) {
        if (IsWritableEdge(*path.GetAt(i))) {
            edges.push_back(path.GetAt(i));
        }
    }
    w.Int(93, static_cast<int32_t>(edges.size()));
    for (const CDwgHatchEdge* edge : edges) {
        WriteEdge(w, *edge);
    }
}

// The path's polyline edge is its first; a path without one is written without vertices.
void WritePolylinePath(DxfRecordWriter& w, const CDwgHatchPath& path) {
    const CDwgHatchEdge* first = path.GetAt(0);
    const auto* polyline = first != nullptr && first->kind == HatchEdgePolyline
                               ? static_cast<const CDwgHatchPolylineEdge*>(first)
                               : nullptr;
    if (polyline == nullptr) {
        w.Int(72, 0).Int(73, 0).Int(93, 0);
        return;
    }
    const bool bulged = polyline->hasBulge == 1;
    const size_t vertices = bulged
                                ? Whole({&polyline->xValues, &polyline->yValues, &polyline->bulges})
                                : Whole({&polyline->xValues, &polyline->yValues});
    w.Int(72, polyline->hasBulge).Int(73, polyline->closed).Int(93, static_cast<int32_t>(vertices));
    for (size_t i = 0; i < vertices; ++i) {
        w.Point(10, polyline->xValues[i], polyline->yValues[i]);
        if (bulged) {
            w.Real(42, polyline->bulges[i]);
        }
    }
}

// The path's own share of the hatch's boundary handles, from next on; next moves past them.
void WriteBoundaryObjects(DxfRecordWriter& w, const CDwgHatch& hatch, const CDwgHatchPath& path,
                          int& next) {
    const int left = hatch.boundaryHandles.GetCount() - next;
    const int count = std::clamp(path.boundaryObjectCount, 0, left);
    w.Int(97, count);
    for (int i = 0; i < count; ++i) {
        w.Handle(330, hatch.boundaryHandles.GetAt(next++)->Resolve(hatch.ownHandle));
    }
}

void WritePatternLines(DxfRecordWriter& w, const CDwgHatch& hatch) {
    w.Angle(52, hatch.patternAngle)
        .Real(41, hatch.patternScale)
        .Int(77, hatch.doubleHatch)
        .Int(78, hatch.GetPatternLineCount());
    for (int i = 0; i < hatch.GetPatternLineCount(); ++i) {
        const CDwgHatchPatternLine& line = *hatch.GetPatternLine(i);
        w.Angle(53, line.angle)
            .Real(43, FirstOrZero(line.baseX))
            .Real(44, FirstOrZero(line.baseY))
            .Real(45, FirstOrZero(line.offsetX))
            .Real(46, FirstOrZero(line.offsetY))
            .Int(79, static_cast<int32_t>(line.dashes.size()));
        for (double dash : line.dashes) {
            w.Real(49, dash);
        }
    }
}

} // namespace

int CDwgHatch::WriteDxf(CDxfStream& stream) {
    DxfRecordWriter w(stream);
    w.EntityHead(*this, "HATCH")
        .Text(100, "AcDbHatch")
        .Point(10, 0.0, 0.0, elevation)
        .Point(210, extrusion)
        .Text(2, stream.MakeTableName(patternName))
        .Int(70, solidFill)
        .Int(71, associative)
        .Int(91, GetPathCount());
    bool polylinePath = false;
    int nextBoundary = 0;
    for (int i = 0; i < GetPathCount(); ++i) {
        const CDwgHatchPath& path = *GetPath(i);
        const bool polyline = (path.flags & HatchPathPolyline) != 0;
        polylinePath = polylinePath || polyline;
        w.Int(92, path.flags);
        if (polyline) {
            WritePolylinePath(w, path);
        } else {
            WriteEdgePath(w, path);
        }
        WriteBoundaryObjects(w, *this, path, nextBoundary);
    }
    w.Int(75, hatchStyle).Int(76, patternType);
    if (solidFill == 0) {
        WritePatternLines(w, *this);
    }
    if (polylinePath) {
        w.Real(47, pixelSize);
    }
    const size_t seeds = Whole({&seedX, &seedY});
    w.Int(98, static_cast<int32_t>(seeds));
    for (size_t i = 0; i < seeds; ++i) {
        w.Point(10, seedX[i], seedY[i]);
    }
    return w.XData(*this).Result();
}

} // namespace dwg
