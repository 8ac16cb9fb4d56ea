// LWPOLYLINE, POLYLINE_2D and POLYLINE_3D: one element per segment, a line for a straight
// segment and an arc for a bulged one, or lines along the evaluated curve of a spline-fitted
// polyline. The drawing has no polyline element: the chain is a run of separate elements.

#include "engine/model/curve_evaluator.h"
#include "exchange/dwg/convert/element_chain.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/polylines.h"

#include <algorithm>

namespace dwg {
namespace {

// Vertex flags of the spline-fitted polylines.
constexpr int16_t SplineFitVertex = 8;
constexpr int16_t SplineFrameVertex = 16;
constexpr int16_t Polyline2dClosed = 1;
constexpr int16_t Polyline3dClosed = 1;
constexpr int16_t Polyline3dSplineBits = 3;

struct PathVertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
    int16_t flags = 0;
};

// Segment k from vertex k to vertex k + 1, and when closed from the last back to the first,
// each with the middle point its bulge makes (the start point for a straight segment).
void BuildBulgedPath(const std::vector<PathVertex>& vertices, bool closed, ElementChain& chain) {
    chain.Clear();
    chain.layout = ChainLayout::BulgedPath;
    const size_t n = vertices.size();
    if (n < 2) {
        return;
    }
    for (size_t k = 0; k < n; ++k) {
        const PathVertex& from = vertices[k];
        chain.Add(from.x, from.y);
        if (k + 1 == n && !closed) {
            break;
        }
        const PathVertex& to = vertices[(k + 1) % n];
        double mx = from.x;
        double my = from.y;
        if (from.bulge != 0.0) {
            BulgeMiddlePoint(from.x, from.y, to.x, to.y, from.bulge, mx, my);
        }
        chain.Add(mx, my);
    }
    if (closed) {
        chain.Add(vertices[0].x, vertices[0].y);
    }
}

// The vertices of the children of that type, in order: the vertices actually present, whatever
// the header says.
std::vector<PathVertex> ChildVertices(const CDwgObject& header, int type) {
    std::vector<PathVertex> vertices;
    for (const CDwgObject* child : header.GetChildren()) {
        if (child->typeNumber != type) {
            continue;
        }
        if (const auto* v2 = dynamic_cast<const CDwgVertex2d*>(child)) {
            vertices.push_back({v2->point.x, v2->point.y, v2->bulge, v2->flags});
        } else if (const auto* v3 = dynamic_cast<const CDwgVertexPoint*>(child)) {
            vertices.push_back({v3->point.x, v3->point.y, 0.0, v3->flags});
        }
    }
    return vertices;
}

// The curve of a spline-fitted polyline through its fit vertices; the frame vertices are handed
// over as control points, which the fit-point curve does not use.
bool FittedCurve(const CDwgObject& header, const std::vector<PathVertex>& vertices, bool closed,
                 ElementChain& chain) {
    const CDwgDatabase* database = header.GetDatabase();
    const int samples = database != nullptr ? database->arcDivisions : 0;
    model::CCurveEvaluator evaluator;
    evaluator.SetSegments(CappedSamplesPerSpan(samples, vertices.size() + 1));
    for (const PathVertex& v : vertices) {
        if ((v.flags & SplineFitVertex) != 0) {
            evaluator.AddFitPoint(v.x, v.y);
        }
        if ((v.flags & SplineFrameVertex) != 0) {
            evaluator.AddControlPoint(v.x, v.y);
        }
    }
    return EvaluateIntoChain(
        evaluator, closed ? model::CurveKindClosedCubic : model::CurveKindOpenCubic, chain);
}

// A spline-fitted polyline whose fit vertices make no curve (too few of them, or none marked)
// keeps the path through the vertices that are not frame points rather than vanishing.
void BuildFittedPolyline(const CDwgObject& header, std::vector<PathVertex> vertices, bool closed,
                         ElementChain& chain) {
    if (FittedCurve(header, vertices, closed, chain)) {
        return;
    }
    std::erase_if(vertices, [](const PathVertex& v) { return (v.flags & SplineFrameVertex) != 0; });
    for (PathVertex& v : vertices) {
        v.bulge = 0.0;
    }
    BuildBulgedPath(vertices, closed, chain);
}

void BuildPolyline2d(const CDwgPolyline2d& polyline, ElementChain& chain) {
    const bool closed = (polyline.flags & Polyline2dClosed) != 0;
    std::vector<PathVertex> vertices = ChildVertices(polyline, DwgTypeVertex2d);
    if (polyline.curveType != 0) {
        BuildFittedPolyline(polyline, std::move(vertices), closed, chain);
    } else {
        BuildBulgedPath(vertices, closed, chain);
    }
}

void BuildPolyline3d(const CDwgPolyline3d& polyline, ElementChain& chain) {
    const bool closed = (polyline.closedFlags & Polyline3dClosed) != 0;
    std::vector<PathVertex> vertices = ChildVertices(polyline, DwgTypeVertex3d);
    if ((polyline.splineFlags & Polyline3dSplineBits) != 0) {
        BuildFittedPolyline(polyline, std::move(vertices), closed, chain);
    } else {
        BuildBulgedPath(vertices, closed, chain);
    }
}

void BuildLwPolyline(const CDwgLwPolyline& polyline, ElementChain& chain) {
    const size_t count = std::min({static_cast<size_t>(std::max(polyline.pointCount, 0)),
                                   polyline.xValues.size(), polyline.yValues.size()});
    const size_t bulges =
        std::min(static_cast<size_t>(std::max(polyline.bulgeCount, 0)), polyline.bulges.size());
    std::vector<PathVertex> vertices(count);
    for (size_t i = 0; i < count; ++i) {
        vertices[i] = {polyline.xValues[i], polyline.yValues[i],
                       i < bulges ? polyline.bulges[i] : 0.0, 0};
    }
    BuildBulgedPath(vertices, (polyline.flags & LwPolylineClosed) != 0, chain);
}

} // namespace

int CDwgLwPolyline::ConvertToDrawing(CDwgConvertContext& context) {
    return ConvertChain(*this, context, conversionChain, &extrusion,
                        [this](ElementChain& chain) { BuildLwPolyline(*this, chain); });
}

int CDwgPolyline2d::ConvertToDrawing(CDwgConvertContext& context) {
    return ConvertChain(*this, context, conversionChain, &extrusion,
                        [this](ElementChain& chain) { BuildPolyline2d(*this, chain); });
}

int CDwgPolyline3d::ConvertToDrawing(CDwgConvertContext& context) {
    return ConvertChain(*this, context, conversionChain, nullptr,
                        [this](ElementChain& chain) { BuildPolyline3d(*this, chain); });
}

} // namespace dwg
