// The DXF writer of HATCH: the whole record of a solid hatch, the pixel size and pattern groups,
// polyline and edge paths with the boundary handles of each path, counts that promise more than
// the lists hold, and a hatch of every edge kind read back through our reader.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/hatches.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace {

using dwg::CDwgDatabase;
using namespace dwg_test;

// Makes an edge of the given kind, hands it to the path and returns it for filling in. The path
// owns the edge, so the pointer lasts no longer than the path. The cast down holds because the
// object was just made as an Edge. The helper does not touch edgeCount.
template <typename Edge> Edge* AddEdge(dwg::CDwgHatchPath& path) {
    return static_cast<Edge*>(path.AddEdge(std::make_unique<Edge>()));
}

// The raw pointer is taken before the move, since path is null afterwards. The hatch owns the
// path, and callers keep the pointer to add edges or to spoil counts later. The hatch's
// storedPathCount is left as it was.
dwg::CDwgHatchPath* AddPath(dwg::CDwgHatch& hatch, int32_t flags) {
    auto path = std::make_unique<dwg::CDwgHatchPath>();
    path->flags = flags;
    dwg::CDwgHatchPath* added = path.get();
    hatch.AddPath(std::move(path));
    return added;
}

// A polyline path of the points (x, 0) with the bulges given, or none.
dwg::CDwgHatchPolylineEdge* AddPolylinePath(dwg::CDwgHatch& hatch, std::vector<double> bulges,
                                            bool bulged) {
    // HatchPathPolyline is 2, so with the 1 the flags are 3, which is the value expected after
    // code 92 below.
    auto* edge = AddEdge<dwg::CDwgHatchPolylineEdge>(*AddPath(hatch, dwg::HatchPathPolyline | 1));
    edge->hasBulge = bulged ? 1 : 0;
    edge->closed = 1;
    // The number of bulges sets the number of points even when bulged is false: {0.5, 0.0} gives
    // (0, 0) and (1, 0), and three zeros give a plain path of three points.
    for (size_t i = 0; i < bulges.size(); ++i) {
        edge->xValues.push_back(static_cast<double>(i));
        edge->yValues.push_back(0.0);
    }
    // Moved only after the loop, which still needs the size of bulges.
    edge->bulges = std::move(bulges);
    edge->pointCount = static_cast<int32_t>(edge->xValues.size());
    return edge;
}

// Sets only the end x. The other coordinates keep the values the class starts with, and a caller
// that needs one sets it through the returned pointer.
dwg::CDwgHatchLineEdge* AddLine(dwg::CDwgHatchPath& path, double endX) {
    auto* line = AddEdge<dwg::CDwgHatchLineEdge>(path);
    line->endX = endX;
    return line;
}

// Everything after the marker, the extrusion always among it; a solid fill goes from 76 straight
// on to the pixel size and the seeds.
TEST(HatchDxfWriter, SolidHatchWithABulgedPolylinePath) {
    dwg::CDwgHatch hatch;
    // Lower case on purpose for the check: R14 writes the name as "SOLID" and R2000 as it stands.
    hatch.patternName = "solid";
    hatch.solidFill = 1;
    hatch.elevation = 1.5;
    hatch.pixelSize = 0.25;
    AddPolylinePath(hatch, {0.5, 0.0}, true);
    hatch.seedCount = 1;
    hatch.seedX = {3.0};
    hatch.seedY = {4.0};
    const DxfGroups r14 = Written(hatch, R14);
    EXPECT_EQ(RecordTypes(r14), std::vector<std::string>{"HATCH"});
    // The order matters as much as the values, because codes repeat: 10 and 20 stand for the
    // elevation point, then for each vertex, then for the seed, and only their place tells them
    // apart. Integers are padded to six columns. 91 is 1 although storedPathCount was not set, 72
    // is the bulge flag, 73 the closed flag and 93 the number of vertices.
    EXPECT_EQ(
        Subclass(r14, "AcDbHatch"),
        (DxfGroups{{10, "0.0"},    {20, "0.0"},    {30, "1.5"},    {210, "0.0"},   {220, "0.0"},
                   {230, "1.0"},   {2, "SOLID"},   {70, "     1"}, {71, "     0"}, {91, "     1"},
                   {92, "     3"}, {72, "     1"}, {73, "     1"}, {93, "     2"}, {10, "0.0"},
                   {20, "0.0"},    {42, "0.5"},    {10, "1.0"},    {20, "0.0"},    {42, "0.0"},
                   {97, "     0"}, {75, "     0"}, {76, "     0"}, {47, "0.25"},   {98, "     1"},
                   {10, "3.0"},    {20, "4.0"}}));
    EXPECT_EQ(First(Written(hatch, R2000), 2), "solid");
}

