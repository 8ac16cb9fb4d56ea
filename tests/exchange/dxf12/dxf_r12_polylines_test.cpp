#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/geometry_kernel.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

using testing::DxfImportTest;
using testing::DxfText;
using testing::Groups;
using testing::Section;

Groups Vertex(const std::string& x, const std::string& y) {
    return {{10, x}, {20, y}};
}

Groups Concat(std::vector<Groups> parts) {
    Groups all;
    for (const Groups& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class DxfPolylineTest : public DxfImportTest {
protected:
    std::vector<std::string> Read(const Groups& entities, const DxfReadOptions& options = {}) {
        EXPECT_EQ(Import(DxfText({Section("ENTITIES", entities)}), options), DxfReadDone);
        return Imported();
    }
};

const std::string LowerHalf =
    "arc pen=1 layer=0 lt=0 pitch=0 c=(5,0) r=(5,5) start=180 sweep=180 rot=0";
const std::string UpperHalf =
    "arc pen=1 layer=0 lt=0 pitch=0 c=(5,0) r=(5,5) start=0 sweep=180 rot=0";

TEST_F(DxfPolylineTest, ClosedLightPolylineWithBulgesGivesTwoHalfCircles) {
    EXPECT_EQ(Read(Concat({{{0, "LWPOLYLINE"}, {90, "2"}, {70, "1"}},
                           Vertex("0", "0"),
                           {{42, "1"}},
                           Vertex("10", "0"),
                           {{42, "1"}}})),
              (std::vector<std::string>{LowerHalf, UpperHalf, "sep"}));
}

struct ClosingCase {
    std::string flags;
    std::vector<std::string> lines;
};

TEST_F(DxfPolylineTest, ClosesOnBitZeroOfTheFlagsAndKeepsTheClosingBulge) {
    const std::string first = "line pen=1 layer=0 lt=0 pitch=0 (10,0)-(0,0)";
    const std::vector<ClosingCase> cases = {
        {"0", {"line pen=1 layer=0 lt=0 pitch=0 (0,0)-(10,0)", "sep"}},
        {"1", {"line pen=1 layer=0 lt=0 pitch=0 (0,0)-(10,0)", UpperHalf, "sep"}},
        {"129", {"line pen=1 layer=0 lt=0 pitch=0 (0,0)-(10,0)", UpperHalf, "sep"}},
        {"128", {"line pen=1 layer=0 lt=0 pitch=0 (0,0)-(10,0)", "sep"}},
    };
    for (const ClosingCase& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(Read(Concat({{{0, "LWPOLYLINE"}, {90, "2"}, {70, c.flags}},
                               Vertex("0", "0"),
                               {{42, "0"}},
                               Vertex("10", "0"),
                               {{42, "1"}}})),
                  c.lines);
    }
}

TEST_F(DxfPolylineTest, LightPolylineWithZeroBulgesAndExtraVerticesGivesLinesUpToTheCount) {
    EXPECT_EQ(Read(Concat({{{0, "LWPOLYLINE"}, {90, "3"}},
                           Vertex("0", "0"),
                           {{42, "0"}},
                           Vertex("4", "0"),
                           {{42, "0"}},
                           Vertex("4", "3"),
                           {{42, "0"}},
                           Vertex("9", "9")})),
              (std::vector<std::string>{"line pen=1 layer=0 lt=0 pitch=0 (0,0)-(4,0)",
                                        "line pen=1 layer=0 lt=0 pitch=0 (4,0)-(4,3)", "sep"}));
}

TEST_F(DxfPolylineTest, NegativeBulgeTurnsClockwise) {
    EXPECT_EQ(
        Read(Concat(
            {{{0, "LWPOLYLINE"}, {90, "2"}}, Vertex("0", "0"), {{42, "-1"}}, Vertex("10", "0")})),
        (std::vector<std::string>{
            "arc pen=1 layer=0 lt=0 pitch=0 c=(5,0) r=(5,5) start=180 sweep=-180 rot=0", "sep"}));
}

TEST_F(DxfPolylineTest, PolylineChainsItsVerticesAndClosesAtSeqend) {
    EXPECT_EQ(Read(Concat({{{0, "POLYLINE"}, {66, "1"}, {70, "1"}},
                           {{0, "VERTEX"}},
                           Vertex("0", "0"),
                           {{42, "1"}},
                           {{0, "VERTEX"}},
                           Vertex("10", "0"),
                           {{0, "VERTEX"}},
                           Vertex("10", "5"),
                           {{0, "SEQEND"}},
                           {{0, "LINE"}},
                           Vertex("1", "1"),
                           {{11, "2"}, {21, "2"}}})),
              (std::vector<std::string>{LowerHalf, "line pen=1 layer=0 lt=0 pitch=0 (10,0)-(10,5)",
                                        "line pen=1 layer=0 lt=0 pitch=0 (10,5)-(0,0)", "sep",
                                        "line pen=1 layer=0 lt=0 pitch=0 (1,1)-(2,2)", "sep"}));
}

TEST_F(DxfPolylineTest, PolylineHeaderPointStartsTheChainAndLoneVerticesChainToo) {
    EXPECT_EQ(Read(Concat({{{0, "POLYLINE"}},
                           Vertex("1", "1"),
                           {{0, "VERTEX"}},
                           Vertex("2", "1"),
                           {{0, "SEQEND"}},
                           {{0, "VERTEX"}},
                           Vertex("0", "0"),
                           {{0, "VERTEX"}},
                           Vertex("0", "3"),
                           {{0, "SEQEND"}}})),
              (std::vector<std::string>{"line pen=1 layer=0 lt=0 pitch=0 (1,1)-(2,1)", "sep",
                                        "line pen=1 layer=0 lt=0 pitch=0 (0,0)-(0,3)", "sep"}));
}

TEST_F(DxfPolylineTest, VertexFlagsUnderDxfsavemwTurnTheRestOfThePolylineIntoPoints) {
    const Groups polyline = Concat({{{0, "POLYLINE"}, {66, "1"}, {70, "1"}},
                                    {{0, "VERTEX"}},
                                    Vertex("0", "0"),
                                    {{0, "VERTEX"}},
                                    Vertex("10", "0"),
                                    {{0, "VERTEX"}},
                                    Vertex("10", "5"),
                                    {{70, "0"}},
                                    {{0, "VERTEX"}},
                                    Vertex("0", "5"),
                                    {{42, "1"}},
                                    {{0, "SEQEND"}},
                                    {{0, "POLYLINE"}},
                                    {{0, "VERTEX"}},
                                    Vertex("1", "1"),
                                    {{0, "VERTEX"}},
                                    Vertex("2", "1"),
                                    {{0, "SEQEND"}}});
    DxfReadOptions points;
    points.pointVertices = true;
    // Up to the first flags a chain, then points; the closing flag no longer applies, and the
    // next POLYLINE chains again.
    EXPECT_EQ(Read(polyline, points),
              (std::vector<std::string>{"line pen=1 layer=0 lt=0 pitch=0 (0,0)-(10,0)",
                                        "aux pen=1 layer=0 lt=0 pitch=0 (10,5)-(10,5)",
                                        "aux pen=1 layer=0 lt=0 pitch=0 (0,5)-(0,5)", "sep",
                                        "line pen=1 layer=0 lt=0 pitch=0 (1,1)-(2,1)", "sep"}));
    EXPECT_EQ(Read(polyline), (std::vector<std::string>{
                                  "line pen=1 layer=0 lt=0 pitch=0 (0,0)-(10,0)",
                                  "line pen=1 layer=0 lt=0 pitch=0 (10,0)-(10,5)",
                                  "line pen=1 layer=0 lt=0 pitch=0 (10,5)-(0,5)",
                                  "arc pen=1 layer=0 lt=0 pitch=0 c=(0,2.5) r=(2.5,2.5) "
                                  "start=90 sweep=180 rot=0",
                                  "sep", "line pen=1 layer=0 lt=0 pitch=0 (1,1)-(2,1)", "sep"}));
}

TEST_F(DxfPolylineTest, BulgeBetweenCoincidentVerticesGivesAPointLine) {
    EXPECT_EQ(
        Read(Concat(
            {{{0, "LWPOLYLINE"}, {90, "2"}}, Vertex("3", "3"), {{42, "0.5"}}, Vertex("3", "3")})),
        (std::vector<std::string>{"line pen=1 layer=0 lt=0 pitch=0 (3,3)-(3,3)", "sep"}));
}

// Segments as the ezdxf script computes them: "line x1 y1 x2 y2" or "arc cx cy r mx my" with the
// arc's middle point.
std::vector<std::vector<double>> ExpectedSegments(std::vector<std::string>& kinds) {
    std::ifstream in((test_support::TestDataFolder() + "/exchange/dxf12/dxf_polylines.expected"));
    std::vector<std::vector<double>> segments;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        std::vector<double> values(5);
        for (size_t i = 0; i < (kind == "line" ? 4u : 5u); ++i) {
            fields >> values[i];
        }
        kinds.push_back(kind);
        segments.push_back(values);
    }
    return segments;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DxfPolylineEzdxfTest : public DxfImportTest {
protected:
    // The segments of the last import in the form of the expected file.
    void ImportSegments(const std::string& name, std::vector<std::string>& kinds,
                        std::vector<std::vector<double>>& segments) {
        ASSERT_EQ(Import(ReadFile((test_support::TestDataFolder() + "/exchange/dxf12/") + name)),
                  DxfReadDone);
        // Only the records after the last step boundary belong to this import.
        size_t firstKind = kinds.size();
        const model::ElementList& list = List();
        for (int32_t n = 0; n < list.recordCount; ++n) {
            model::ElementRecord r;
            model::ReadElement(list, n, r);
            if (model::IsStepMarker(r)) {
                if (r.layer == static_cast<uint16_t>(model::StepMarkerKind::Boundary)) {
                    kinds.resize(firstKind);
                    segments.resize(firstKind);
                }
                continue;
            }
            if (r.type == model::ElementType::Line) {
                kinds.push_back("line");
                segments.push_back({r.line.x1, r.line.y1, r.line.x2, r.line.y2, 0});
            } else if (r.type == model::ElementType::Arc) {
                double mx = 0;
                double my = 0;
                model::ArcPointAt(r.arc, r.arc.start + r.arc.sweep / 2, mx, my);
                kinds.push_back("arc");
                segments.push_back({r.arc.cx, r.arc.cy, r.arc.ra, mx, my});
                EXPECT_DOUBLE_EQ(r.arc.ra, r.arc.rb);
            }
        }
    }
};

TEST_F(DxfPolylineEzdxfTest, FlaggedVerticesUnderDxfsavemwArePointsWhereEzdxfFindsThem) {
    std::ifstream in(
        (test_support::TestDataFolder() + "/exchange/dxf12/dxf_polyline_vertices.expected"));
    std::vector<std::string> expected;
    std::string word;
    double x = 0;
    double y = 0;
    while (in >> word >> x >> y) {
        expected.push_back(testing::Point(x, y));
    }
    ASSERT_FALSE(expected.empty());
    DxfReadOptions options;
    options.pointVertices = true;
    ASSERT_EQ(
        Import(ReadFile((test_support::TestDataFolder() + "/exchange/dxf12/dxf_polylines_r12.dxf")),
               options),
        DxfReadDone);
    std::vector<std::string> points;
    const model::ElementList& list = List();
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord r;
        model::ReadElement(list, n, r);
        if (model::IsStepMarker(r)) {
            continue;
        }
        ASSERT_EQ(r.type, model::ElementType::Auxiliary);
        EXPECT_EQ(testing::Point(r.line.x1, r.line.y1), testing::Point(r.line.x2, r.line.y2));
        points.push_back(testing::Point(r.line.x1, r.line.y1));
    }
    EXPECT_EQ(points, expected);
}

TEST_F(DxfPolylineEzdxfTest, BulgeArcsMatchTheArcsEzdxfComputes) {
    std::vector<std::string> expectedKinds;
    std::vector<std::vector<double>> expected = ExpectedSegments(expectedKinds);
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> kinds;
    std::vector<std::vector<double>> segments;
    ImportSegments("dxf_polylines_r12.dxf", kinds, segments);
    ImportSegments("dxf_polylines_r2000.dxf", kinds, segments);
    ASSERT_EQ(kinds, expectedKinds);
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_NEAR(segments[i][k], expected[i][k], 1e-6);
        }
    }
}

