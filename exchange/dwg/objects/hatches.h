#pragma once
// The HATCH entity: an area filled solid or with a pattern, bounded by paths of line, arc,
// elliptic-arc, spline and polyline edges, with its pattern lines and seed points. A hatch makes
// no drawing elements; its content is read so that it reaches the writers whole.

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/database/dwg_ptr_list.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dwg {

class CDxfGroup;

// Edge kinds.
constexpr int16_t HatchEdgeLine = 1;
constexpr int16_t HatchEdgeArc = 2;
constexpr int16_t HatchEdgeEllipse = 3;
constexpr int16_t HatchEdgeSpline = 4;
constexpr int16_t HatchEdgePolyline = 5;

// Path flags.
constexpr int32_t HatchPathPolyline = 0x2;
// On any path: the DWG record holds a pixel size after the pattern data.
constexpr int32_t HatchPathPixelSize = 0x4;

class CDwgHatchEdge {
public:
    virtual ~CDwgHatchEdge() = default;
    int16_t kind = 0;

protected:
    explicit CDwgHatchEdge(int16_t edgeKind) : kind(edgeKind) {}
};

class CDwgHatchLineEdge : public CDwgHatchEdge {
public:
    CDwgHatchLineEdge() : CDwgHatchEdge(HatchEdgeLine) {}
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
};

class CDwgHatchArcEdge : public CDwgHatchEdge {
public:
    CDwgHatchArcEdge() : CDwgHatchEdge(HatchEdgeArc) {}
    double centreX = 0.0;
    double centreY = 0.0;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    int16_t counterClockwise = 0;
};

class CDwgHatchEllipseEdge : public CDwgHatchEdge {
public:
    CDwgHatchEllipseEdge() : CDwgHatchEdge(HatchEdgeEllipse) {}
    double centreX = 0.0;
    double centreY = 0.0;
    double majorEndX = 0.0;
    double majorEndY = 0.0;
    double ratio = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    int16_t counterClockwise = 0;
};

class CDwgHatchSplineEdge : public CDwgHatchEdge {
public:
    CDwgHatchSplineEdge() : CDwgHatchEdge(HatchEdgeSpline) {}
    int32_t degree = 0;
    int16_t rational = 0;
    int16_t periodic = 0;
    int32_t knotCount = 0;
    int32_t controlPointCount = 0;
    std::vector<double> controlX;
    std::vector<double> controlY;
    std::vector<double> weights;
    std::vector<double> knots;
};

class CDwgHatchPolylineEdge : public CDwgHatchEdge {
public:
    CDwgHatchPolylineEdge() : CDwgHatchEdge(HatchEdgePolyline) {}
    int16_t hasBulge = 0;
    int16_t closed = 0;
    int32_t pointCount = 0;
    std::vector<double> xValues;
    std::vector<double> yValues;
    std::vector<double> bulges;
};

// One boundary path; its items are its edges.
class CDwgHatchPath : public CDwgPtrList<CDwgHatchEdge> {
public:
    // The path takes the edge; its address stays valid while the path lives.
    CDwgHatchEdge* AddEdge(std::unique_ptr<CDwgHatchEdge> edge);

    int32_t flags = 0;
    int32_t edgeCount = 0;
    int32_t boundaryObjectCount = 0;
};

class CDwgHatchPatternLine {
public:
    double angle = 0.0;
    int16_t dashCount = 0;
    std::vector<double> baseX;
    std::vector<double> baseY;
    std::vector<double> offsetX;
    std::vector<double> offsetY;
    std::vector<double> dashes;
};

class CDwgHatch : public CDwgObject {
public:
    CDwgHatch();
    int ReadDwg(CDwgBitReader& reader) override;
    int ReadDxf(CDxfStream& stream) override;
    int WriteDwg(CDwgBitWriter& writer) override;
    // The HATCH entity with what its lists hold: every count written is that of the items
    // written after it, whatever count the record stated.
    int WriteDxf(CDxfStream& stream) override;
    bool ListDwgFields(DwgFieldLister& lister) override;

    // The hatch takes the path or line.
    void AddPath(std::unique_ptr<CDwgHatchPath> path) { paths.Add(std::move(path)); }
    void AddPatternLine(std::unique_ptr<CDwgHatchPatternLine> line) {
        patternLines.Add(std::move(line));
    }
    // The paths appended, whatever group 91 or the DWG record stated.
    int GetPathCount() const { return paths.GetCount(); }
    // Null for an index outside 0 .. count - 1.
    CDwgHatchPath* GetPath(int index) const { return paths.GetAt(index); }
    int GetPatternLineCount() const { return patternLines.GetCount(); }
    CDwgHatchPatternLine* GetPatternLine(int index) const { return patternLines.GetAt(index); }

    double elevation = 0.0;
    DwgPoint3 extrusion = DefaultExtrusion;
    std::string patternName;
    int16_t solidFill = 0;
    int16_t associative = 0;
    int32_t storedPathCount = 0;
    CDwgPtrList<CDwgHatchPath> paths;
    int16_t hatchStyle = 0;
    int16_t patternType = 0;
    double patternAngle = 0.0;
    double patternScale = 0.0;
    int16_t doubleHatch = 0;
    int16_t storedPatternLineCount = 0;
    CDwgPtrList<CDwgHatchPatternLine> patternLines;
    double pixelSize = 0.0;
    int32_t seedCount = 0;
    std::vector<double> seedX;
    std::vector<double> seedY;
    CDwgHandleList boundaryHandles;
};

} // namespace dwg