// The pattern groups come only with a pattern fill, 47 only with a polyline path among the
// paths, and a plain polyline path writes its points without bulges.
TEST(HatchDxfWriter, PatternLinesAndThePixelSize) {
    dwg::CDwgHatch hatch;
    hatch.patternName = "ANSI31";
    // Angles are held in radians and written in degrees: pi / 4 comes out as 45.0 in group 52, and
    // pi / 2 below as 90.0 in group 53.
    hatch.patternAngle = std::numbers::pi / 4;
    hatch.patternScale = 2.0;
    auto line = std::make_unique<dwg::CDwgHatchPatternLine>();
    line->angle = std::numbers::pi / 2;
    // Base and offset are lists of at most one value here. baseY and offsetX stay empty, and the
    // writer puts 0.0 for them in groups 44 and 45.
    line->baseX = {1.0};
    line->offsetY = {3.0};
    line->dashes = {1.5, -0.5};
    line->dashCount = 2;
    hatch.AddPatternLine(std::move(line));
    // A pattern line with nothing set still writes its groups: zeros for angle, base and offset,
    // and a dash count of 0 with no 49 after it.
    hatch.AddPatternLine(std::make_unique<dwg::CDwgHatchPatternLine>());
    AddLine(*AddPath(hatch, 1), 4.0);
    const DxfGroups edgesOnly = Written(hatch, R2000);
    // Edge paths alone bring no pixel size.
    EXPECT_FALSE(HasCode(edgesOnly, 47));
    const DxfGroups pattern = Subclass(edgesOnly, "AcDbHatch");
    const auto from76 =
        std::find(pattern.begin(), pattern.end(), std::pair<int, std::string>{76, "     0"});
    // Asserted before from76 + 1 is formed, as stepping past the end iterator is undefined.
    ASSERT_NE(from76, pattern.end());
    // The 78 counts the two pattern lines from the list. Each line then runs from its 53 to its
    // dashes, so the second begins at the second 53. The closing 98 follows the pattern directly,
    // with no 47 between them.
    EXPECT_EQ(DxfGroups(from76 + 1, pattern.end()), (DxfGroups{{52, "45.0"},
                                                               {41, "2.0"},
                                                               {77, "     0"},
                                                               {78, "     2"},
                                                               {53, "90.0"},
                                                               {43, "1.0"},
                                                               {44, "0.0"},
                                                               {45, "0.0"},
                                                               {46, "3.0"},
                                                               {79, "     2"},
                                                               {49, "1.5"},
                                                               {49, "-0.5"},
                                                               {53, "0.0"},
                                                               {43, "0.0"},
                                                               {44, "0.0"},
                                                               {45, "0.0"},
                                                               {46, "0.0"},
                                                               {79, "     0"},
                                                               {98, "     0"}}));
    AddPolylinePath(hatch, {0.0, 0.0, 0.0}, false);
    const DxfGroups withPolyline = Written(hatch, R2000);
    // The pixel size is still zero, yet it is written: the presence of a polyline path decides,
    // not the value.
    EXPECT_EQ(First(withPolyline, 47), "0.0");
    EXPECT_FALSE(HasCode(withPolyline, 42));
    // 93 is the number of edges in an edge path and the number of vertices in a polyline path,
    // hence 1 for the line and 3 for the points.
    EXPECT_EQ(Values(withPolyline, 93), (std::vector<std::string>{"     1", "     3"}));
}