// Survey drawings lie far from the origin: the arc of each bulge keeps the circle ezdxf computes
// for it to the last digits, and its ends stay on the vertices, so that a chain does not break.
TEST_F(DxfPolylineEzdxfTest, FarAwayBulgeArcsKeepTheirCircleAndEndOnTheVertices) {
    std::ifstream in(test_support::TestDataFolder() + "/exchange/dxf12/dxf_far_bulges.expected");
    auto exact = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        return std::string(text);
    };
    int count = 0;
    for (double x1, y1, x2, y2, bulge, cx, cy, r;
         in >> x1 >> y1 >> x2 >> y2 >> bulge >> cx >> cy >> r;) {
        SCOPED_TRACE(exact(x1) + " " + exact(y1) + " bulge " + exact(bulge));
        ++count;
        const Groups entity = Concat({{{0, "LWPOLYLINE"}, {90, "2"}},
                                      Vertex(exact(x1), exact(y1)),
                                      {{42, exact(bulge)}},
                                      Vertex(exact(x2), exact(y2))});
        ASSERT_EQ(Import(DxfText({Section("ENTITIES", entity)})), DxfReadDone);
        const model::ElementList& list = List();
        model::ElementRecord arc;
        model::ReadElement(list, list.recordCount - 2, arc);
        ASSERT_EQ(arc.type, model::ElementType::Arc);
        EXPECT_NEAR(arc.arc.ra, r, 1e-9 * r);
        EXPECT_NEAR(arc.arc.cx, cx, 1e-9 * r);
        EXPECT_NEAR(arc.arc.cy, cy, 1e-9 * r);
        double xs = 0, ys = 0, xe = 0, ye = 0;
        model::ArcEndPoints(arc, xs, ys, xe, ye);
        EXPECT_NEAR(xs, x1, 1e-6);
        EXPECT_NEAR(ys, y1, 1e-6);
        EXPECT_NEAR(xe, x2, 1e-6);
        EXPECT_NEAR(ye, y2, 1e-6);
    }
    EXPECT_EQ(count, 20);
}

} // namespace
} // namespace exchange
