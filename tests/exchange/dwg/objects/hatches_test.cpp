// HATCH: its DWG record with polyline and edge paths, pattern lines, the pixel size and seeds,
// the counts checked against the record, and its DXF groups with the current path, edge and
// pattern line.

#include "exchange/dwg/objects/hatches.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgHatch;
using dwg::CDwgHatchArcEdge;
using dwg::CDwgHatchEllipseEdge;
using dwg::CDwgHatchLineEdge;
using dwg::CDwgHatchPolylineEdge;
using dwg::CDwgHatchSplineEdge;
using dwg::DwgVersion;
using dwg_test::DxfGroups;

namespace {

// Builds hatch records field by field, decodes them and compares the resulting object with the
// values written. The Write helpers must be called in record order, head, paths, style, pattern,
// seeds, because nothing in the bit stream marks where a field starts. Two parameterised suites
// vary one detail of such a record: the pixel size, and a malformed count or edge kind. The DXF
// tests feed lists of group pairs to the parser instead and check how the meaning of a code
// depends on the groups before it. The last test needs no input and probes the list bounds.
constexpr double Degree = std::numbers::pi / 180.0;

// Hands ownership from the entity pointer to a CDwgHatch pointer. The cast is unchecked and rests
// on the type passed being DwgTypeHatch; a null result stays null, so the tests assert on it
// before use. Leave handles out when the paths state no boundary objects.
std::unique_ptr<CDwgHatch> DecodeHatch(DwgVersion version, const dwg_test::FieldWriter& fields,
                                       const dwg_test::FieldWriter& handles = nullptr) {
    auto object = dwg_test::DecodeEntity(dwg::DwgTypeHatch, version, fields, handles);
    return std::unique_ptr<CDwgHatch>(static_cast<CDwgHatch*>(object.release()));
}

// A non-zero solid also decides what may follow the paths: with 1 the caller must leave out the
// pattern data, with 0 it must write it. paths is only the stated count, and the caller has to
// write that many paths unless it wants the decode to fail.
void WriteHead(CDwgBitWriter& w, int16_t solid, int32_t paths) {
    w.WriteBitDouble(2.5);
    dwg_test::WriteBd3(w, 0, 0, 1);
    w.WriteText(solid != 0 ? "SOLID" : "ANSI31");
    w.WriteBit(solid);
    w.WriteBit(1);
    w.WriteBitLong(paths);
}

// A polyline path of three points; bulges only when hasBulge is 1.
void WritePolylinePath(CDwgBitWriter& w, int32_t flags, int16_t hasBulge, int32_t boundaries) {
    // The polyline flag selects this layout, so it is added here whatever the caller passes.
    w.WriteBitLong(flags | dwg::HatchPathPolyline);
    w.WriteBit(hasBulge);
    w.WriteBit(1);
    w.WriteBitLong(3);
    // Gives the points (0,0), (1,10), (2,20) and, with bulges, 0, 0.5 and 1. Each bulge directly
    // follows its own point instead of forming a list of its own.
    for (int i = 0; i < 3; ++i) {
        w.WriteRawDouble(i);
        w.WriteRawDouble(10.0 * i);
        if (hasBulge == 1) {
            w.WriteBitDouble(0.5 * i);
        }
    }
    // States how many boundary objects belong to the path. Their handles go into the handle part
    // of the record, so the sum over all paths must match the count given to WriteBoundaryHandles.
    w.WriteBitLong(boundaries);
}

// A line, an arc, an elliptic arc and a spline of two control points and four knots.
void WriteEdgePath(CDwgBitWriter& w, int32_t flags, int16_t rational, int32_t boundaries) {
    // flags must not contain the polyline bit, or the edge count and edges below would be read as
    // polyline data.
    w.WriteBitLong(flags);
    w.WriteBitLong(4);
    // Each edge starts with its kind as a raw byte, 1 to 4, which decides the fields that follow.
    // The line runs from (0,0) to (10,0).
    w.WriteRawChar(1);
    for (double v : {0.0, 0.0, 10.0, 0.0}) {
        w.WriteRawDouble(v);
    }
    w.WriteRawChar(2);
    w.WriteRawDouble(5.0);
    w.WriteRawDouble(5.0);
    // Radius 3, then the start and end angle in radians. These are bit doubles while the centre
    // above is raw; mixing up the two encodings would shift every later field.
    for (double v : {3.0, 0.0, std::numbers::pi}) {
        w.WriteBitDouble(v);
    }
    w.WriteBit(1);
    w.WriteRawChar(3);
    // Centre (1,2), then the end of the major axis (4,0); the ratio 0.5 and the two angles follow
    // as bit doubles.
    for (double v : {1.0, 2.0, 4.0, 0.0}) {
        w.WriteRawDouble(v);
    }
    for (double v : {0.5, 0.0, 1.0}) {
        w.WriteBitDouble(v);
    }
    w.WriteBit(0);
    w.WriteRawChar(4);
    w.WriteBitLong(3);
    w.WriteBit(rational);
    w.WriteBit(0);
    // Both counts come before both lists: four knots, two control points, then the knots 0, 0, 1,
    // 1.
    w.WriteBitLong(4);
    w.WriteBitLong(2);
    for (double v : {0.0, 0.0, 1.0, 1.0}) {
        w.WriteBitDouble(v);
    }
    // Control points (0,0) and (1,-1). A rational spline has a weight after each point, here 0.25
    // and 1.25.
    for (int i = 0; i < 2; ++i) {
        w.WriteRawDouble(i);
        w.WriteRawDouble(-i);
        if (rational == 1) {
            w.WriteBitDouble(0.25 + i);
        }
    }
    w.WriteBitLong(boundaries);
}

// Pattern data of two lines with one and two dashes.
void WritePattern(CDwgBitWriter& w) {
    w.WriteBitDouble(std::numbers::pi / 4);
    w.WriteBitDouble(2.0);
    w.WriteBit(0);
    w.WriteBitShort(2);
    // The first line has angle 0 and the dash -1.5, the second angle 0.5 and the dashes -1.5 and
    // -0.5. Different dash counts show that each line reads its own count.
    for (int16_t line = 0; line < 2; ++line) {
        for (double v : {0.5 * line, 1.0, 2.0, 3.0, 4.0}) {
            w.WriteBitDouble(v);
        }
        w.WriteBitShort(static_cast<int16_t>(line + 1));
        for (int16_t dash = 0; dash <= line; ++dash) {
            w.WriteBitDouble(dash - 1.5);
        }
    }
}

// Writes the handles 0x60, 0x61 and so on in path order. The value must fit a byte, so count can
// be at most 160.
void WriteBoundaryHandles(CDwgBitWriter& w, int count) {
    for (int i = 0; i < count; ++i) {
        dwg_test::WriteRef(w, dwg::HandleCodeSoftPointer, static_cast<uint8_t>(0x60 + i));
    }
}

TEST(HatchDwg, SolidHatchWithPolylineAndEdgePaths) {
    auto hatch = DecodeHatch(
        DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            WriteHead(w, 1, 2);
            WritePolylinePath(w, 0, 1, 1);
            WriteEdgePath(w, 1, 1, 2);
            w.WriteBitShort(1);
            w.WriteBitShort(1);
            // One seed point follows the style fields directly, since a solid hatch has no pattern
            // data in between.
            w.WriteBitLong(1);
            w.WriteRawDouble(7.0);
            w.WriteRawDouble(8.0);
        },
        [](CDwgBitWriter& w) { WriteBoundaryHandles(w, 3); });
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->classObjectFlag, dwg::ClassObjectEntity);
    EXPECT_EQ(hatch->elevation, 2.5);
    EXPECT_EQ(hatch->patternName, "SOLID");
    EXPECT_EQ(hatch->associative, 1);
    EXPECT_EQ(hatch->hatchStyle, 1);
    EXPECT_EQ(hatch->patternAngle, 0.0) << "a solid hatch stores no pattern data";
    EXPECT_EQ(hatch->patternScale, 0.0);
    EXPECT_EQ(hatch->GetPatternLineCount(), 0);
    // Neither path carries flag 0x4, so no pixel size is stored.
    EXPECT_EQ(hatch->pixelSize, 0.0);
    ASSERT_EQ(hatch->GetPathCount(), 2);

    const dwg::CDwgHatchPath* polylinePath = hatch->GetPath(0);
    // A polyline path stores no edge count; the whole polyline counts as one edge.
    EXPECT_EQ(polylinePath->edgeCount, 1);
    ASSERT_EQ(polylinePath->GetCount(), 1);
    const auto* polyline = static_cast<const CDwgHatchPolylineEdge*>(polylinePath->GetAt(0));
    EXPECT_EQ(polyline->kind, dwg::HatchEdgePolyline);
    EXPECT_EQ(polyline->closed, 1);
    EXPECT_EQ(polyline->yValues, (std::vector<double>{0.0, 10.0, 20.0}));
    EXPECT_EQ(polyline->bulges, (std::vector<double>{0.0, 0.5, 1.0}));

    const dwg::CDwgHatchPath* edgePath = hatch->GetPath(1);
    ASSERT_EQ(edgePath->GetCount(), 4);
    EXPECT_EQ(static_cast<const CDwgHatchLineEdge*>(edgePath->GetAt(0))->endX, 10.0);
    const auto* arc = static_cast<const CDwgHatchArcEdge*>(edgePath->GetAt(1));
    EXPECT_EQ(arc->radius, 3.0);
    EXPECT_EQ(arc->endAngle, std::numbers::pi);
    EXPECT_EQ(arc->counterClockwise, 1);
    const auto* ellipse = static_cast<const CDwgHatchEllipseEdge*>(edgePath->GetAt(2));
    EXPECT_EQ(ellipse->majorEndX, 4.0);
    EXPECT_EQ(ellipse->ratio, 0.5);
    const auto* spline = static_cast<const CDwgHatchSplineEdge*>(edgePath->GetAt(3));
    EXPECT_EQ(spline->degree, 3);
    EXPECT_EQ(spline->knots.size(), 4u);
    EXPECT_EQ(spline->controlY, (std::vector<double>{0.0, -1.0}));
    EXPECT_EQ(spline->weights, (std::vector<double>{0.25, 1.25}));

    // The seeds are the last fields written, so right values here also show that everything before
    // them took the right number of bits.
    EXPECT_EQ(hatch->seedX, std::vector<double>{7.0});
    EXPECT_EQ(hatch->seedY, std::vector<double>{8.0});
    // One boundary object of the first path plus two of the second.
    ASSERT_EQ(hatch->boundaryHandles.GetCount(), 3);
    EXPECT_EQ(hatch->boundaryHandles.GetAt(2)->ToUInt64(), 0x62u);
}

