// SOLID, TRACE and 3DFACE: the drawing has no filled areas, so each becomes the outline of its
// corners, one line element per call.

#include "engine/model/element_record.h"
#include "exchange/dwg/convert/element_chain.h"
#include "exchange/dwg/objects/simple_entities.h"

#include <array>
#include <cmath>

namespace dwg {
namespace {

// The order in which a solid's corners run round its outline: its third and fourth corners are
// stored swapped against it.
constexpr std::array<int, 5> SolidOutlineOrder = {0, 1, 3, 2, 0};
// Corners 3 and 4 of a 3D face closer than this in x and in y make it a triangle.
constexpr double TriangleTolerance = 1e-16;

void BuildSolidOutline(const CDwgQuadrilateral& solid, ElementChain& chain) {
    chain.Clear();
    chain.layout = ChainLayout::Path;
    for (int corner : SolidOutlineOrder) {
        const DwgPoint3& p = solid.corners[corner];
        if (chain.x.empty() || p.x != chain.x.back() || p.y != chain.y.back()) {
            chain.Add(p.x, p.y);
        }
    }
}

bool IsTriangle(const CDwg3dFace& face) {
    return std::fabs(face.corners[2].x - face.corners[3].x) < TriangleTolerance &&
           std::fabs(face.corners[2].y - face.corners[3].y) < TriangleTolerance;
}

bool IsEdgeHidden(const CDwg3dFace& face, int edge) {
    return (face.invisibleEdges & (1 << edge)) != 0;
}

int VisibleEdgeCount(const CDwg3dFace& face, int edges) {
    int visible = 0;
    for (int edge = 0; edge < edges; ++edge) {
        visible += IsEdgeHidden(face, edge) ? 0 : 1;
    }
    return visible;
}

} // namespace

int CDwgQuadrilateral::ConvertToDrawing(CDwgConvertContext& context) {
    return ConvertChain(*this, context, conversionChain, &extrusion,
                        [this](ElementChain& chain) { BuildSolidOutline(*this, chain); });
}

// One edge per call, hidden edges giving no element: 0 while more edges follow, 5 for a hidden
// closing edge. The face stays pending until its closing edge.
int CDwg3dFace::ConvertToDrawing(CDwgConvertContext& context) {
    const int edges = IsTriangle(*this) ? 3 : 4;
    if (context.target == nullptr) {
        return VisibleEdgeCount(*this, edges);
    }
    const int edge = conversionState >= 0 && conversionState < edges ? conversionState : 0;
    const bool last = edge + 1 == edges;
    conversionState = last ? 0 : edge + 1;
    if (!last) {
        context.pendingObject = this;
    }
    if (IsEdgeHidden(*this, edge)) {
        return last ? ConversionFinishedEmpty : ConversionNothing;
    }
    model::ElementRecord& record = *context.target;
    FillElementHead(*this, record, static_cast<uint8_t>(model::ElementType::Line));
    const DwgPoint3& from = corners[edge];
    const DwgPoint3& to = corners[last ? 0 : edge + 1];
    record.line.x1 = from.x;
    record.line.y1 = from.y;
    record.line.x2 = to.x;
    record.line.y2 = to.y;
    const bool earlierHidden = VisibleEdgeCount(*this, edge) < edge;
    if (last) {
        return earlierHidden ? ConversionOnly : ConversionLast;
    }
    return earlierHidden || edge == 0 ? ConversionFirst : ConversionFurther;
}

} // namespace dwg