// A spline that is not rational weighs every control point 1.0; a rational one its own weights.
TEST(HatchDxfWriter, SplineEdgeWeights) {
    dwg::CDwgHatch hatch;
    hatch.solidFill = 1;
    auto* spline = AddEdge<dwg::CDwgHatchSplineEdge>(*AddPath(hatch, 1));
    // The spline is consistent with itself: 3 control points plus degree 2 plus 1 make 6 knots.
    spline->degree = 2;
    spline->knots = {0.0, 0.0, 0.0, 1.0, 1.0, 1.0};
    spline->knotCount = 6;
    spline->controlX = {0.0, 1.0, 2.0};
    spline->controlY = {0.0, 2.0, 0.0};
    spline->weights = {1.0, 0.5, 1.0};
    spline->controlPointCount = 3;
    const DxfGroups plain = Written(hatch, R14);
    // The list holds 0.5 in the middle, but without the rational flag it is passed over.
    EXPECT_EQ(Values(plain, 42), (std::vector<std::string>{"1.0", "1.0", "1.0"}));
    EXPECT_EQ(Values(plain, 40).size(), 6U);
    EXPECT_EQ(First(plain, 94), "     2");
    EXPECT_EQ(First(plain, 95), "     6");
    EXPECT_EQ(First(plain, 96), "     3");
    // The pointer still leads to the edge inside the hatch, so the next Written call sees the
    // flag.
    spline->rational = 1;
    EXPECT_EQ(Values(Written(hatch, R14), 42), (std::vector<std::string>{"1.0", "0.5", "1.0"}));
}

// Each path's 97 names its own share of the hatch's handle list, in order.
TEST(HatchDxfWriter, BoundaryHandlesOfTwoPaths) {
    dwg::CDwgHatch hatch;
    hatch.solidFill = 1;
    // The two counts add up to the five handles appended below: the first path takes 2A and 2B,
    // the second 2C to 2E.
    for (int32_t count : {2, 3}) {
        dwg::CDwgHatchPath* path = AddPath(hatch, 1);
        AddLine(*path, 1.0);
        path->boundaryObjectCount = count;
    }
    for (uint64_t handle : {0x2A, 0x2B, 0x2C, 0x2D, 0x2E}) {
        hatch.boundaryHandles.AppendCopy(Handle(handle, dwg::HandleCodeSoftPointer));
    }
    const DxfGroups groups = Written(hatch, R2000);
    // The search goes for the 97 with its count rather than for 330, since 330 is also the code
    // for an owner handle in DXF.
    const auto first =
        std::find(groups.begin(), groups.end(), std::pair<int, std::string>{97, "     2"});
    ASSERT_NE(first, groups.end());
    EXPECT_EQ(DxfGroups(first, first + 3), (DxfGroups{{97, "     2"}, {330, "2A"}, {330, "2B"}}));
    // Starts after the first match, which proves that the second path's handles come later in the
    // record.
    const auto second =
        std::find(first + 1, groups.end(), std::pair<int, std::string>{97, "     3"});
    ASSERT_NE(second, groups.end());
    EXPECT_EQ(DxfGroups(second, second + 4),
              (DxfGroups{{97, "     3"}, {330, "2C"}, {330, "2D"}, {330, "2E"}}));
}

