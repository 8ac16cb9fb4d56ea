// LWPOLYLINE, POLYLINE_2D and POLYLINE_3D into chains of line and arc elements.

#include "exchange/dwg/objects/polylines.h"
#include "tests/exchange/dwg/convert/conversion_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <type_traits>
#include <vector>

namespace {

using dwg_test::ConversionDatabase;
using dwg_test::ConvertRepeatably;
using model::ElementType;

// Builds polylines of the three kinds in memory and checks the chain of line and arc elements each
// converts to. The light-weight kind keeps its points in parallel arrays of the entity itself,
// while the 2D and 3D kinds find theirs among child entities. The codes returned along with the
// elements tell the place in the chain: 2 for the first, 3 for one in between, 4 for the last, 1
// for a lone element and 0 for none. Vertices here are plain input for the Add helpers, which turn
// them into either form.
struct Vertex {
    // The bulge belongs to the segment that starts at this vertex, so the one on the last vertex
    // matters only when the polyline is closed.
    double x, y, bulge = 0.0;
    int16_t flags = 0;
};

dwg::CDwgLwPolyline& AddLwPolyline(ConversionDatabase& fixture, const std::vector<Vertex>& points,
                                   bool closed) {
    auto& polyline = fixture.AddEntity<dwg::CDwgLwPolyline>(0x40);
    for (const Vertex& v : points) {
        polyline.xValues.push_back(v.x);
        polyline.yValues.push_back(v.y);
        polyline.bulges.push_back(v.bulge);
    }
    // The counts are separate fields from the arrays and have to agree with them; a bulge is
    // pushed for straight segments too, as 0.
    polyline.pointCount = static_cast<int32_t>(points.size());
    polyline.bulgeCount = polyline.pointCount;
    polyline.flags = closed ? dwg::LwPolylineClosed : 0;
    return polyline;
}

// A child of a polyline that is no vertex of it.
dwg::CDwgObject& AddOther(ConversionDatabase& fixture, int type, uint64_t handle) {
    return *fixture.database.AddObject(std::make_unique<dwg_test::FakeObject>(type, handle));
}

// A header with its vertices (of class V) and a SEQEND as children.
template <typename Header, typename V>
Header& AddPolyline(ConversionDatabase& fixture, const std::vector<Vertex>& points) {
    // The header has handle 0x40 and the vertices follow from 0x41, so with three vertices the
    // SEQEND gets 0x44.
    auto& polyline = fixture.AddEntity<Header>(0x40);
    uint64_t handle = 0x41;
    for (const Vertex& v : points) {
        auto& vertex = fixture.AddEntity<V>(handle++);
        vertex.entityMode = dwg::EntityModeOwnerGiven;
        vertex.point = {v.x, v.y, 3.0};
        vertex.flags = v.flags;
        // The condition is settled at compile time, so V needs no bulge member unless it is the 2D
        // vertex. A bulge given for a 3D polyline is dropped.
        if constexpr (std::is_same_v<V, dwg::CDwgVertex2d>) {
            vertex.bulge = v.bulge;
        }
        polyline.AddChildEntity(&vertex);
    }
    polyline.AddChildEntity(&AddOther(fixture, dwg::DwgTypeSeqEnd, handle));
    return polyline;
}

void ExpectLine(const model::ElementRecord& r, double x1, double y1, double x2, double y2) {
    // A failed ASSERT leaves only this helper, not the calling test: the coordinates of an element
    // of the wrong type are not compared, and the test goes on.
    ASSERT_EQ(r.type, ElementType::Line);
    EXPECT_NEAR(r.line.x1, x1, 1e-9);
    EXPECT_NEAR(r.line.y1, y1, 1e-9);
    EXPECT_NEAR(r.line.x2, x2, 1e-9);
    EXPECT_NEAR(r.line.y2, y2, 1e-9);
}

// Angles are in degrees, and a positive sweep runs counterclockwise. Both radii are compared with
// the same value, because the record could also hold an elliptical arc.
void ExpectArc(const model::ElementRecord& r, double cx, double cy, double radius, double start,
               double sweep) {
    ASSERT_EQ(r.type, ElementType::Arc);
    EXPECT_NEAR(r.arc.cx, cx, 1e-9);
    EXPECT_NEAR(r.arc.cy, cy, 1e-9);
    EXPECT_NEAR(r.arc.ra, radius, 1e-9);
    EXPECT_NEAR(r.arc.rb, radius, 1e-9);
    EXPECT_NEAR(r.arc.start, start, 1e-9);
    EXPECT_NEAR(r.arc.sweep, sweep, 1e-9);
    EXPECT_EQ(r.arc.rotation, 0.0);
}

TEST(PolylineConversions, LightweightPolylinesOpenAndClosed) {
    ConversionDatabase fixture;
    const std::vector<Vertex> corner = {{0, 0}, {10, 0}, {10, 10}};
    auto& open = AddLwPolyline(fixture, corner, false);
    auto run = ConvertRepeatably(open);
    EXPECT_EQ(run.codes, (std::vector<int>{2, 4}));
    ASSERT_EQ(run.elements.size(), 2u);
    ExpectLine(run.elements[0], 0, 0, 10, 0);
    ExpectLine(run.elements[1], 10, 0, 10, 10);
    EXPECT_EQ(run.elements[1].layer, 1);
    EXPECT_EQ(run.elements[1].pen, 3);

    // The same entity is converted again after the flag change, which adds the segment from the
    // last point back to the first: three points now give three elements instead of two.
    open.flags = dwg::LwPolylineClosed;
    run = ConvertRepeatably(open);
    EXPECT_EQ(run.codes, (std::vector<int>{2, 3, 4}));
    ASSERT_EQ(run.elements.size(), 3u);
    ExpectLine(run.elements[2], 10, 10, 0, 0);

    // Two points make a single segment, reported with code 1 rather than as a first or last one;
    // one point makes no segment at all.
    auto& single = AddLwPolyline(fixture, {{1, 1}, {2, 2}}, false);
    EXPECT_EQ(ConvertRepeatably(single).codes, (std::vector<int>{1}));
    auto& lonely = AddLwPolyline(fixture, {{1, 1}}, false);
    EXPECT_EQ(ConvertRepeatably(lonely).codes, (std::vector<int>{0}));
}

TEST(PolylineConversions, BulgesMakeArcsAndAnUnbuildableArcStaysALine) {
    const struct {
        double bulge;
        double start, sweep;
    } cases[] = {{1.0, 180, 180}, {-1.0, 180, -180}};
    // A bulge is the tangent of a quarter of the swept angle, so 1 means 180 degrees. From (0, 0)
    // to (10, 0) the centre is (5, 0) and the start angle 180 for both signs; only the direction
    // of the sweep differs.
    for (const auto& c : cases) {
        ConversionDatabase fixture;
        auto& polyline = AddLwPolyline(fixture, {{0, 0, c.bulge}, {10, 0}, {10, 10}}, false);
        const auto run = ConvertRepeatably(polyline);
        ASSERT_EQ(run.elements.size(), 2u);
        ExpectArc(run.elements[0], 5, 0, 5, c.start, c.sweep);
        ExpectLine(run.elements[1], 10, 0, 10, 10);
    }
    // A bulge too small for a circle through the three points leaves the line, not a gap.
    ConversionDatabase fixture;
    // With a chord of 10 the middle point lies only 5e-20 off it, so the three points are
    // collinear in double precision.
    auto& flat = AddPolyline<dwg::CDwgPolyline2d, dwg::CDwgVertex2d>(
        fixture, {{0, 0, 1e-20}, {10, 0}, {10, 10}});
    const auto run = ConvertRepeatably(flat);
    EXPECT_EQ(run.codes, (std::vector<int>{2, 4}));
    ASSERT_EQ(run.elements.size(), 2u);
    ExpectLine(run.elements[0], 0, 0, 10, 0);
}

// The middle point lies off the centre of the chord by bulge times half the chord, to the right of
// the direction of travel when the bulge is positive. For the chord from (0, 0) to (0, 2) and a
// bulge of tan(pi / 8), about 0.414, that is 0.414 * 1 to the right: (0.414, 1).
TEST(PolylineConversions, TheBulgeMiddlePointLiesOnTheArc) {
    const struct {
        double x1, y1, x2, y2, bulge, mx, my;
    } cases[] = {
        {0, 0, 10, 0, 1.0, 5, -5},
        {0, 0, 10, 0, -1.0, 5, 5},
        {0, 0, 0, 2, std::tan(std::numbers::pi / 8), std::sqrt(2.0) - 1, 1},
    };
    for (const auto& c : cases) {
        double mx = 0.0;
        double my = 0.0;
        dwg::BulgeMiddlePoint(c.x1, c.y1, c.x2, c.y2, c.bulge, mx, my);
        EXPECT_NEAR(mx, c.mx, 1e-12) << c.bulge;
        EXPECT_NEAR(my, c.my, 1e-12) << c.bulge;
    }
}

TEST(PolylineConversions, MirroredTwoDimensionalPolylineIsDrawnMirroredInX) {
    ConversionDatabase fixture;
    auto& polyline = AddPolyline<dwg::CDwgPolyline2d, dwg::CDwgVertex2d>(
        fixture, {{0, 0, 1.0}, {10, 0}, {10, 10}});
    // Closes the polyline, hence the third element from the last vertex to the first.
    polyline.flags = 1;
    polyline.extrusion = {0, 0, -1};
    const auto run = ConvertRepeatably(polyline);
    EXPECT_EQ(run.codes, (std::vector<int>{2, 3, 4}));
    ASSERT_EQ(run.elements.size(), 3u);
    // Negating x moves the centre from (5, 0) to (-5, 0) and the start angle from 180 to 0.
    // Mirroring also reverses the turn, so the sweep of 180 becomes -180.
    ExpectArc(run.elements[0], -5, 0, 5, 0, -180);
    ExpectLine(run.elements[1], -10, 0, -10, 10);
    ExpectLine(run.elements[2], -10, 10, 0, 0);
    // The light-weight polyline honours the same rule.
    auto& lw = AddLwPolyline(fixture, {{0, 0, 1.0}, {10, 0}, {10, 10}}, true);
    lw.extrusion = {0, 0, -1};
    const auto lwRun = ConvertRepeatably(lw);
    ASSERT_EQ(lwRun.elements.size(), 3u);
    ExpectArc(lwRun.elements[0], -5, 0, 5, 0, -180);
    ExpectLine(lwRun.elements[2], -10, 10, 0, 0);
}

TEST(PolylineConversions, VerticesComeFromTheChildrenPresent) {
    ConversionDatabase fixture;
    // No SEQEND, and a child that is no vertex among the vertices.
    auto& polyline = fixture.AddEntity<dwg::CDwgPolyline2d>(0x40);
    for (uint64_t i = 0; i < 3; ++i) {
        auto& vertex = fixture.AddEntity<dwg::CDwgVertex2d>(0x50 + i);
        vertex.point = {static_cast<double>(i), 0, 0};
        polyline.AddChildEntity(&vertex);
        // The stranger follows each vertex, so the conversion has to pass over it and still join
        // the vertices on either side.
        polyline.AddChildEntity(&AddOther(fixture, dwg::DwgTypeVertex3d, 0x60 + i));
    }
    const auto run = ConvertRepeatably(polyline);
    ASSERT_EQ(run.elements.size(), 2u);
    ExpectLine(run.elements[1], 1, 0, 2, 0);
}

// A spline-fitted polyline runs through its fit vertices (flag 8) along the curve; its frame
// vertices (flag 16) lie off the curve and are not drawn.
TEST(PolylineConversions, SplineFittedPolylinesFollowTheirFitVertices) {
    const std::vector<Vertex> vertices = {{0, 0, 0, 16}, {0, 0, 0, 8},  {5, 8, 0, 16},
                                          {4, 4, 0, 8},  {10, 0, 0, 8}, {10, 0, 0, 16}};
    ConversionDatabase fixture;
    // Sets the number of lines per span between fit vertices. Three fit vertices make two spans,
    // hence 20 elements, with element 9 ending at the middle fit vertex (4, 4) and element 19 at
    // the last.
    fixture.database.arcDivisions = 10;
    auto& fitted2d = AddPolyline<dwg::CDwgPolyline2d, dwg::CDwgVertex2d>(fixture, vertices);
    // The 2D header marks the fit in curveType, the 3D header in splineFlags; the vertex flags are
    // the same for both.
    fitted2d.curveType = 6;
    auto& fitted3d = AddPolyline<dwg::CDwgPolyline3d, dwg::CDwgVertex3d>(fixture, vertices);
    fitted3d.splineFlags = 2;
    for (dwg::CDwgObject* polyline :
         {static_cast<dwg::CDwgObject*>(&fitted2d), static_cast<dwg::CDwgObject*>(&fitted3d)}) {
        const auto run = ConvertRepeatably(*polyline);
        ASSERT_EQ(run.elements.size(), 20u);
        EXPECT_EQ(run.codes.front(), 2);
        EXPECT_EQ(run.codes.back(), 4);
        ExpectLine(run.elements[0], 0, 0, run.elements[1].line.x1, run.elements[1].line.y1);
        EXPECT_NEAR(run.elements[9].line.x2, 4, 1e-9);
        EXPECT_NEAR(run.elements[9].line.y2, 4, 1e-9);
        EXPECT_NEAR(run.elements[19].line.x2, 10, 1e-9);
        // The limit of 5 leaves room for the curve to rise a little above its fit vertex at y = 4,
        // but not to reach for the frame.
        for (const auto& r : run.elements) {
            EXPECT_LT(r.line.y2, 5.0) << "the frame point (5, 8) is not on the curve";
        }
    }
    // Too few fit vertices for a curve: the polyline keeps its path without the frame points.
    auto& sparse = AddPolyline<dwg::CDwgPolyline2d, dwg::CDwgVertex2d>(
        fixture, {{0, 0, 0, 16}, {1, 1, 0, 8}, {3, 1, 0, 8}, {9, 9, 0, 16}});
    sparse.curveType = 5;
    const auto run = ConvertRepeatably(sparse);
    // Two fit vertices remain once the frame points are left out, so the path is one straight
    // line.
    ASSERT_EQ(run.elements.size(), 1u);
    ExpectLine(run.elements[0], 1, 1, 3, 1);
}

TEST(PolylineConversions, ThreeDimensionalPolylinesAreLinesWithoutBulges) {
    ConversionDatabase fixture;
    auto& polyline =
        AddPolyline<dwg::CDwgPolyline3d, dwg::CDwgVertex3d>(fixture, {{0, 0}, {4, 0}, {4, 3}});
    auto run = ConvertRepeatably(polyline);
    EXPECT_EQ(run.codes, (std::vector<int>{2, 4}));
    // The 3D header keeps its closed state in a field of its own, not in the flags member that the
    // 2D header uses.
    polyline.closedFlags = 1;
    run = ConvertRepeatably(polyline);
    EXPECT_EQ(run.codes, (std::vector<int>{2, 3, 4}));
    ASSERT_EQ(run.elements.size(), 3u);
    ExpectLine(run.elements[2], 4, 3, 0, 0);
}

} // namespace