struct PatternCase {
    const char* name;
    int32_t secondPathFlags;
    // 0.0 means that no pixel size is written, and is then also the value expected after decoding.
    double pixelSize;
};

class HatchDwgPattern : public ::testing::TestWithParam<PatternCase> {};

// The pixel size follows the pattern data only when a path carries flag 0x4; a non-rational
// spline and a polyline without bulges store neither weights nor bulges.
TEST_P(HatchDwgPattern, PatternLinesAndThePixelSizeRule) {
    const PatternCase& c = GetParam();
    auto hatch = DecodeHatch(DwgVersion::R14, [&](CDwgBitWriter& w) {
        WriteHead(w, 0, 2);
        WritePolylinePath(w, 0, 0, 0);
        WriteEdgePath(w, c.secondPathFlags, 0, 0);
        w.WriteBitShort(0);
        w.WriteBitShort(1);
        WritePattern(w);
        // This must agree with secondPathFlags: a value written without flag 0x4, or left out with
        // it, would make the reader take the seed count from the wrong bits.
        if (c.pixelSize != 0.0) {
            w.WriteBitDouble(c.pixelSize);
        }
        w.WriteBitLong(0);
    });
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->pixelSize, c.pixelSize);
    EXPECT_EQ(hatch->patternScale, 2.0);
    EXPECT_EQ(hatch->storedPatternLineCount, 2);
    ASSERT_EQ(hatch->GetPatternLineCount(), 2);
    const dwg::CDwgHatchPatternLine* second = hatch->GetPatternLine(1);
    EXPECT_EQ(second->angle, 0.5);
    EXPECT_EQ(second->offsetY, std::vector<double>{4.0});
    EXPECT_EQ(second->dashes, (std::vector<double>{-1.5, -0.5}));
    EXPECT_EQ(hatch->GetPatternLine(2), nullptr);
    EXPECT_TRUE(
        static_cast<const CDwgHatchPolylineEdge*>(hatch->GetPath(0)->GetAt(0))->bulges.empty());
    EXPECT_TRUE(
        static_cast<const CDwgHatchSplineEdge*>(hatch->GetPath(1)->GetAt(3))->weights.empty());
    EXPECT_TRUE(hatch->seedX.empty());
}