// Counts that promise more than the lists hold are written as what the lists hold, and a
// polyline edge among the edges of an edge path, which no reader takes there, is left out.
TEST(HatchDxfWriter, CountsComeFromTheLists) {
    dwg::CDwgHatch hatch;
    hatch.solidFill = 1;
    // From here on nearly every count is set above what its list holds.
    hatch.storedPathCount = 9;
    dwg::CDwgHatchPath* edges = AddPath(hatch, 1);
    edges->edgeCount = 7;
    edges->boundaryObjectCount = 4;
    AddLine(*edges, 1.0);
    // This edge is the one to be dropped, which leaves the line and the spline.
    AddEdge<dwg::CDwgHatchPolylineEdge>(*edges);
    auto* spline = AddEdge<dwg::CDwgHatchSplineEdge>(*edges);
    spline->rational = 1;
    spline->controlPointCount = 3;
    spline->knotCount = 10;
    spline->controlX = {0.0, 1.0, 2.0};
    spline->controlY = {0.0, 1.0, 2.0};
    // Two weights for three control points, so only two points are complete.
    spline->weights = {0.5, 0.5};
    dwg::CDwgHatchPolylineEdge* polyline = AddPolylinePath(hatch, {0.1, 0.2}, true);
    // AddPolylinePath has set the right count, so it is spoiled afterwards. Two points with one
    // bulge left make one complete vertex.
    polyline->pointCount = 40;
    polyline->bulges.pop_back();
    hatch.boundaryHandles.AppendCopy(Handle(0x2A, dwg::HandleCodeSoftPointer));
    hatch.seedCount = 5;
    hatch.seedX = {1.0, 2.0};
    hatch.seedY = {1.0};
    const DxfGroups groups = Written(hatch, R2000);
    EXPECT_EQ(First(groups, 91), "     2");
    // In an edge path 72 is the kind of edge, 1 for the line and 4 for the spline. The last 1 is
    // the bulge flag of the polyline path.
    EXPECT_EQ(Values(groups, 72), (std::vector<std::string>{"     1", "     4", "     1"}));
    // Two edges are left without the polyline edge, then one vertex that has x, y and bulge. The
    // stored 7 and 40 do not appear.
    EXPECT_EQ(Values(groups, 93), (std::vector<std::string>{"     2", "     1"}));
    // No knots were given, so the promised 10 become 0, and 96 below falls to the two points that
    // have weights.
    EXPECT_EQ(First(groups, 95), "     0");
    EXPECT_EQ(First(groups, 96), "     2");
    // The first path asks for four handles and gets the only one there is. The second asks for
    // none.
    EXPECT_EQ(Values(groups, 97), (std::vector<std::string>{"     1", "     0"}));
    EXPECT_EQ(Values(groups, 330).back(), "2A");
    // Two x values but one y make a single seed, against a stored count of 5.
    EXPECT_EQ(First(groups, 98), "     1");
    // A polyline path whose first edge is no polyline edge has no vertices to write.
    dwg::CDwgHatch empty;
    AddLine(*AddPath(empty, dwg::HatchPathPolyline), 1.0);
    const DxfGroups bare = Written(empty, R13);
    EXPECT_EQ(Values(bare, 72), std::vector<std::string>{"     0"});
    EXPECT_EQ(Values(bare, 93), std::vector<std::string>{"     0"});
    // The one 10 left is the elevation point: there are no vertices and no seeds.
    EXPECT_EQ(Values(bare, 10).size(), 1U);
}

