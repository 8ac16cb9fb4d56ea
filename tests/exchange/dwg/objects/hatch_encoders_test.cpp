// The DWG encoder of HATCH: records for R13, R14 and R2000 decoded again field by field, the
// fields that depend on others (pattern data, pixel size, bulges, weights), the boundary handle
// run, and the hatches it refuses.

#include "exchange/dwg/objects/hatches.h"
#include "tests/exchange/dwg/objects/record_encoding_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using dwg::CDwgHatch;
using dwg::DwgVersion;
using dwg_test::AllVersions;
using dwg_test::RoundTrip;

namespace {

// A triangle as a polyline path, with each count equal to its list, because the encoder refuses
// counts above the lists. The polyline bit is added to the flags given, so callers pass only the
// other bits. boundaryObjects is a promise of handles that the hatch has to hold.
std::unique_ptr<dwg::CDwgHatchPath> PolylinePath(int32_t flags, int16_t hasBulge,
                                                 int32_t boundaryObjects) {
    auto path = std::make_unique<dwg::CDwgHatchPath>();
    path->flags = flags | dwg::HatchPathPolyline;
    path->edgeCount = 1;
    path->boundaryObjectCount = boundaryObjects;
    auto edge = std::make_unique<dwg::CDwgHatchPolylineEdge>();
    edge->hasBulge = hasBulge;
    edge->closed = 1;
    edge->pointCount = 3;
    edge->xValues = {0.0, 10.0, 10.0};
    edge->yValues = {0.0, 0.0, 10.0};
    // The list is filled only when the flag is set. The bulges mix zero and nonzero to give both
    // BD lengths, 2 bits and 66.
    if (hasBulge != 0) {
        edge->bulges = {0.0, 0.5, 0.0};
    }
    path->AddEdge(std::move(edge));
    return path;
}

// One edge of each kind 1 to 4; the spline rational with its weights.
std::unique_ptr<dwg::CDwgHatchPath> EdgePath(int32_t boundaryObjects) {
    auto path = std::make_unique<dwg::CDwgHatchPath>();
    // No polyline bit, so the list may hold only edges of the kinds below. The tests fetch them by
    // position: 0 line, 1 arc, 2 ellipse, 3 spline. A change of order here breaks their casts.
    path->flags = 1;
    path->edgeCount = 4;
    path->boundaryObjectCount = boundaryObjects;
    auto line = std::make_unique<dwg::CDwgHatchLineEdge>();
    line->startX = 1.0;
    line->startY = 2.0;
    line->endX = 3.0;
    line->endY = 4.0;
    path->AddEdge(std::move(line));
    auto arc = std::make_unique<dwg::CDwgHatchArcEdge>();
    arc->centreX = 5.0;
    arc->radius = 2.0;
    arc->startAngle = 0.5;
    arc->endAngle = 2.5;
    arc->counterClockwise = 1;
    path->AddEdge(std::move(arc));
    auto ellipse = std::make_unique<dwg::CDwgHatchEllipseEdge>();
    ellipse->centreY = 1.0;
    ellipse->majorEndX = 4.0;
    ellipse->ratio = 0.5;
    ellipse->endAngle = 3.0;
    path->AddEdge(std::move(ellipse));
    auto spline = std::make_unique<dwg::CDwgHatchSplineEdge>();
    spline->degree = 3;
    spline->rational = 1;
    // 4 control points plus degree 3 plus 1 make the 8 knots.
    spline->knotCount = 8;
    spline->knots = {0, 0, 0, 0, 1, 1, 1, 1};
    spline->controlPointCount = 4;
    spline->controlX = {0.0, 1.0, 2.0, 3.0};
    spline->controlY = {0.0, 2.0, 2.0, 0.0};
    spline->weights = {1.0, 0.5, 0.5, 1.0};
    path->AddEdge(std::move(spline));
    return path;
}

// Base and offset are lists that have to hold one value each. The base x of 1.0 is chosen from the
// short BD forms while the other doubles need full ones, and the bit count in
// SolidHatchLeavesThePatternOut depends on exactly these values.
std::unique_ptr<dwg::CDwgHatchPatternLine> PatternLine() {
    auto line = std::make_unique<dwg::CDwgHatchPatternLine>();
    line->angle = 0.785;
    line->baseX = {1.0};
    line->baseY = {2.0};
    line->offsetX = {-0.5};
    line->offsetY = {0.5};
    line->dashCount = 2;
    line->dashes = {0.25, -0.125};
    return line;
}

// A pattern hatch of an edge path (2 boundary objects) and a bulged polyline path (3), with
// seeds and five boundary handles.
std::unique_ptr<CDwgHatch> PatternHatch() {
    // The common starting point of the tests: every stored count matches its list, so the encoder
    // accepts it, and each test then changes what it is about.
    auto hatch = std::make_unique<CDwgHatch>();
    dwg_test::PlaceEntity(*hatch, 0x60);
    hatch->elevation = 1.5;
    hatch->patternName = "ANSI31";
    hatch->associative = 1;
    hatch->AddPath(EdgePath(2));
    // No bit but the polyline bit is set, so the hatch has no path that calls for a pixel size.
    hatch->AddPath(PolylinePath(0, 1, 3));
    // The stored counts are set by hand, as the encoder checks them against the lists.
    hatch->storedPathCount = 2;
    hatch->hatchStyle = 1;
    hatch->patternType = 1;
    hatch->patternAngle = 0.5;
    hatch->patternScale = 2.0;
    hatch->doubleHatch = 1;
    hatch->AddPatternLine(PatternLine());
    hatch->storedPatternLineCount = 1;
    hatch->seedCount = 2;
    hatch->seedX = {5.0, 6.0};
    hatch->seedY = {5.5, 6.5};
    // Five handles for the 2 + 3 boundary objects of the paths. One fewer and the encoder would
    // refuse the hatch.
    for (uint8_t handle : {0x71, 0x72, 0x73, 0x74, 0x75}) {
        hatch->boundaryHandles.AppendCopy(dwg_test::HandleRef(dwg::HandleCodeSoftPointer, handle));
    }
    return hatch;
}

// Counts are asserted before anything is fetched by index, and the static casts rely on the order
// in which EdgePath adds its edges. Doubles are compared exactly because the format stores them
// without conversion.
TEST(DwgHatchEncoder, PatternHatchComesBackInEveryVersion) {
    auto hatch = PatternHatch();
    for (DwgVersion version : AllVersions) {
        auto decoded = RoundTrip<CDwgHatch>(*hatch, version);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->elevation, 1.5);
        EXPECT_EQ(decoded->patternName, "ANSI31");
        EXPECT_EQ(decoded->associative, 1);
        EXPECT_EQ(decoded->hatchStyle, 1);
        EXPECT_EQ(decoded->patternScale, 2.0);
        EXPECT_EQ(decoded->doubleHatch, 1);
        ASSERT_EQ(decoded->GetPathCount(), 2);
        const dwg::CDwgHatchPath& edges = *decoded->GetPath(0);
        ASSERT_EQ(edges.GetCount(), 4);
        EXPECT_EQ(edges.boundaryObjectCount, 2);
        const auto& line = static_cast<const dwg::CDwgHatchLineEdge&>(*edges.GetAt(0));
        EXPECT_EQ(line.endY, 4.0);
        const auto& arc = static_cast<const dwg::CDwgHatchArcEdge&>(*edges.GetAt(1));
        EXPECT_EQ(arc.radius, 2.0);
        EXPECT_EQ(arc.counterClockwise, 1);
        const auto& ellipse = static_cast<const dwg::CDwgHatchEllipseEdge&>(*edges.GetAt(2));
        EXPECT_EQ(ellipse.ratio, 0.5);
        const auto& spline = static_cast<const dwg::CDwgHatchSplineEdge&>(*edges.GetAt(3));
        EXPECT_EQ(spline.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
        EXPECT_EQ(spline.controlY, (std::vector<double>{0.0, 2.0, 2.0, 0.0}));
        EXPECT_EQ(spline.weights, (std::vector<double>{1.0, 0.5, 0.5, 1.0}));
        const auto& polyline =
            static_cast<const dwg::CDwgHatchPolylineEdge&>(*decoded->GetPath(1)->GetAt(0));
        EXPECT_EQ(polyline.bulges, (std::vector<double>{0.0, 0.5, 0.0}));
        EXPECT_EQ(polyline.closed, 1);
        ASSERT_EQ(decoded->GetPatternLineCount(), 1);
        EXPECT_EQ(decoded->GetPatternLine(0)->offsetX, (std::vector<double>{-0.5}));
        EXPECT_EQ(decoded->GetPatternLine(0)->dashes, (std::vector<double>{0.25, -0.125}));
        EXPECT_EQ(decoded->seedY, (std::vector<double>{5.5, 6.5}));
        // Two paths of 2 and 3 boundary objects: five handles in one run.
        dwg_test::ExpectHandles(decoded->boundaryHandles, hatch->boundaryHandles, "boundary");
    }
}

// A solid hatch writes no pattern data, whatever pattern lines it holds.
TEST(DwgHatchEncoder, SolidHatchLeavesThePatternOut) {
    auto hatch = PatternHatch();
    // Measured while the hatch still has its pattern fill, as the reference for the difference
    // below.
    const int32_t pattern = dwg_test::DataBits(*hatch, DwgVersion::R14);
    hatch->solidFill = 1;
    auto decoded = RoundTrip<CDwgHatch>(*hatch, DwgVersion::R14);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->solidFill, 1);
    // The source still holds its pattern line. The decoded hatch has none, and its scale stays at
    // 0.0 instead of the 2.0 set.
    EXPECT_EQ(decoded->GetPatternLineCount(), 0);
    EXPECT_EQ(decoded->patternScale, 0.0);
    // BD 0.5, BD 2.0, B, BS 1 and the line: five BD (the base x 1.0 in two bits), BS 2 and two
    // dashes.
    const int32_t line = 66 + 2 + 3 * 66 + 10 + 2 * 66;
    // The line comes to 66 + 2 + 198 + 10 + 132 = 408 bits, and with the 143 bits before it the
    // pattern data is 551. The exact match also shows that the solid fill flag costs the same
    // whether set or not.
    EXPECT_EQ(pattern - dwg_test::DataBits(*hatch, DwgVersion::R14), 66 + 66 + 1 + 10 + line);
}

