// The HATCH record: one description of its DWG fields that the decoder and the encoder both run,
// with a nested description per path, edge and pattern line, and one DXF group table that the
// reader and the writer both run, its paths, pattern lines and seeds written by hooks and read by
// the parser's rules beside it.
//
// The encoder refuses a hatch whose counts promise more than it holds, or whose paths mix edge
// kinds the record cannot carry (a polyline edge among the edges of an edge path, another kind in
// a polyline path): its record would not read back. The DXF writer instead writes each count as
// that of the items that follow it, taken from the lists, and leaves out of an edge path any edge
// other than a line, arc, elliptic arc or spline, since a reader cannot take its groups.

#include "exchange/dwg/objects/hatches.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dwg_field_visitor.h"
#include "exchange/dwg/objects/dxf_group_table.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/record_writing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace dwg {
namespace {

constexpr int RawPairBits = 2 * 64;
constexpr int BitDoubleMinBits = 2;
// A path holds at least its flags, its edge or point count and its boundary count (BL each).
constexpr int HatchPathMinBits = 6;
// An edge holds at least its kind byte.
constexpr int HatchEdgeMinBits = 8;
// A pattern line holds at least five BD and a BS.
constexpr int PatternLineMinBits = 12;

bool Holds(const std::vector<double>& values, int64_t count) {
    return CountFits(count, static_cast<int64_t>(values.size()));
}

// A count of 0 or below states no items and always fits.
template <typename V> bool HatchFits(V& v, int64_t count, int bitsPerItem) {
    return count <= 0 || v.Fits(count, bitsPerItem);
}

// The edge of that kind, or null for a kind outside 1 to 4.
std::unique_ptr<CDwgHatchEdge> MakeEdge(int kind) {
    switch (kind) {
    case HatchEdgeLine:
        return std::make_unique<CDwgHatchLineEdge>();
    case HatchEdgeArc:
        return std::make_unique<CDwgHatchArcEdge>();
    case HatchEdgeEllipse:
        return std::make_unique<CDwgHatchEllipseEdge>();
    case HatchEdgeSpline:
        return std::make_unique<CDwgHatchSplineEdge>();
    default:
        return nullptr;
    }
}

constexpr auto HatchLineEdgeFields = [](auto& v, CDwgHatchLineEdge& e) {
    return v.RD(e.startX) && v.RD(e.startY) && v.RD(e.endX) && v.RD(e.endY);
};

constexpr auto HatchArcEdgeFields = [](auto& v, CDwgHatchArcEdge& e) {
    return v.RD(e.centreX) && v.RD(e.centreY) && v.BD(e.radius) && v.BD(e.startAngle) &&
           v.BD(e.endAngle) && v.B(e.counterClockwise);
};

constexpr auto HatchEllipseEdgeFields = [](auto& v, CDwgHatchEllipseEdge& e) {
    return v.RD(e.centreX) && v.RD(e.centreY) && v.RD(e.majorEndX) && v.RD(e.majorEndY) &&
           v.BD(e.ratio) && v.BD(e.startAngle) && v.BD(e.endAngle) && v.B(e.counterClockwise);
};

// The knots, then the control points, each followed by its weight for a rational spline only.
constexpr auto HatchSplineEdgeFields = [](auto& v, CDwgHatchSplineEdge& e) {
    const auto held = [&] {
        return Holds(e.knots, e.knotCount) && Holds(e.controlX, e.controlPointCount) &&
               Holds(e.controlY, e.controlPointCount) &&
               (e.rational == 0 || Holds(e.weights, e.controlPointCount));
    };
    if (!v.OnWrite(held) || !v.BL(e.degree) || !v.B(e.rational) || !v.B(e.periodic) ||
        !v.BL(e.knotCount) || !v.BL(e.controlPointCount) ||
        !HatchFits(v, e.knotCount, BitDoubleMinBits)) {
        return false;
    }
    for (int32_t i = 0; i < e.knotCount; ++i) {
        if (!v.BDAt(e.knots, static_cast<size_t>(i))) {
            return false;
        }
    }
    if (!HatchFits(v, e.controlPointCount, RawPairBits)) {
        return false;
    }
    for (int32_t i = 0; i < e.controlPointCount; ++i) {
        const auto at = static_cast<size_t>(i);
        if (!v.RDAt(e.controlX, at) || !v.RDAt(e.controlY, at) ||
            (e.rational != 0 && !v.BDAt(e.weights, at))) {
            return false;
        }
    }
    return true;
};

// The vertices, each followed by its bulge only when the path says it has them.
constexpr auto HatchPolylineEdgeFields = [](auto& v, CDwgHatchPolylineEdge& e) {
    const auto held = [&] {
        return Holds(e.xValues, e.pointCount) && Holds(e.yValues, e.pointCount) &&
               (e.hasBulge == 0 || Holds(e.bulges, e.pointCount));
    };
    if (!v.OnWrite(held) || !v.B(e.hasBulge) || !v.B(e.closed) || !v.BL(e.pointCount) ||
        !HatchFits(v, e.pointCount, RawPairBits)) {
        return false;
    }
    for (int32_t i = 0; i < e.pointCount; ++i) {
        const auto at = static_cast<size_t>(i);
        if (!v.RDAt(e.xValues, at) || !v.RDAt(e.yValues, at) ||
            (e.hasBulge != 0 && !v.BDAt(e.bulges, at))) {
            return false;
        }
    }
    return true;
};

// The fields of an edge of an edge path; a kind such a path cannot hold has none and fails.
template <typename V> bool HatchEdgeFields(V& v, CDwgHatchEdge& edge) {
    switch (edge.kind) {
    case HatchEdgeLine:
        return HatchLineEdgeFields(v, static_cast<CDwgHatchLineEdge&>(edge));
    case HatchEdgeArc:
        return HatchArcEdgeFields(v, static_cast<CDwgHatchArcEdge&>(edge));
    case HatchEdgeEllipse:
        return HatchEllipseEdgeFields(v, static_cast<CDwgHatchEllipseEdge&>(edge));
    case HatchEdgeSpline:
        return HatchSplineEdgeFields(v, static_cast<CDwgHatchSplineEdge&>(edge));
    default:
        return false;
    }
}

// The edge at index of an edge path, led by its kind as a raw char. The reader adds an edge of
// that kind to the path before its fields are read: a path whose edge fails is dropped whole.
template <typename V> bool HatchEdgeAt(V& v, CDwgHatchPath& path, int index) {
    CDwgHatchEdge* edge = path.GetAt(index);
    int16_t kind = edge != nullptr ? edge->kind : 0;
    const auto made = [&] {
        std::unique_ptr<CDwgHatchEdge> created = MakeEdge(kind);
        edge = created != nullptr ? path.AddEdge(std::move(created)) : nullptr;
        return edge != nullptr;
    };
    return v.RCU(kind) && v.OnRead(made) && HatchEdgeFields(v, *edge);
}

template <typename V> bool HatchEdgePath(V& v, CDwgHatchPath& path) {
    if (!v.OnWrite([&] { return CountFits(path.edgeCount, path.GetCount()); }) ||
        !v.BLCount(path.edgeCount, HatchEdgeMinBits)) {
        return false;
    }
    for (int32_t i = 0; i < path.edgeCount; ++i) {
        if (!HatchEdgeAt(v, path, i)) {
            return false;
        }
    }
    return true;
}

// A polyline path holds one polyline edge and states no edge count.
template <typename V> bool HatchPolylinePath(V& v, CDwgHatchPath& path) {
    const auto opened = [&] {
        path.edgeCount = 1;
        path.AddEdge(std::make_unique<CDwgHatchPolylineEdge>());
    };
    const auto held = [&] {
        return path.GetCount() == 1 && path.GetAt(0)->kind == HatchEdgePolyline;
    };
    return v.OnRead(opened) && v.OnWrite(held) &&
           HatchPolylineEdgeFields(v, static_cast<CDwgHatchPolylineEdge&>(*path.GetAt(0)));
}

constexpr auto HatchPathFields = [](auto& v, CDwgHatchPath& path) {
    return v.BL(path.flags) &&
           ((path.flags & HatchPathPolyline) != 0 ? HatchPolylinePath(v, path)
                                                  : HatchEdgePath(v, path)) &&
           v.BL(path.boundaryObjectCount);
};

// A pattern line holds one base point and one offset.
constexpr auto HatchPatternLineFields = [](auto& v, CDwgHatchPatternLine& line) {
    const auto held = [&] {
        return !line.baseX.empty() && !line.baseY.empty() && !line.offsetX.empty() &&
               !line.offsetY.empty() && Holds(line.dashes, line.dashCount);
    };
    if (!v.OnWrite(held) || !v.BD(line.angle) || !v.BDAt(line.baseX, 0) || !v.BDAt(line.baseY, 0) ||
        !v.BDAt(line.offsetX, 0) || !v.BDAt(line.offsetY, 0) || !v.BS(line.dashCount) ||
        !HatchFits(v, line.dashCount, BitDoubleMinBits)) {
        return false;
    }
    for (int16_t i = 0; i < line.dashCount; ++i) {
        if (!v.BDAt(line.dashes, static_cast<size_t>(i))) {
            return false;
        }
    }
    return true;
};

template <typename V> bool HatchPattern(V& v, CDwgHatch& e) {
    if (!v.OnWrite(
            [&] { return CountFits(e.storedPatternLineCount, e.patternLines.GetCount()); }) ||
        !v.BD(e.patternAngle) || !v.BD(e.patternScale) || !v.B(e.doubleHatch) ||
        !v.BS(e.storedPatternLineCount) ||
        !HatchFits(v, e.storedPatternLineCount, PatternLineMinBits)) {
        return false;
    }
    for (int16_t i = 0; i < e.storedPatternLineCount; ++i) {
        if (!v.ItemAt(e.patternLines, i, HatchPatternLineFields)) {
            return false;
        }
    }
    return true;
}

// The pixel size is stored when any path of the record carries the flag asking for it.
bool HatchAsksPixelSize(const CDwgHatch& e) {
    for (int i = 0; i < e.storedPathCount; ++i) {
        const CDwgHatchPath* path = e.paths.GetAt(i);
        if (path != nullptr && (path->flags & HatchPathPixelSize) != 0) {
            return true;
        }
    }
    return false;
}

// The boundary handles after the common ones: as many as the record's paths state together.
int64_t HatchBoundaryTotal(const CDwgHatch& e) {
    int64_t total = 0;
    for (int i = 0; i < e.storedPathCount; ++i) {
        if (const CDwgHatchPath* path = e.paths.GetAt(i)) {
            total += path->boundaryObjectCount;
        }
    }
    return total;
}

// A path is added to the hatch only once it is read whole; the pattern data is left out of a
// solid fill.
constexpr auto HatchFields = [](auto& v, CDwgHatch& e) {
    if (!v.OnWrite([&] { return CountFits(e.storedPathCount, e.paths.GetCount()); }) ||
        !v.BD(e.elevation) || !v.BD3(e.extrusion) || !v.TV(e.patternName) || !v.B(e.solidFill) ||
        !v.B(e.associative) || !v.BLCount(e.storedPathCount, HatchPathMinBits)) {
        return false;
    }
    for (int32_t i = 0; i < e.storedPathCount; ++i) {
        if (!v.ItemAt(e.paths, i, HatchPathFields)) {
            return false;
        }
    }
    return v.BS(e.hatchStyle) && v.BS(e.patternType) && (e.solidFill != 0 || HatchPattern(v, e)) &&
           (!HatchAsksPixelSize(e) || v.BD(e.pixelSize)) && v.BLCount(e.seedCount, RawPairBits) &&
           v.RD2List(e.seedX, e.seedY, e.seedCount);
};

// A negative total reads no handles; the writer refuses it.
constexpr auto HatchHandles = [](auto& v, CDwgHatch& e) {
    const int64_t total = HatchBoundaryTotal(e);
    return v.OnWrite([&] { return total >= 0; }) &&
           v.HRun(e.boundaryHandles, std::max<int64_t>(total, 0));
};

// What the DXF parser keeps between groups.
struct HatchDxfState {
    CDwgHatchPath* path = nullptr;
    CDwgHatchEdge* edge = nullptr;
    bool polylineMode = false;
    CDwgHatchPatternLine* patternLine = nullptr;
};

// Groups 10 and 20 of an edge: the first point of lines and arcs, a control point of a spline
// (with a weight of 1 that a following 42 may replace), a point of a polyline (with a bulge of 0).
void TakeEdgePoint(CDwgHatchEdge& edge, bool isX, double value) {
    switch (edge.kind) {
    case HatchEdgeLine: {
        auto& line = static_cast<CDwgHatchLineEdge&>(edge);
        (isX ? line.startX : line.startY) = value;
        break;
    }
    case HatchEdgeArc: {
        auto& arc = static_cast<CDwgHatchArcEdge&>(edge);
        (isX ? arc.centreX : arc.centreY) = value;
        break;
    }
    case HatchEdgeEllipse: {
        auto& ellipse = static_cast<CDwgHatchEllipseEdge&>(edge);
        (isX ? ellipse.centreX : ellipse.centreY) = value;
        break;
    }
    case HatchEdgeSpline: {
        auto& spline = static_cast<CDwgHatchSplineEdge&>(edge);
        (isX ? spline.controlX : spline.controlY).push_back(value);
        if (isX) {
            spline.weights.push_back(1.0);
        }
        break;
    }
    default: {
        auto& polyline = static_cast<CDwgHatchPolylineEdge&>(edge);
        (isX ? polyline.xValues : polyline.yValues).push_back(value);
        if (isX) {
            polyline.bulges.push_back(0.0);
        }
        break;
    }
    }
}

void TakeEdgeEndPoint(CDwgHatchEdge& edge, bool isX, double value) {
    if (edge.kind == HatchEdgeLine) {
        auto& line = static_cast<CDwgHatchLineEdge&>(edge);
        (isX ? line.endX : line.endY) = value;
    } else if (edge.kind == HatchEdgeEllipse) {
        auto& ellipse = static_cast<CDwgHatchEllipseEdge&>(edge);
        (isX ? ellipse.majorEndX : ellipse.majorEndY) = value;
    }
}

void TakeEdgeReal40(CDwgHatchEdge& edge, double value) {
    if (edge.kind == HatchEdgeArc) {
        static_cast<CDwgHatchArcEdge&>(edge).radius = value;
    } else if (edge.kind == HatchEdgeEllipse) {
        static_cast<CDwgHatchEllipseEdge&>(edge).ratio = value;
    } else if (edge.kind == HatchEdgeSpline) {
        static_cast<CDwgHatchSplineEdge&>(edge).knots.push_back(value);
    }
}

void ReplaceLast(std::vector<double>& list, double value) {
    if (!list.empty()) {
        list.back() = value;
    }
}

void TakeEdgeReal42(CDwgHatchEdge& edge, double value) {
    if (edge.kind == HatchEdgeSpline) {
        ReplaceLast(static_cast<CDwgHatchSplineEdge&>(edge).weights, value);
    } else if (edge.kind == HatchEdgePolyline) {
        ReplaceLast(static_cast<CDwgHatchPolylineEdge&>(edge).bulges, value);
    }
}

void TakeEdgeAngle(CDwgHatchEdge& edge, bool isStart, double degrees) {
    const double radians = DegreesToRadians(degrees);
    if (edge.kind == HatchEdgeArc) {
        auto& arc = static_cast<CDwgHatchArcEdge&>(edge);
        (isStart ? arc.startAngle : arc.endAngle) = radians;
    } else if (edge.kind == HatchEdgeEllipse) {
        auto& ellipse = static_cast<CDwgHatchEllipseEdge&>(edge);
        (isStart ? ellipse.startAngle : ellipse.endAngle) = radians;
    }
}

void TakeEdgeFlag73(CDwgHatchEdge& edge, int16_t value) {
    switch (edge.kind) {
    case HatchEdgeArc:
        static_cast<CDwgHatchArcEdge&>(edge).counterClockwise = value;
        break;
    case HatchEdgeEllipse:
        static_cast<CDwgHatchEllipseEdge&>(edge).counterClockwise = value;
        break;
    case HatchEdgeSpline:
        static_cast<CDwgHatchSplineEdge&>(edge).rational = value;
        break;
    case HatchEdgePolyline:
        static_cast<CDwgHatchPolylineEdge&>(edge).closed = value;
        break;
    default:
        break;
    }
}

// Groups 74, 94, 95 and 96 of a spline edge.
void TakeSplineGroup(CDwgHatchEdge& edge, const CDxfGroup& group) {
    if (edge.kind != HatchEdgeSpline) {
        return;
    }
    auto& spline = static_cast<CDwgHatchSplineEdge&>(edge);
    switch (group.code) {
    case 74:
        spline.periodic = static_cast<int16_t>(group.integer);
        break;
    case 94:
        spline.degree = group.integer;
        break;
    case 95:
        spline.knotCount = group.integer;
        break;
    default:
        spline.controlPointCount = group.integer;
        break;
    }
}

// The groups that need the current edge; false when there is none.
bool TakeEdgeGroup(CDwgHatchEdge* edge, const CDxfGroup& group) {
    if (edge == nullptr) {
        return false;
    }
    switch (group.code) {
    case 11:
    case 21:
        TakeEdgeEndPoint(*edge, group.code == 11, group.real);
        return true;
    case 40:
        TakeEdgeReal40(*edge, group.real);
        return true;
    case 42:
        TakeEdgeReal42(*edge, group.real);
        return true;
    case 50:
    case 51:
        TakeEdgeAngle(*edge, group.code == 50, group.real);
        return true;
    case 73:
        TakeEdgeFlag73(*edge, static_cast<int16_t>(group.integer));
        return true;
    default:
        TakeSplineGroup(*edge, group);
        return true;
    }
}

bool IsEdgeGroup(int code) {
    switch (code) {
    case 11:
    case 21:
    case 40:
    case 42:
    case 50:
    case 51:
    case 73:
    case 74:
    case 94:
    case 95:
    case 96:
        return true;
    default:
        return false;
    }
}

// The groups of the current pattern line; false when there is none.
bool TakePatternLineGroup(CDwgHatchPatternLine* line, const CDxfGroup& group) {
    if (line == nullptr) {
        return false;
    }
    switch (group.code) {
    case 43:
        line->baseX.push_back(group.real);
        break;
    case 44:
        line->baseY.push_back(group.real);
        break;
    case 45:
        line->offsetX.push_back(group.real);
        break;
    case 46:
        line->offsetY.push_back(group.real);
        break;
    case 49:
        line->dashes.push_back(group.real);
        break;
    default:
        line->dashCount = static_cast<int16_t>(group.integer);
        break;
    }
    return true;
}

bool IsPatternLineGroup(int code) {
    return (code >= 43 && code <= 46) || code == 49 || code == 79;
}

// Group 93: the point count of a polyline path, else the path's number of edges.
bool TakeCount93(HatchDxfState& state, int32_t value) {
    if (state.polylineMode) {
        if (state.edge == nullptr) {
            return false;
        }
        static_cast<CDwgHatchPolylineEdge*>(state.edge)->pointCount = value;
        return true;
    }
    if (state.path == nullptr) {
        return false;
    }
    state.path->edgeCount = value;
    return true;
}

// Group 72: the has-bulge flag of a polyline path; in other paths it opens an edge of that kind.
bool TakeGroup72(HatchDxfState& state, int32_t value) {
    if (state.polylineMode) {
        if (state.edge == nullptr) {
            return false;
        }
        static_cast<CDwgHatchPolylineEdge*>(state.edge)->hasBulge = static_cast<int16_t>(value);
        return true;
    }
    std::unique_ptr<CDwgHatchEdge> edge = MakeEdge(value);
    if (state.path == nullptr || edge == nullptr) {
        return false;
    }
    state.edge = state.path->AddEdge(std::move(edge));
    return true;
}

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

void WriteHatchPaths(DxfRecordWriter& w, CDwgHatch& hatch) {
    int nextBoundary = 0;
    for (int i = 0; i < hatch.GetPathCount(); ++i) {
        const CDwgHatchPath& path = *hatch.GetPath(i);
        w.Int(92, path.flags);
        if ((path.flags & HatchPathPolyline) != 0) {
            WritePolylinePath(w, path);
        } else {
            WriteEdgePath(w, path);
        }
        WriteBoundaryObjects(w, hatch, path, nextBoundary);
    }
}

void WriteHatchPatternLines(DxfRecordWriter& w, CDwgHatch& hatch) {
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

void WriteHatchSeeds(DxfRecordWriter& w, CDwgHatch& hatch) {
    const size_t seeds = Whole({&hatch.seedX, &hatch.seedY});
    w.Int(98, static_cast<int32_t>(seeds));
    for (size_t i = 0; i < seeds; ++i) {
        w.Point(10, hatch.seedX[i], hatch.seedY[i]);
    }
}

bool IsPatternedHatch(const CDwgHatch& hatch) {
    return hatch.solidFill == 0;
}

// The pixel size goes out beside any polyline path.
bool HatchHasPolylinePath(const CDwgHatch& hatch) {
    for (int i = 0; i < hatch.GetPathCount(); ++i) {
        if ((hatch.GetPath(i)->flags & HatchPathPolyline) != 0) {
            return true;
        }
    }
    return false;
}

using HatchRows = DxfGroups<CDwgHatch>;

// The elevation goes out as the z of a point at the origin, the pattern name as a table name;
// the counts 91 and 78 are those of the lists. The parser's rules take the paths (92 on), the
// pattern lines (53 on) and the seed points.
constexpr auto HatchGroups = std::to_array({
    HatchRows::Marker("AcDbHatch"),
    HatchRows::WrittenBy(
        HatchRows::Real(30, &CDwgHatch::elevation),
        [](DxfRecordWriter& w, CDwgHatch& e) { w.Point(10, 0.0, 0.0, e.elevation); }),
    HatchRows::Point(210, &CDwgHatch::extrusion),
    HatchRows::WrittenBy(HatchRows::Text(2, &CDwgHatch::patternName),
                         [](DxfRecordWriter& w, CDwgHatch& e) {
                             w.Text(2, w.Stream().MakeTableName(e.patternName));
                         }),
    HatchRows::Short(70, &CDwgHatch::solidFill),
    HatchRows::Short(71, &CDwgHatch::associative),
    HatchRows::WrittenBy(HatchRows::Long(91, &CDwgHatch::storedPathCount),
                         [](DxfRecordWriter& w, CDwgHatch& e) { w.Int(91, e.GetPathCount()); }),
    HatchRows::Written(92, WriteHatchPaths),
    HatchRows::Short(75, &CDwgHatch::hatchStyle),
    HatchRows::Short(76, &CDwgHatch::patternType),
    HatchRows::When(IsPatternedHatch, HatchRows::Angle(52, &CDwgHatch::patternAngle)),
    HatchRows::When(IsPatternedHatch, HatchRows::Real(41, &CDwgHatch::patternScale)),
    HatchRows::When(IsPatternedHatch, HatchRows::Short(77, &CDwgHatch::doubleHatch)),
    HatchRows::When(IsPatternedHatch,
                    HatchRows::WrittenBy(HatchRows::Short(78, &CDwgHatch::storedPatternLineCount),
                                         [](DxfRecordWriter& w, CDwgHatch& e) {
                                             w.Int(78, e.GetPatternLineCount());
                                         })),
    HatchRows::When(IsPatternedHatch, HatchRows::Written(53, WriteHatchPatternLines)),
    HatchRows::When(HatchHasPolylinePath, HatchRows::Real(47, &CDwgHatch::pixelSize)),
    HatchRows::WrittenBy(HatchRows::Long(98, &CDwgHatch::seedCount), WriteHatchSeeds),
});

} // namespace

CDwgHatchEdge* CDwgHatchPath::AddEdge(std::unique_ptr<CDwgHatchEdge> edge) {
    CDwgHatchEdge* added = edge.get();
    Add(std::move(edge));
    return added;
}

CDwgHatch::CDwgHatch() {
    SetEntityType(*this, DwgTypeHatch);
}

int CDwgHatch::ReadDwg(CDwgBitReader& reader) {
    return ReadEntityFields(*this, reader, HatchFields, HatchHandles);
}

int CDwgHatch::WriteDwg(CDwgBitWriter& writer) {
    return WriteEntityFields(writer, *this, HatchFields, HatchHandles);
}

bool CDwgHatch::ListDwgFields(DwgFieldLister& lister) {
    return ListFields(lister, *this, HatchFields, HatchHandles);
}

// A group of a path, an edge or a pattern line before the group that opens it fails the object;
// a 330 before the first path is the owner.
int CDwgHatch::ReadDxf(CDxfStream& stream) {
    HatchDxfState state;
    return ReadDxfGroupLoop(*this, stream, stream.ReadGroup(), [&](const CDxfGroup& group) {
        switch (group.code) {
        case 92: {
            auto path = std::make_unique<CDwgHatchPath>();
            path->flags = group.integer;
            state.path = path.get();
            AddPath(std::move(path));
            state.polylineMode = (group.integer & HatchPathPolyline) != 0;
            if (state.polylineMode) {
                state.edge = state.path->AddEdge(std::make_unique<CDwgHatchPolylineEdge>());
            }
            return true;
        }
        case 93:
            return TakeCount93(state, group.integer);
        case 72:
            return TakeGroup72(state, group.integer);
        case 97:
            if (state.path == nullptr) {
                return false;
            }
            state.path->boundaryObjectCount = group.integer;
            return true;
        case 330:
            if (state.path == nullptr) {
                break;
            }
            boundaryHandles.AppendCopy(HandleFromDxf(group.text, HandleCodeSoftPointer));
            return true;
        case 10:
        case 20:
            if (seedCount > 0) {
                (group.code == 10 ? seedX : seedY).push_back(group.real);
            } else if (state.edge != nullptr) {
                TakeEdgePoint(*state.edge, group.code == 10, group.real);
            }
            return true;
        case 53: {
            auto line = std::make_unique<CDwgHatchPatternLine>();
            line->angle = DegreesToRadians(group.real);
            state.patternLine = line.get();
            AddPatternLine(std::move(line));
            return true;
        }
        default:
            break;
        }
        if (IsEdgeGroup(group.code)) {
            return TakeEdgeGroup(state.edge, group);
        }
        if (IsPatternLineGroup(group.code)) {
            return TakePatternLineGroup(state.patternLine, group);
        }
        return TakeGroupOfTable(*this, group, HatchGroups) ||
               ReadDxfCommonEntityGroup(stream) != -1;
    });
}

int CDwgHatch::WriteDxf(CDxfStream& stream) {
    return WriteEntityGroupTable(stream, *this, "HATCH", HatchGroups);
}

} // namespace dwg