// The first path never has flag 0x4, so the second case, with flags 5, shows that one path is
// enough. The names become part of the test names and must be unique, with letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, HatchDwgPattern,
                         ::testing::Values(PatternCase{"NoPixelSize", 1, 0.0},
                                           PatternCase{"PixelSizeFlagOnOnePath", 1 | 4, 0.75}),
                         [](const auto& info) { return info.param.name; });

struct FailureCase {
    const char* name;
    dwg_test::FieldWriter fields;
    // Number of complete paths the hatch must still hold after the failed decode.
    int pathsKept;
};

class HatchDwgFailure : public ::testing::TestWithParam<FailureCase> {};

// A failing path is dropped, the paths before it stay; counts beyond the record fail before
// anything is allocated for them.
TEST_P(HatchDwgFailure, FailsAndKeepsTheWholePathsReadBefore) {
    const FailureCase& c = GetParam();
    auto data = dwg_test::EntityData(dwg::DwgTypeHatch, 0x2A, DwgVersion::R2000, c.fields);
    // Decodes into a local hatch because the partly filled object has to be inspected after the
    // -1.
    CDwgHatch hatch;
    EXPECT_EQ(dwg_test::Decode(hatch, data, DwgVersion::R2000), -1);
    EXPECT_EQ(hatch.GetPathCount(), c.pathsKept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HatchDwgFailure,
    ::testing::Values(FailureCase{"EdgeKindOutsideOneToFour",
                                  [](CDwgBitWriter& w) {
                                      WriteHead(w, 1, 2);
                                      WritePolylinePath(w, 0, 0, 0);
                                      // The second path promises one edge, but its kind is 5. It
                                      // is dropped, and the polyline path before it remains.
                                      w.WriteBitLong(1);
                                      w.WriteBitLong(1);
                                      w.WriteRawChar(5);
                                  },
                                  1},
                      FailureCase{"HugePathCount",
                                  [](CDwgBitWriter& w) { WriteHead(w, 1, 50'000'000); }, 0},
                      FailureCase{"HugePointCount",
                                  [](CDwgBitWriter& w) {
                                      WriteHead(w, 1, 1);
                                      // Flag 2 makes this a polyline path. Forty million points of
                                      // two raw doubles would need 640 MB, far more than the
                                      // record holds.
                                      w.WriteBitLong(2);
                                      w.WriteBit(0);
                                      w.WriteBit(0);
                                      w.WriteBitLong(40'000'000);
                                  },
                                  0},
                      FailureCase{"HugeSeedCount",
                                  [](CDwgBitWriter& w) {
                                      // No paths and a solid fill put the seed count right after
                                      // the two style fields, so it is the only thing that can
                                      // fail.
                                      WriteHead(w, 1, 0);
                                      w.WriteBitShort(0);
                                      w.WriteBitShort(1);
                                      w.WriteBitLong(30'000'000);
                                  },
                                  0}),
    [](const auto& info) { return info.param.name; });

// Pass end to examine the parse result, as the failure test does. The tests don't delete the
// returned pointer and use it only while the database exists.
CDwgHatch* ParseHatch(dwg::CDwgDatabase& database, const DxfGroups& groups,
                      dwg_test::DxfParseEnd* end = nullptr) {
    return dwg_test::ParseEntity<CDwgHatch>(database, "HATCH", groups, 2, end);
}

TEST(HatchDxf, PathsEdgesPatternLinesSeedsAndBoundaries) {
    dwg::CDwgDatabase database;
    // Several codes recur with other meanings, so the order matters. 93 is the point count in the
    // polyline path and the edge count in the edge path; 10 is in turn the elevation point, a
    // polyline point, a line start, a control point and a seed.
    const DxfGroups groups = {
        {5, "2B"},   {330, "1F"},   {100, "AcDbHatch"}, {10, "0.0"}, {20, "0.0"}, {30, "1.5"},
        {210, "0"},  {220, "0"},    {230, "1"},         {2, "NET"},  {70, "0"},   {71, "1"},
        {91, "2"},   {92, "7"},     {72, "1"},          {73, "1"},   {93, "2"},   {10, "1"},
        {20, "2"},   {42, "0.5"},   {10, "3"},          {20, "4"},   {97, "1"},   {330, "A0"},
        {92, "1"},   {93, "2"},     {72, "1"},          {10, "0"},   {20, "0"},   {11, "5"},
        {21, "0"},   {72, "4"},     {94, "3"},          {73, "1"},   {74, "0"},   {95, "4"},
        {96, "2"},   {40, "0"},     {40, "0"},          {40, "1"},   {40, "1"},   {10, "0"},
        {20, "0"},   {10, "5"},     {20, "5"},          {42, "2"},   {42, "3"},   {97, "0"},
        {75, "1"},   {76, "1"},     {52, "90"},         {41, "2"},   {77, "0"},   {78, "1"},
        {53, "45"},  {43, "0"},     {44, "0"},          {45, "1"},   {46, "1"},   {79, "2"},
        {49, "0.5"}, {49, "-0.25"}, {47, "0.1"},        {98, "1"},   {10, "9"},   {20, "8"},
    };
    CDwgHatch* hatch = ParseHatch(database, groups);
    EXPECT_EQ(hatch->elevation, 1.5);
    EXPECT_EQ(hatch->patternName, "NET");
    EXPECT_EQ(hatch->storedPathCount, 2);
    ASSERT_EQ(hatch->GetPathCount(), 2);

    const dwg::CDwgHatchPath* polylinePath = hatch->GetPath(0);
    // 7 is 1 + 2 + 4; the 2 makes it a polyline path.
    EXPECT_EQ(polylinePath->flags, 7);
    ASSERT_EQ(polylinePath->GetCount(), 1);
    const auto* polyline = static_cast<const CDwgHatchPolylineEdge*>(polylinePath->GetAt(0));
    EXPECT_EQ(polyline->hasBulge, 1) << "72 in a polyline path";
    EXPECT_EQ(polyline->closed, 1);
    EXPECT_EQ(polyline->pointCount, 2);
    EXPECT_EQ(polyline->xValues, (std::vector<double>{1.0, 3.0}));
    // Only the first point is followed by a 42; the second keeps the bulge 0, so the list stays as
    // long as the points.
    EXPECT_EQ(polyline->bulges, (std::vector<double>{0.5, 0.0}));
    EXPECT_EQ(polylinePath->boundaryObjectCount, 1);
    ASSERT_EQ(hatch->boundaryHandles.GetCount(), 1) << "330 before the first 92 is the owner";
    EXPECT_EQ(hatch->boundaryHandles.GetAt(0)->ToUInt64(), 0xA0u);
    EXPECT_EQ(hatch->boundaryHandles.GetAt(0)->GetCode(), dwg::HandleCodeSoftPointer);

    const dwg::CDwgHatchPath* edgePath = hatch->GetPath(1);
    EXPECT_EQ(edgePath->edgeCount, 2);
    ASSERT_EQ(edgePath->GetCount(), 2);
    EXPECT_EQ(static_cast<const CDwgHatchLineEdge*>(edgePath->GetAt(0))->endX, 5.0);
    const auto* spline = static_cast<const CDwgHatchSplineEdge*>(edgePath->GetAt(1));
    EXPECT_EQ(spline->rational, 1);
    EXPECT_EQ(spline->knotCount, 4);
    EXPECT_EQ(spline->knots.size(), 4u);
    EXPECT_EQ(spline->controlX, (std::vector<double>{0.0, 5.0}));
    EXPECT_EQ(spline->weights, (std::vector<double>{1.0, 3.0}))
        << "weights after all control points change only the last one";

    // DXF gives angles in degrees and the object keeps radians, so 90 becomes pi / 2.
    EXPECT_EQ(hatch->patternAngle, 90 * Degree);
    EXPECT_EQ(hatch->patternScale, 2.0);
    ASSERT_EQ(hatch->GetPatternLineCount(), 1);
    EXPECT_EQ(hatch->GetPatternLine(0)->angle, 45 * Degree);
    EXPECT_EQ(hatch->GetPatternLine(0)->dashCount, 2);
    EXPECT_EQ(hatch->GetPatternLine(0)->dashes, (std::vector<double>{0.5, -0.25}));
    EXPECT_EQ(hatch->pixelSize, 0.1);
    EXPECT_EQ(hatch->seedX, std::vector<double>{9.0}) << "10 after 98 is a seed";
    EXPECT_EQ(hatch->seedY, std::vector<double>{8.0});
    EXPECT_EQ(spline->controlY, (std::vector<double>{0.0, 5.0}));
}

// Groups that need a current path, edge or pattern line fail without one; so does an edge kind
// outside 1 to 4.
TEST(HatchDxf, GroupsWithoutTheirPathEdgeOrLineFail) {
    // The last group of each list is the one that must fail. Where 92 comes first its value 1
    // lacks the polyline bit, so 72 is read as an edge kind, and 40 and 50 find a path but no
    // edge.
    const std::vector<DxfGroups> cases = {
        {{93, "1"}},
        {{97, "1"}},
        {{72, "1"}},
        {{92, "1"}, {72, "5"}},
        {{92, "1"}, {40, "1"}},
        {{92, "1"}, {50, "1"}},
        {{43, "1"}},
        {{79, "1"}},
    };
    for (const DxfGroups& groups : cases) {
        // A new database for each list keeps a path or edge of one case from serving the next.
        dwg::CDwgDatabase database;
        dwg_test::DxfParseEnd end;
        ParseHatch(database, groups, &end);
        EXPECT_EQ(end.result, -1) << groups.back().first;
    }
}

TEST(HatchList, PathLookUpsStayInsideTheCount) {
    CDwgHatch hatch;
    EXPECT_EQ(hatch.GetPathCount(), 0);
    EXPECT_EQ(hatch.GetPath(0), nullptr);
    // After one path is added index 0 is valid, while -1 and 1, the nearest indexes outside, still
    // give null.
    hatch.AddPath(std::make_unique<dwg::CDwgHatchPath>());
    EXPECT_EQ(hatch.GetPathCount(), 1);
    EXPECT_NE(hatch.GetPath(0), nullptr);
    EXPECT_EQ(hatch.GetPath(-1), nullptr);
    EXPECT_EQ(hatch.GetPath(1), nullptr);
    EXPECT_EQ(hatch.GetPatternLine(-1), nullptr);
}

} // namespace
