// POLYLINE_MESH and POLYLINE_PFACE into the line elements of their edges.

#include "exchange/dwg/objects/polylines.h"
#include "tests/exchange/dwg/convert/conversion_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using dwg_test::ConversionDatabase;
using dwg_test::ConvertRepeatably;
using dwg_test::LinesOf;

// A vertex in the plane; AddVertices gives each one z = 1. The flags tell smoothing vertices (8)
// from ordinary ones (0).
struct MeshVertex {
    double x, y;
    int16_t flags = 0;
};

// Appends the vertices to the owner in list order, which is what rows, columns and face indices
// refer to. The handle is advanced for the caller, so that it names the next free one afterwards.
void AddVertices(ConversionDatabase& fixture, dwg::CDwgObject& owner,
                 const std::vector<MeshVertex>& vertices, uint64_t& handle) {
    for (const MeshVertex& v : vertices) {
        auto& vertex = fixture.AddEntity<dwg::CDwgVertexMesh>(handle++);
        vertex.entityMode = dwg::EntityModeOwnerGiven;
        vertex.point = {v.x, v.y, 1.0};
        vertex.flags = v.flags;
        owner.AddChildEntity(&vertex);
    }
}

// The counts m (rows) and n (columns) are stored as given and not checked against the list, so a
// test can declare a mesh that its vertices do not fill.
dwg::CDwgPolylineMesh& AddMesh(ConversionDatabase& fixture, int16_t m, int16_t n,
                               const std::vector<MeshVertex>& vertices) {
    auto& mesh = fixture.AddEntity<dwg::CDwgPolylineMesh>(0x40);
    mesh.mVertexCount = m;
    mesh.nVertexCount = n;
    uint64_t handle = 0x41;
    AddVertices(fixture, mesh, vertices, handle);
    return mesh;
}

// Vertices (row, column): (0, 0) at (0, 0), (0, 1) at (1, 0), (1, 0) at (0, 1), (1, 1) at (1, 1).
const std::vector<MeshVertex> Square = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

TEST(MeshConversions, TwoByTwoMeshEdgesInRowOrderAndItsClosedForm) {
    ConversionDatabase fixture;
    auto& mesh = AddMesh(fixture, 2, 2, Square);
    auto run = ConvertRepeatably(mesh);
    EXPECT_EQ(run.codes, (std::vector<int>{2, 3, 3, 4}));
    using E = dwg_test::LineEnds;
    // The order is part of the expectation: from vertex (0, 0) to its neighbours in the next
    // column and the next row, then the two edges that end at (1, 1).
    const std::vector<E> open = {{0, 0, 1, 0}, {0, 0, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    EXPECT_EQ(LinesOf(run), open);

    // Flags 1 and 32 close the mesh in its two directions. With two vertices each way, a closing
    // edge joins a pair that is already joined, so four edges are repeated and eight lines are
    // expected.
    mesh.flags = 1 | 32;
    run = ConvertRepeatably(mesh);
    std::vector<E> closed = open;
    closed.insert(closed.end(), {{0, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 0}, {0, 1, 1, 1}});
    EXPECT_EQ(LinesOf(run), closed);
}

TEST(MeshConversions, CountsAndShortEdgesDecideWhatAMeshGives) {
    ConversionDatabase fixture;
    // Vertices (0, 1) and (1, 1) coincide with their left neighbours: only the column edges stay.
    auto& thin = AddMesh(fixture, 2, 2, {{0, 0}, {0, 0}, {0, 1}, {0, 1}});
    EXPECT_EQ(ConvertRepeatably(thin).elements.size(), 2u);
    // Three rows of two need six vertices and the list has four, so nothing is made, not even the
    // edges that could be.
    auto& wrong = AddMesh(fixture, 3, 2, Square);
    EXPECT_EQ(ConvertRepeatably(wrong).codes, (std::vector<int>{0}));
    auto& single = AddMesh(fixture, 1, 1, {{0, 0}});
    EXPECT_EQ(ConvertRepeatably(single).codes, (std::vector<int>{0}));
    // Counts far beyond the vertices present make nothing rather than reading past them.
    auto& huge = AddMesh(fixture, 32767, 32767, Square);
    EXPECT_EQ(ConvertRepeatably(huge).codes, (std::vector<int>{0}));
    // A row count of 0 does not empty the mesh: the three vertices still count as one row with two
    // edges.
    auto& row = AddMesh(fixture, 0, 3, {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(ConvertRepeatably(row).elements.size(), 2u);
}

TEST(MeshConversions, SmoothedMeshUsesItsDensitiesAndTheSmoothingVertices) {
    ConversionDatabase fixture;
    // Three ordinary vertices come first, away from the square, so using them by mistake would
    // show in the coordinates.
    std::vector<MeshVertex> vertices = {{5, 5}, {6, 6}, {7, 7}};
    for (const MeshVertex& v : Square) {
        vertices.push_back({v.x, v.y, 8});
    }
    auto& mesh = AddMesh(fixture, 3, 1, vertices);
    mesh.curveType = 6;
    mesh.mDensity = 2;
    mesh.nDensity = 2;
    auto run = ConvertRepeatably(mesh);
    EXPECT_EQ(run.elements.size(), 4u);
    // The first edge ends at x = 1, on the square, so the vertices at 5, 6 and 7 were passed over.
    EXPECT_EQ(run.elements[0].line.x2, 1.0);
    // Densities of 3 by 2 need six smoothing vertices. There are seven vertices in the list, but
    // just four carry flag 8, so nothing is made.
    mesh.mDensity = 3;
    run = ConvertRepeatably(mesh);
    EXPECT_EQ(run.codes, (std::vector<int>{0}));
}

// Indices count from 1. A zero or negative index at the end shortens the face, so 1, 2, 3, -4 is
// the triangle 1, 2, 3, and two indices give one edge, not the same edge twice. A negative first
// index, or an index after a zero, gives nothing. An index past the last vertex loses the edges
// that touch it: 1, 9, 3, 4 keeps 3 to 4 and 4 to 1.
TEST(MeshConversions, PolyfaceFacesGiveTheirEdges) {
    const struct {
        std::array<int16_t, 4> indices;
        size_t edges;
    } cases[] = {
        {{1, 2, 3, 4}, 4},  {{1, 2, 3, 0}, 3}, {{1, 2, 3, -4}, 3}, {{1, 2, 0, 0}, 1},
        {{-1, 2, 3, 4}, 0}, {{1, 2, 0, 4}, 0}, {{1, 2, 9, 0}, 1},  {{1, 9, 3, 4}, 2},
    };
    for (const auto& c : cases) {
        ConversionDatabase fixture;
        auto& polyface = fixture.AddEntity<dwg::CDwgPolylinePface>(0x40);
        uint64_t handle = 0x41;
        AddVertices(fixture, polyface, Square, handle);
        // AddVertices has moved the handle past the four vertices, so the face gets 0x45.
        auto& face = fixture.AddEntity<dwg::CDwgVertexPfaceFace>(handle);
        std::copy(c.indices.begin(), c.indices.end(), face.vertexIndex);
        polyface.AddChildEntity(&face);
        const auto run = ConvertRepeatably(polyface);
        EXPECT_EQ(run.elements.size(), c.edges)
            << c.indices[0] << c.indices[1] << c.indices[2] << c.indices[3];
        // Both cases with three edges must give the same triangle, closed from vertex 3 back to
        // vertex 1.
        if (c.edges == 3) {
            const std::vector<dwg_test::LineEnds> triangle = {
                {0, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}};
            EXPECT_EQ(LinesOf(run), triangle);
        }
    }
}

} // namespace