// The pixel size follows only when some path has the bit 4; the polyline bit does not count.
TEST(DwgHatchEncoder, PixelSizeOnlyForADerivedPath) {
    auto hatch = PatternHatch();
    // Set on a hatch without the bit, so the value is in memory but not in the record, and the
    // decoder leaves 0.0.
    hatch->pixelSize = 0.75;
    auto without = RoundTrip<CDwgHatch>(*hatch, DwgVersion::R2000);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->pixelSize, 0.0);
    // The bit is added with |= so that the polyline bit stays. Without that bit the path's edge
    // would be of a kind the encoder refuses.
    hatch->GetPath(1)->flags |= dwg::HatchPathPixelSize;
    auto with = RoundTrip<CDwgHatch>(*hatch, DwgVersion::R2000);
    ASSERT_NE(with, nullptr);
    EXPECT_EQ(with->pixelSize, 0.75);
}

// Without bulges a vertex is two RD; with them every vertex adds a BD, a bulge of 0 ("10")
// included. Without weights a control point is two RD.
TEST(DwgHatchEncoder, BulgesAndWeightsOnlyWhenFlagged) {
    auto hatch = PatternHatch();
    const int32_t bulged = dwg_test::DataBits(*hatch, DwgVersion::R13);
    auto& polyline = static_cast<dwg::CDwgHatchPolylineEdge&>(*hatch->GetPath(1)->GetAt(0));
    // The bulge list keeps its three values; the flag alone decides whether they are written.
    polyline.hasBulge = 0;
    // The bulges 0.0, 0.5 and 0.0 take 2, 66 and 2 bits.
    EXPECT_EQ(bulged - dwg_test::DataBits(*hatch, DwgVersion::R13), 2 + 66 + 2);
    auto flat = RoundTrip<CDwgHatch>(*hatch, DwgVersion::R13);
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(
        static_cast<dwg::CDwgHatchPolylineEdge&>(*flat->GetPath(1)->GetAt(0)).bulges.empty());
    // Measured anew after the bulges are gone, so that the next difference is that of the weights
    // alone.
    const int32_t weighted = dwg_test::DataBits(*hatch, DwgVersion::R13);
    // As with the bulges, the weights stay in the list and only the flag goes.
    static_cast<dwg::CDwgHatchSplineEdge&>(*hatch->GetPath(0)->GetAt(3)).rational = 0;
    // Weights 1.0, 0.5, 0.5, 1.0: BD "01", two full BD, "01".
    EXPECT_EQ(weighted - dwg_test::DataBits(*hatch, DwgVersion::R13), 2 + 66 + 66 + 2);
    auto plain = RoundTrip<CDwgHatch>(*hatch, DwgVersion::R13);
    ASSERT_NE(plain, nullptr);
    const auto& spline = static_cast<dwg::CDwgHatchSplineEdge&>(*plain->GetPath(0)->GetAt(3));
    EXPECT_TRUE(spline.weights.empty());
    // The control points come back whole, so the decoder did not look for weights between or after
    // them.
    EXPECT_EQ(spline.controlX, (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
}

// Seeds and edge coordinates are raw doubles: zeros cost as much as any value.
TEST(DwgHatchEncoder, SeedsAreRawDoubles) {
    auto hatch = PatternHatch();
    const int32_t seeded = dwg_test::DataBits(*hatch, DwgVersion::R2000);
    hatch->seedX = {0.0, 0.0};
    hatch->seedY = {0.0, 0.0};
    // As BD, each of the four coordinates would have shrunk from 66 bits to 2. An unchanged size
    // means 64 bits for each, whatever its value.
    EXPECT_EQ(dwg_test::DataBits(*hatch, DwgVersion::R2000), seeded);
    hatch->seedCount = 0;
    // Two seeds of two raw doubles are 2 * 128 bits. The count falls from ten bits ("01" and a
    // byte for 2) to the two bits of a zero, 264 bits in all. The lists still hold two seeds, so a
    // stored count below its list is accepted and decides what is written.
    EXPECT_EQ(seeded - dwg_test::DataBits(*hatch, DwgVersion::R2000), 2 * 128 + 10 - 2);
}

// Each case spoils one thing in an otherwise valid hatch. Counts that have to change with an added
// path or edge are raised along with it, so that the refusal has a single cause.
TEST(DwgHatchEncoder, RefusesHatchesItCannotCarry) {
    const std::vector<std::pair<const char*, std::function<void(CDwgHatch&)>>> cases = {
        {"path count above the paths", [](CDwgHatch& h) { h.storedPathCount = 3; }},
        {"edge count above the edges", [](CDwgHatch& h) { h.GetPath(0)->edgeCount = 5; }},
        {"polyline edge in an edge path",
         [](CDwgHatch& h) {
             h.GetPath(0)->AddEdge(std::make_unique<dwg::CDwgHatchPolylineEdge>());
             // Raised to match the fifth edge; otherwise it would simply be left out of the count.
             h.GetPath(0)->edgeCount = 5;
         }},
        {"line edge in a polyline path",
         [](CDwgHatch& h) {
             auto path = std::make_unique<dwg::CDwgHatchPath>();
             path->flags = dwg::HatchPathPolyline;
             path->edgeCount = 1;
             path->AddEdge(std::make_unique<dwg::CDwgHatchLineEdge>());
             h.AddPath(std::move(path));
             // Counts the added path in, so that the encoder reaches it. The same holds for the
             // path without an edge below.
             h.storedPathCount = 3;
         }},
        {"polyline path without its edge",
         [](CDwgHatch& h) {
             auto path = std::make_unique<dwg::CDwgHatchPath>();
             // The path is marked as a polyline but has no edge to take the vertices from.
             path->flags = dwg::HatchPathPolyline;
             h.AddPath(std::move(path));
             h.storedPathCount = 3;
         }},
        {"pattern line count above the lines", [](CDwgHatch& h) { h.storedPatternLineCount = 2; }},
        {"dash count above the dashes", [](CDwgHatch& h) { h.GetPatternLine(0)->dashCount = 3; }},
        {"pattern line without a base point",
         [](CDwgHatch& h) { h.GetPatternLine(0)->baseX.clear(); }},
        {"seed count above the seeds", [](CDwgHatch& h) { h.seedCount = 3; }},
        {"vertex count above the vertices",
         [](CDwgHatch& h) {
             // The points and pointCount stay at three while two bulges are left, and the bulge
             // flag is still set.
             static_cast<dwg::CDwgHatchPolylineEdge&>(*h.GetPath(1)->GetAt(0)).bulges.pop_back();
         }},
        {"knot count above the knots",
         [](CDwgHatch& h) {
             // One more than the eight knots in the list.
             static_cast<dwg::CDwgHatchSplineEdge&>(*h.GetPath(0)->GetAt(3)).knotCount = 9;
         }},
        {"weights short of the control points",
         [](CDwgHatch& h) {
             // The spline is rational with four control points, so three weights leave the last
             // point without one.
             static_cast<dwg::CDwgHatchSplineEdge&>(*h.GetPath(0)->GetAt(3)).weights.pop_back();
         }},
        {"boundary objects above the handles",
         [](CDwgHatch& h) { h.GetPath(1)->boundaryObjectCount = 4; }},
    };
    // A new hatch for each case keeps one change from hiding the next, and the text of the case
    // names it when the expectation fails. The last case asks for 2 + 4 = 6 handles where five are
    // held.
    for (const auto& [why, breakIt] : cases) {
        auto hatch = PatternHatch();
        breakIt(*hatch);
        dwg_test::ExpectRefused(*hatch, DwgVersion::R2000, why);
    }
}

} // namespace
