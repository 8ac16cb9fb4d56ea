// POLYLINE_MESH and POLYLINE_PFACE: the wire frame of the faces, projected on the drawing plane,
// one line element per edge.

#include "exchange/dwg/convert/element_chain.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/polylines.h"

#include <cmath>
#include <cstdint>

namespace dwg {
namespace {

// Mesh edges shorter than this in x and in y are left out.
constexpr double ShortestMeshEdge = 1e-7;
constexpr int16_t MeshClosedInM = 1;
constexpr int16_t MeshClosedInN = 32;
constexpr int16_t SmoothedMeshVertex = 8;

struct MeshPoint {
    double x = 0.0;
    double y = 0.0;
};

void AddEdge(ElementChain& chain, const MeshPoint& a, const MeshPoint& b) {
    chain.Add(a.x, a.y);
    chain.Add(b.x, b.y);
}

void AddMeshEdge(ElementChain& chain, const MeshPoint& a, const MeshPoint& b) {
    if (std::fabs(a.x - b.x) >= ShortestMeshEdge || std::fabs(a.y - b.y) >= ShortestMeshEdge) {
        AddEdge(chain, a, b);
    }
}

// The mesh vertices in order; of a smoothed mesh only those that smoothing made.
std::vector<MeshPoint> MeshVertices(const CDwgPolylineMesh& mesh) {
    std::vector<MeshPoint> vertices;
    for (const CDwgObject* child : mesh.GetChildren()) {
        const auto* vertex = dynamic_cast<const CDwgVertexPoint*>(child);
        if (vertex == nullptr || child->typeNumber != DwgTypeVertexMesh ||
            (mesh.curveType != 0 && (vertex->flags & SmoothedMeshVertex) == 0)) {
            continue;
        }
        vertices.push_back({vertex->point.x, vertex->point.y});
    }
    return vertices;
}

void BuildMesh(const CDwgPolylineMesh& mesh, ElementChain& chain) {
    chain.Clear();
    chain.layout = ChainLayout::Edges;
    const bool smoothed = mesh.curveType != 0;
    int64_t n = smoothed ? mesh.nDensity : mesh.nVertexCount;
    int64_t m = smoothed ? mesh.mDensity : mesh.mVertexCount;
    if (n <= 1 && m <= 1) {
        return;
    }
    n = n <= 0 ? 1 : n;
    m = m <= 0 ? 1 : m;
    const std::vector<MeshPoint> vertices = MeshVertices(mesh);
    if (static_cast<int64_t>(vertices.size()) != m * n) {
        return;
    }
    auto at = [&](int64_t r, int64_t c) { return vertices[static_cast<size_t>(r * n + c)]; };
    for (int64_t r = 0; r < m; ++r) {
        for (int64_t c = 0; c < n; ++c) {
            if (r > 0) {
                AddMeshEdge(chain, at(r - 1, c), at(r, c));
            }
            if (c < n - 1) {
                AddMeshEdge(chain, at(r, c), at(r, c + 1));
            }
        }
    }
    if ((mesh.flags & MeshClosedInM) != 0) {
        for (int64_t c = 0; c < n; ++c) {
            AddMeshEdge(chain, at(0, c), at(m - 1, c));
        }
    }
    if ((mesh.flags & MeshClosedInN) != 0) {
        for (int64_t r = 0; r < m; ++r) {
            AddMeshEdge(chain, at(r, 0), at(r, n - 1));
        }
    }
}

// The edges of one face of 1-based indices: a quadrilateral, a triangle or a single edge by the
// indices above 0 (a face with a gap among its first three gives none); an edge with an index
// beyond the vertex table is dropped.
void AddFaceEdges(const CDwgVertexPfaceFace& face, const std::vector<MeshPoint>& table,
                  ElementChain& chain) {
    const int16_t* index = face.vertexIndex;
    if (index[0] <= 0) {
        return;
    }
    int corners = 0;
    if (index[1] > 0 && index[2] > 0) {
        corners = index[3] > 0 ? 4 : 3;
    } else if (index[1] > 0 && index[3] <= 0) {
        corners = 2;
    }
    auto edge = [&](int16_t a, int16_t b) {
        if (static_cast<size_t>(a) <= table.size() && static_cast<size_t>(b) <= table.size()) {
            AddEdge(chain, table[static_cast<size_t>(a) - 1], table[static_cast<size_t>(b) - 1]);
        }
    };
    if (corners == 2) {
        edge(index[0], index[1]);
        return;
    }
    for (int i = 0; i + 1 < corners; ++i) {
        edge(index[i], index[i + 1]);
    }
    if (corners > 2) {
        edge(index[corners - 1], index[0]);
    }
}

void BuildPolyface(const CDwgPolylinePface& polyface, ElementChain& chain) {
    chain.Clear();
    chain.layout = ChainLayout::Edges;
    std::vector<MeshPoint> table;
    for (const CDwgObject* child : polyface.GetChildren()) {
        const auto* vertex = dynamic_cast<const CDwgVertexPoint*>(child);
        if (vertex != nullptr &&
            (child->typeNumber == DwgTypeVertexMesh || child->typeNumber == DwgTypeVertexPface)) {
            table.push_back({vertex->point.x, vertex->point.y});
        }
    }
    for (const CDwgObject* child : polyface.GetChildren()) {
        if (const auto* face = dynamic_cast<const CDwgVertexPfaceFace*>(child)) {
            AddFaceEdges(*face, table, chain);
        }
    }
}

} // namespace

int CDwgPolylineMesh::ConvertToDrawing(CDwgConvertContext& context) {
    return ConvertChain(*this, context, conversionChain, nullptr,
                        [this](ElementChain& chain) { BuildMesh(*this, chain); });
}

int CDwgPolylinePface::ConvertToDrawing(CDwgConvertContext& context) {
    return ConvertChain(*this, context, conversionChain, nullptr,
                        [this](ElementChain& chain) { BuildPolyface(*this, chain); });
}

} // namespace dwg