// A hatch of every edge kind, a polyline path and a pattern line comes back from our reader
// with its values; angles through degrees of nine decimals.
TEST(HatchDxfWriter, ReadsBackThroughOurReader) {
    dwg::CDwgHatch hatch;
    hatch.patternName = "ANSI31";
    hatch.patternScale = 1.5;
    hatch.patternAngle = 0.5;
    hatch.hatchStyle = 1;
    dwg::CDwgHatchPath* edges = AddPath(hatch, 1);
    AddLine(*edges, 5.0)->startY = 1.0;
    auto* arc = AddEdge<dwg::CDwgHatchArcEdge>(*edges);
    arc->radius = 2.0;
    arc->startAngle = 0.25;
    arc->endAngle = 1.25;
    arc->counterClockwise = 1;
    auto* ellipse = AddEdge<dwg::CDwgHatchEllipseEdge>(*edges);
    ellipse->majorEndX = 3.0;
    ellipse->ratio = 0.5;
    auto* spline = AddEdge<dwg::CDwgHatchSplineEdge>(*edges);
    spline->degree = 1;
    spline->rational = 1;
    // The counts of knots, control points, dashes and seeds are not set anywhere in this test.
    // That the values still come back shows the writer goes by the lists, also where a stored
    // count is too small.
    spline->knots = {0.0, 0.0, 1.0, 1.0};
    spline->controlX = {0.0, 4.0};
    spline->controlY = {1.0, 1.0};
    spline->weights = {1.0, 0.25};
    AddPolylinePath(hatch, {0.0, -0.5, 0.0}, true);
    auto line = std::make_unique<dwg::CDwgHatchPatternLine>();
    line->angle = 0.75;
    line->offsetY = {0.125};
    line->dashes = {2.0};
    hatch.AddPatternLine(std::move(line));
    hatch.pixelSize = 0.5;
    hatch.seedX = {2.0};
    hatch.seedY = {3.0};
    CDwgDatabase database;
    // The record is parsed without its head. ParseInto gives back a plain pointer, so the test
    // does not free the hatch it reads.
    const auto* read = ParseInto<dwg::CDwgHatch>(database, WithoutHead(Written(hatch, R2000)));
    EXPECT_EQ(read->patternName, "ANSI31");
    EXPECT_EQ(read->patternScale, 1.5);
    // Rounding to nine decimals of a degree moves an angle by at most 5e-10 degrees, about 9e-12
    // radians, so 1e-9 leaves ample room. Values written without conversion are compared exactly.
    EXPECT_NEAR(read->patternAngle, 0.5, 1e-9);
    EXPECT_EQ(read->hatchStyle, 1);
    ASSERT_EQ(read->GetPathCount(), 2);
    const dwg::CDwgHatchPath& readEdges = *read->GetPath(0);
    ASSERT_EQ(readEdges.GetCount(), 4);
    // A dynamic_cast to a reference throws on the wrong kind, so each of these casts also checks
    // that the edges kept their kinds and their order.
    const auto& readLine = dynamic_cast<const dwg::CDwgHatchLineEdge&>(*readEdges.GetAt(0));
    EXPECT_EQ(readLine.startY, 1.0);
    EXPECT_EQ(readLine.endX, 5.0);
    const auto& readArc = dynamic_cast<const dwg::CDwgHatchArcEdge&>(*readEdges.GetAt(1));
    EXPECT_EQ(readArc.radius, 2.0);
    EXPECT_NEAR(readArc.endAngle, 1.25, 1e-9);
    EXPECT_EQ(readArc.counterClockwise, 1);
    const auto& readEllipse = dynamic_cast<const dwg::CDwgHatchEllipseEdge&>(*readEdges.GetAt(2));
    EXPECT_EQ(readEllipse.majorEndX, 3.0);
    EXPECT_EQ(readEllipse.ratio, 0.5);
    const auto& readSpline = dynamic_cast<const dwg::CDwgHatchSplineEdge&>(*readEdges.GetAt(3));
    // Compared with the source edge itself, which the hatch still owns.
    EXPECT_EQ(readSpline.knots, spline->knots);
    EXPECT_EQ(readSpline.controlX, spline->controlX);
    EXPECT_EQ(readSpline.weights, spline->weights);
    const auto& readPolyline =
        dynamic_cast<const dwg::CDwgHatchPolylineEdge&>(*read->GetPath(1)->GetAt(0));
    // The negative bulge has to keep its sign, and the zeros beside it have to be written for it
    // to stay at the second vertex.
    EXPECT_EQ(readPolyline.bulges, (std::vector<double>{0.0, -0.5, 0.0}));
    EXPECT_EQ(readPolyline.closed, 1);
    ASSERT_EQ(read->GetPatternLineCount(), 1);
    EXPECT_EQ(read->GetPatternLine(0)->offsetY, (std::vector<double>{0.125}));
    EXPECT_EQ(read->GetPatternLine(0)->dashes, (std::vector<double>{2.0}));
    EXPECT_EQ(read->pixelSize, 0.5);
    EXPECT_EQ(read->seedX, (std::vector<double>{2.0}));
    EXPECT_EQ(read->seedY, (std::vector<double>{3.0}));
}

} // namespace
