#include "exchange/dwg/objects/hatches.h"

#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/entity_reading.h"

namespace dwg {
namespace {

constexpr int RawDoubleBits = 64;
constexpr int RawPairBits = 2 * RawDoubleBits;
constexpr int BitDoubleMinBits = 2;
// A path holds at least its flags, its edge or point count and its boundary count (BL each).
constexpr int HatchPathMinBits = 6;
// An edge holds at least its kind byte.
constexpr int HatchEdgeMinBits = 8;
// A pattern line holds at least five BD and a BS.
constexpr int PatternLineMinBits = 12;

bool TakeRaw(CDwgBitReader& reader, double& field) {
    return Take(reader, field, reader.ReadRawDouble());
}

bool TakeBd(CDwgBitReader& reader, double& field) {
    return Take(reader, field, reader.ReadBitDouble());
}

bool AppendRaw(CDwgBitReader& reader, std::vector<double>& list) {
    const double value = reader.ReadRawDouble();
    if (reader.HasError()) {
        return false;
    }
    list.push_back(value);
    return true;
}

bool AppendBd(CDwgBitReader& reader, std::vector<double>& list) {
    const double value = reader.ReadBitDouble();
    if (reader.HasError()) {
        return false;
    }
    list.push_back(value);
    return true;
}

bool ReadLineEdge(CDwgBitReader& reader, CDwgHatchLineEdge& edge) {
    return TakeRaw(reader, edge.startX) && TakeRaw(reader, edge.startY) &&
           TakeRaw(reader, edge.endX) && TakeRaw(reader, edge.endY);
}

bool ReadArcEdge(CDwgBitReader& reader, CDwgHatchArcEdge& edge) {
    return TakeRaw(reader, edge.centreX) && TakeRaw(reader, edge.centreY) &&
           TakeBd(reader, edge.radius) && TakeBd(reader, edge.startAngle) &&
           TakeBd(reader, edge.endAngle) && Take(reader, edge.counterClockwise, reader.ReadBit());
}

bool ReadEllipseEdge(CDwgBitReader& reader, CDwgHatchEllipseEdge& edge) {
    return TakeRaw(reader, edge.centreX) && TakeRaw(reader, edge.centreY) &&
           TakeRaw(reader, edge.majorEndX) && TakeRaw(reader, edge.majorEndY) &&
           TakeBd(reader, edge.ratio) && TakeBd(reader, edge.startAngle) &&
           TakeBd(reader, edge.endAngle) && Take(reader, edge.counterClockwise, reader.ReadBit());
}

// Weights are stored only for a rational spline.
bool ReadSplineEdge(CDwgBitReader& reader, CDwgHatchSplineEdge& edge) {
    const bool head = Take(reader, edge.degree, reader.ReadBitLong()) &&
                      Take(reader, edge.rational, reader.ReadBit()) &&
                      Take(reader, edge.periodic, reader.ReadBit()) &&
                      Take(reader, edge.knotCount, reader.ReadBitLong()) &&
                      Take(reader, edge.controlPointCount, reader.ReadBitLong());
    if (!head || !FitsCount(reader, edge.knotCount, BitDoubleMinBits)) {
        return false;
    }
    for (int32_t i = 0; i < edge.knotCount; ++i) {
        if (!AppendBd(reader, edge.knots)) {
            return false;
        }
    }
    if (!FitsCount(reader, edge.controlPointCount, RawPairBits)) {
        return false;
    }
    for (int32_t i = 0; i < edge.controlPointCount; ++i) {
        if (!AppendRaw(reader, edge.controlX) || !AppendRaw(reader, edge.controlY) ||
            (edge.rational == 1 && !AppendBd(reader, edge.weights))) {
            return false;
        }
    }
    return true;
}

// Bulges are stored only when the path says it has them.
bool ReadPolylineEdge(CDwgBitReader& reader, CDwgHatchPolylineEdge& edge) {
    const bool head = Take(reader, edge.hasBulge, reader.ReadBit()) &&
                      Take(reader, edge.closed, reader.ReadBit()) &&
                      Take(reader, edge.pointCount, reader.ReadBitLong());
    if (!head || !FitsCount(reader, edge.pointCount, RawPairBits)) {
        return false;
    }
    for (int32_t i = 0; i < edge.pointCount; ++i) {
        if (!AppendRaw(reader, edge.xValues) || !AppendRaw(reader, edge.yValues) ||
            (edge.hasBulge == 1 && !AppendBd(reader, edge.bulges))) {
            return false;
        }
    }
    return true;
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

bool ReadEdgeFields(CDwgBitReader& reader, CDwgHatchEdge& edge) {
    switch (edge.kind) {
    case HatchEdgeLine:
        return ReadLineEdge(reader, static_cast<CDwgHatchLineEdge&>(edge));
    case HatchEdgeArc:
        return ReadArcEdge(reader, static_cast<CDwgHatchArcEdge&>(edge));
    case HatchEdgeEllipse:
        return ReadEllipseEdge(reader, static_cast<CDwgHatchEllipseEdge&>(edge));
    default:
        return ReadSplineEdge(reader, static_cast<CDwgHatchSplineEdge&>(edge));
    }
}

// The edges of a path that is no polyline: each one is added to the path before its fields are
// read, so what was read of a failing edge stays with the path until the path is dropped.
bool ReadDwgEdges(CDwgBitReader& reader, CDwgHatchPath& path) {
    if (!Take(reader, path.edgeCount, reader.ReadBitLong()) ||
        !FitsCount(reader, path.edgeCount, HatchEdgeMinBits)) {
        return false;
    }
    for (int32_t i = 0; i < path.edgeCount; ++i) {
        const uint8_t kind = reader.ReadRawChar();
        std::unique_ptr<CDwgHatchEdge> created = MakeEdge(kind);
        if (reader.HasError() || created == nullptr) {
            return false;
        }
        if (!ReadEdgeFields(reader, *path.AddEdge(std::move(created)))) {
            return false;
        }
    }
    return true;
}

bool ReadDwgPath(CDwgBitReader& reader, CDwgHatchPath& path) {
    if (!Take(reader, path.flags, reader.ReadBitLong())) {
        return false;
    }
    bool ok = false;
    if ((path.flags & HatchPathPolyline) != 0) {
        path.edgeCount = 1;
        auto* edge = static_cast<CDwgHatchPolylineEdge*>(
            path.AddEdge(std::make_unique<CDwgHatchPolylineEdge>()));
        ok = ReadPolylineEdge(reader, *edge);
    } else {
        ok = ReadDwgEdges(reader, path);
    }
    return ok && Take(reader, path.boundaryObjectCount, reader.ReadBitLong());
}

bool ReadDwgPatternLine(CDwgBitReader& reader, CDwgHatchPatternLine& line) {
    const bool head = TakeBd(reader, line.angle) && AppendBd(reader, line.baseX) &&
                      AppendBd(reader, line.baseY) && AppendBd(reader, line.offsetX) &&
                      AppendBd(reader, line.offsetY) &&
                      Take(reader, line.dashCount, reader.ReadBitShort());
    if (!head || !FitsCount(reader, line.dashCount, BitDoubleMinBits)) {
        return false;
    }
    for (int16_t i = 0; i < line.dashCount; ++i) {
        if (!AppendBd(reader, line.dashes)) {
            return false;
        }
    }
    return true;
}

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

// The groups of the hatch itself; false for any other code.
bool TakeHatchGroup(CDwgHatch& hatch, const CDxfGroup& group) {
    if (group.code == 2) {
        hatch.patternName = group.text;
        return true;
    }
    return TakeReal(group, 30, hatch.elevation) || TakeShort(group, 70, hatch.solidFill) ||
           TakeShort(group, 71, hatch.associative) || TakeShort(group, 75, hatch.hatchStyle) ||
           TakeShort(group, 76, hatch.patternType) || TakeShort(group, 77, hatch.doubleHatch) ||
           TakeShort(group, 78, hatch.storedPatternLineCount) ||
           TakeReal(group, 41, hatch.patternScale) || TakeReal(group, 47, hatch.pixelSize) ||
           TakeAngle(group, 52, hatch.patternAngle) || TakeExtrusionGroup(group, hatch.extrusion);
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

} // namespace

CDwgHatchEdge* CDwgHatchPath::AddEdge(std::unique_ptr<CDwgHatchEdge> edge) {
    CDwgHatchEdge* added = edge.get();
    Add(std::move(edge));
    return added;
}

CDwgHatch::CDwgHatch() {
    SetEntityType(*this, DwgTypeHatch);
    m_paths.reserve(CDwgPtrList<CDwgHatchPath>::InitialSlots);
    m_patternLines.reserve(CDwgPtrList<CDwgHatchPatternLine>::InitialSlots);
}

void CDwgHatch::AddPath(std::unique_ptr<CDwgHatchPath> path) {
    m_paths.push_back(std::move(path));
}

void CDwgHatch::AddPatternLine(std::unique_ptr<CDwgHatchPatternLine> line) {
    m_patternLines.push_back(std::move(line));
}

CDwgHatchPath* CDwgHatch::GetPath(int index) const {
    return index >= 0 && index < GetPathCount() ? m_paths[static_cast<size_t>(index)].get()
                                                : nullptr;
}

CDwgHatchPatternLine* CDwgHatch::GetPatternLine(int index) const {
    return index >= 0 && index < GetPatternLineCount()
               ? m_patternLines[static_cast<size_t>(index)].get()
               : nullptr;
}

int CDwgHatch::ReadDwg(CDwgBitReader& reader) {
    if (ReadCommonEntityData(reader) != 0) {
        return -1;
    }
    const bool head = TakeBd(reader, elevation) && TakeBd3(reader, extrusion) &&
                      Take(reader, patternName, reader.ReadText()) &&
                      Take(reader, solidFill, reader.ReadBit()) &&
                      Take(reader, associative, reader.ReadBit()) &&
                      Take(reader, storedPathCount, reader.ReadBitLong());
    int64_t boundaryTotal = 0;
    bool hasPixelSize = false;
    if (!head || ReadDwgPaths(reader, boundaryTotal, hasPixelSize) != 0) {
        return -1;
    }
    if (!Take(reader, hatchStyle, reader.ReadBitShort()) ||
        !Take(reader, patternType, reader.ReadBitShort())) {
        return -1;
    }
    if (solidFill == 0 && ReadDwgPatternLines(reader) != 0) {
        return -1;
    }
    return ReadDwgTail(reader, boundaryTotal, hasPixelSize);
}

// A path is added to the hatch only once it is read whole.
int CDwgHatch::ReadDwgPaths(CDwgBitReader& reader, int64_t& boundaryTotal, bool& hasPixelSize) {
    if (!FitsCount(reader, storedPathCount, HatchPathMinBits)) {
        return -1;
    }
    for (int32_t i = 0; i < storedPathCount; ++i) {
        auto path = std::make_unique<CDwgHatchPath>();
        if (!ReadDwgPath(reader, *path)) {
            return -1;
        }
        hasPixelSize = hasPixelSize || (path->flags & HatchPathPixelSize) != 0;
        boundaryTotal += path->boundaryObjectCount;
        AddPath(std::move(path));
    }
    return 0;
}

int CDwgHatch::ReadDwgPatternLines(CDwgBitReader& reader) {
    const bool head = TakeBd(reader, patternAngle) && TakeBd(reader, patternScale) &&
                      Take(reader, doubleHatch, reader.ReadBit()) &&
                      Take(reader, storedPatternLineCount, reader.ReadBitShort());
    if (!head || !FitsCount(reader, storedPatternLineCount, PatternLineMinBits)) {
        return -1;
    }
    for (int16_t i = 0; i < storedPatternLineCount; ++i) {
        auto line = std::make_unique<CDwgHatchPatternLine>();
        if (!ReadDwgPatternLine(reader, *line)) {
            return -1;
        }
        AddPatternLine(std::move(line));
    }
    return 0;
}

int CDwgHatch::ReadDwgTail(CDwgBitReader& reader, int64_t boundaryTotal, bool hasPixelSize) {
    if ((hasPixelSize && !TakeBd(reader, pixelSize)) ||
        !Take(reader, seedCount, reader.ReadBitLong()) ||
        !FitsCount(reader, seedCount, RawPairBits)) {
        return -1;
    }
    for (int32_t i = 0; i < seedCount; ++i) {
        if (!AppendRaw(reader, seedX) || !AppendRaw(reader, seedY)) {
            return -1;
        }
    }
    if (ReadCommonEntityHandles(reader) != 0) {
        return -1;
    }
    return ReadHandleRun(reader, boundaryTotal, boundaryHandles);
}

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
                return ReadDxfCommonEntityGroup(stream) != -1;
            }
            boundaryHandles.AppendCopy(HandleFromDxf(group.text, HandleCodeSoftPointer));
            return true;
        case 98:
            seedCount = group.integer;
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
        case 91:
            storedPathCount = group.integer;
            return true;
        default:
            break;
        }
        if (IsEdgeGroup(group.code)) {
            return TakeEdgeGroup(state.edge, group);
        }
        if (IsPatternLineGroup(group.code)) {
            return TakePatternLineGroup(state.patternLine, group);
        }
        return TakeHatchGroup(*this, group) || ReadDxfCommonEntityGroup(stream) != -1;
    });
}

} // namespace dwg
