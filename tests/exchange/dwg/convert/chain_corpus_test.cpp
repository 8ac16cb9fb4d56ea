// Splines, polylines, meshes, solids and 3D faces judged from outside: the elements of an R2000
// DXF that ezdxf writes lie on the geometry ezdxf computes for the same entities (its
// bulge-to-arc, its spline evaluation, its mesh faces), and the corpus drawings of these kinds
// convert without a missing element, with the vertices and arcs of the entities LibreDWG reads
// (dwg_peer.mjs).

#include "engine/model/element_record.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/polylines.h"
#include "exchange/dwg/objects/splines.h"
#include "tests/exchange/dwg/convert/conversion_test_support.h"
#include "tests/exchange/dwg/convert/peer_entities.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using model::ElementRecord;
using model::ElementType;

// An absolute distance in drawing units, applied to x and y separately.
constexpr double Tolerance = 1e-6;
// Arc records hold their start and sweep in degrees, while std::cos and std::sin take radians.
constexpr double Radian = std::numbers::pi / 180.0;
// Goes both to the Python script and to arcDivisions. Splines are compared sample by sample, so
// the two sides must divide a span into the same number of parts.
constexpr int SamplesPerSpan = 35;

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

void ExpectNearPoint(const Point2& actual, double x, double y, const char* what) {
    EXPECT_NEAR(actual.x, x, Tolerance) << what;
    EXPECT_NEAR(actual.y, y, Tolerance) << what;
}

// The fraction runs from 0 at the start of the arc to 1 at its end, and a negative sweep travels
// clockwise: start 0 and sweep 90 give the point at 45 degrees for 0.5. Only ra is used, so the
// result holds for circular arcs, not for ellipses.
Point2 ArcPoint(const ElementRecord& r, double fraction) {
    const double angle = (r.arc.start + fraction * r.arc.sweep) * Radian;
    return {r.arc.cx + r.arc.ra * std::cos(angle), r.arc.cy + r.arc.ra * std::sin(angle)};
}

// Where the element starts and ends in its direction of travel.
Point2 StartOf(const ElementRecord& r) {
    return r.type == ElementType::Arc ? ArcPoint(r, 0.0) : Point2{r.line.x1, r.line.y1};
}

// An element of a type other than Arc is read through its line fields.
Point2 EndOf(const ElementRecord& r) {
    return r.type == ElementType::Arc ? ArcPoint(r, 1.0) : Point2{r.line.x2, r.line.y2};
}

// The handle is hexadecimal text without a prefix. Callers check the result for null before using
// it.
dwg::CDwgObject* ObjectOf(dwg::CDwgDatabase& database, const std::string& handle) {
    return database.FindByHandle(dwg::CDwgDatabase::MakeHandle(std::stoull(handle, nullptr, 16)));
}

// The expectations of make_chain_fixtures.py, by handle in file order.
struct Expected {
    // LINE, ARC, EDGE or POINT. A LINE or EDGE has two ends, x and y each; an ARC has centre,
    // radius, start, middle and end, nine numbers in all; a POINT is one sample along a curve.
    std::string kind;
    std::vector<double> values;
};

// Each line is a kind, a handle and then numbers up to the end of the line. Items of one handle
// keep their file order, which the comparisons rely on. A file that cannot be opened gives an
// empty map, which the caller's count of handles catches.
std::map<std::string, std::vector<Expected>> ReadExpected(const fs::path& path) {
    std::map<std::string, std::vector<Expected>> byHandle;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Expected e;
        std::string handle;
        fields >> e.kind >> handle;
        for (double v = 0; fields >> v;) {
            e.values.push_back(v);
        }
        byHandle[handle].push_back(e);
    }
    return byHandle;
}

// Puts the end with the smaller x first, or the smaller y where x is equal, so the direction of
// drawing drops out: an edge from (3, 0) to (1, 2) and its reverse both become 1, 2, 3, 0.
std::array<double, 4> SortedEdge(double x1, double y1, double x2, double y2) {
    return std::make_pair(x1, y1) < std::make_pair(x2, y2) ? std::array{x1, y1, x2, y2}
                                                           : std::array{x2, y2, x1, y1};
}

// Compares a mesh as a set of edges, since the order in which the faces are walked does not
// matter. The expected edges are not sorted here, so they must already come in ascending order,
// with the smaller end first and without repeats.
void ExpectMeshEdges(const std::vector<ElementRecord>& elements,
                     const std::vector<Expected>& expected) {
    std::vector<std::array<double, 4>> ours;
    for (const ElementRecord& r : elements) {
        ours.push_back(SortedEdge(r.line.x1, r.line.y1, r.line.x2, r.line.y2));
    }
    std::sort(ours.begin(), ours.end());
    // Neighbouring faces share edges, so one edge can come more than once. Sorting has put equal
    // edges side by side, which std::unique needs to drop the repeats.
    ours.erase(std::unique(ours.begin(), ours.end()), ours.end());
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        const auto& v = expected[i].values;
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(ours[i][k], v[k], Tolerance) << "edge " << i;
        }
    }
}

void ExpectSegment(const ElementRecord& r, const Expected& e) {
    const auto& v = e.values;
    if (e.kind == "LINE") {
        ASSERT_EQ(r.type, ElementType::Line);
        ExpectNearPoint({r.line.x1, r.line.y1}, v[0], v[1], "start");
        ExpectNearPoint({r.line.x2, r.line.y2}, v[2], v[3], "end");
        return;
    }
    ASSERT_EQ(e.kind, "ARC");
    ASSERT_EQ(r.type, ElementType::Arc);
    ExpectNearPoint({r.arc.cx, r.arc.cy}, v[0], v[1], "centre");
    EXPECT_NEAR(r.arc.ra, v[2], Tolerance);
    // Equal radii make the element a circle, which ArcPoint takes for granted in the three checks
    // below.
    EXPECT_NEAR(r.arc.rb, v[2], Tolerance);
    ExpectNearPoint(ArcPoint(r, 0.0), v[3], v[4], "arc start");
    // The middle settles which way round the arc goes. From (1, 0) to (-1, 0) about the origin,
    // sweeps of 180 and -180 share both ends, but their middles are (0, 1) and (0, -1).
    ExpectNearPoint(ArcPoint(r, 0.5), v[5], v[6], "arc middle");
    ExpectNearPoint(ArcPoint(r, 1.0), v[7], v[8], "arc end");
}

// The first item's kind chooses the comparison for the whole entity: an edge set, a chain of
// samples, or one segment for each expected item. ReadExpected makes an entry only when it adds an
// item, so the list is never empty here.
void ExpectAgreesWithEzdxf(const std::vector<ElementRecord>& elements,
                           const std::vector<Expected>& expected) {
    const std::string& kind = expected.front().kind;
    if (kind == "EDGE") {
        ExpectMeshEdges(elements, expected);
        return;
    }
    if (kind == "POINT") {
        // Samples are the joints between elements, so 36 samples make 35 elements. Element i must
        // run from sample i to sample i + 1, which also proves that neighbours meet.
        ASSERT_EQ(elements.size() + 1, expected.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            const auto& a = expected[i].values;
            const auto& b = expected[i + 1].values;
            ExpectNearPoint(StartOf(elements[i]), a[0], a[1], "sample");
            ExpectNearPoint(EndOf(elements[i]), b[0], b[1], "sample");
        }
        return;
    }
    ASSERT_EQ(elements.size(), expected.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        ExpectSegment(elements[i], expected[i]);
    }
}

TEST(ChainConversionsAgainstEzdxf, ElementsLieOnTheGeometryEzdxfComputes) {
    const fs::path folder = fs::path(test_support::BinaryFolder()) / "chain_fixtures";
    fs::create_directories(folder);
    const fs::path dxf = folder / "chains.dxf";
    const fs::path text = folder / "chains.txt";
    const std::string command = "/usr/bin/python3 '" + test_support::SourceFolder() +
                                "/tests/data/exchange/dwg/make_chain_fixtures.py' '" +
                                dxf.string() + "' '" + text.string() + "' " +
                                std::to_string(SamplesPerSpan);
    // The script writes the drawing and its expected geometry in the same run. If python3 or a
    // module it needs is missing, the status is not 0 and the test stops here instead of reading
    // old files.
    ASSERT_EQ(std::system(command.c_str()), 0);
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDxf(dxf.string()), 0);
    // Has to be set before the first conversion, so that splines are cut into as many parts as the
    // script used.
    database.arcDivisions = SamplesPerSpan;
    const auto expected = ReadExpected(text);
    // Guards against a missing or shortened text file, with which the loop below would pass after
    // checking little or nothing.
    ASSERT_EQ(expected.size(), 14u);
    size_t total = 0;
    for (const auto& [handle, items] : expected) {
        SCOPED_TRACE("handle " + handle);
        dwg::CDwgObject* object = ObjectOf(database, handle);
        ASSERT_NE(object, nullptr);
        const auto run = dwg_test::ConvertRepeatably(*object);
        ExpectAgreesWithEzdxf(run.elements, items);
        total += run.elements.size();
    }
    // The walk of the whole drawing gives the same elements, as many as counting promised.
    size_t walked = 0;
    ElementRecord record;
    // A negative code ends the walk. Zero and ConversionFinishedEmpty are steps that bring no
    // element, so they move the walk on without being counted.
    for (int code = database.FirstEntityToDrawing(&record); code >= 0;
         code = database.NextEntityToDrawing(&record)) {
        walked += code > 0 && code != dwg::ConversionFinishedEmpty ? 1 : 0;
    }
    EXPECT_EQ(walked, total);
    EXPECT_EQ(static_cast<size_t>(database.CountDrawableEntities()), total);
}

// The peer's polyline vertices: x, y and bulge each.
struct PeerVertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

// The segments of the polyline run from vertex to vertex (and back to the first when closed),
// an arc exactly where the vertex has a bulge.
void ExpectPolylineSegments(dwg::CDwgObject& polyline, const std::vector<PeerVertex>& vertices,
                            bool closed) {
    const auto run = dwg_test::ConvertRepeatably(polyline);
    const size_t n = vertices.size();
    // Four vertices make three segments when open and four when closed. An open polyline without
    // vertices fails here, because n - 1 wraps round to a huge number.
    ASSERT_EQ(run.elements.size(), closed ? n : n - 1);
    for (size_t k = 0; k < run.elements.size(); ++k) {
        SCOPED_TRACE("segment " + std::to_string(k));
        const ElementRecord& r = run.elements[k];
        const PeerVertex& from = vertices[k];
        // The remainder takes the last segment of a closed polyline back to vertex 0; on an open
        // one it changes nothing.
        const PeerVertex& to = vertices[(k + 1) % n];
        EXPECT_EQ(r.type, from.bulge != 0.0 ? ElementType::Arc : ElementType::Line);
        ExpectNearPoint(StartOf(r), from.x, from.y, "start");
        ExpectNearPoint(EndOf(r), to.x, to.y, "end");
        if (r.type == ElementType::Arc) {
            // Halfway along the arc lies the chord's middle moved by the sagitta (bulge times
            // half the chord), to the right of the chord for a positive bulge.
            const double sagitta = from.bulge / 2.0;
            // The vector (dy, -dx) is the chord turned to its right at full length, so half the
            // bulge scales it to the sagitta. From (0, 0) to (2, 0) with bulge 1 the factor is 0.5
            // and the middle is (1, -1), the lowest point of a half circle.
            ExpectNearPoint(ArcPoint(r, 0.5), (from.x + to.x) / 2.0 + sagitta * (to.y - from.y),
                            (from.y + to.y) / 2.0 - sagitta * (to.x - from.x), "middle");
        }
    }
}

void ExpectSolidOutline(dwg::CDwgObject& solid, const std::vector<double>& v) {
    // Corners 1 to 4 from index 2, in outline order 1, 2, 4, 3 and back to 1.
    std::vector<Point2> outline;
    // A solid stores its corners in a zigzag, so the third and fourth change places to walk round
    // the outline without crossing it.
    for (int corner : {0, 1, 3, 2, 0}) {
        const Point2 p{v[2 + 2 * static_cast<size_t>(corner)],
                       v[3 + 2 * static_cast<size_t>(corner)]};
        // Repeated corners make no edge. A triangle stored with equal third and fourth corners
        // leaves four outline points and so three elements.
        if (outline.empty() || p.x != outline.back().x || p.y != outline.back().y) {
            outline.push_back(p);
        }
    }
    // Values 10 to 12 are the extrusion direction. For (0, 0, -1) the DXF arbitrary axis rule
    // turns the entity's x axis round and leaves y alone, so only x changes sign.
    const double sign = v[12] == -1.0 && v[10] == 0.0 && v[11] == 0.0 ? -1.0 : 1.0;
    const auto run = dwg_test::ConvertRepeatably(solid);
    ASSERT_EQ(run.elements.size() + 1, outline.size());
    for (size_t i = 0; i < run.elements.size(); ++i) {
        ExpectNearPoint(StartOf(run.elements[i]), sign * outline[i].x, outline[i].y, "corner");
    }
}

void ExpectFaceEdges(dwg::CDwgObject& face, const std::vector<double>& v) {
    // A face whose third and fourth corners agree in x and y is a triangle and has three edges to
    // draw instead of four.
    const bool triangle = v[6] == v[9] && v[7] == v[10];
    const auto hidden = static_cast<int>(v[12]);
    size_t visible = 0;
    for (int edge = 0; edge < (triangle ? 3 : 4); ++edge) {
        // Bit n of the flags hides edge n. With flags 5, edges 0 and 2 of a quadrilateral are
        // hidden and two elements remain.
        visible += (hidden & (1 << edge)) == 0 ? 1 : 0;
    }
    EXPECT_EQ(dwg_test::ConvertRepeatably(face).elements.size(), visible);
}

// A spline of control points runs from the first to the last (the corpus splines are clamped);
// one of fit points runs through every fit point, the first and last at its ends.
void ExpectSplinePoints(dwg::CDwgSpline& spline, const std::vector<double>& v) {
    const size_t knots = spline.knots.size();
    const auto controls = static_cast<size_t>(spline.controlPoints.GetCount());
    const auto fits = static_cast<size_t>(spline.GetFitPointCount());
    // The peer lists the knots, then the control points, then the fit points, three numbers to a
    // point. Eight knots and four control points make 20 numbers, with the first control point at
    // index 8 and the last at 17. The indexes below rest on this layout.
    ASSERT_EQ(v.size(), knots + 3 * controls + 3 * fits);
    const auto run = dwg_test::ConvertRepeatably(spline);
    ASSERT_GT(run.elements.size(), 1u);
    const size_t first = controls > 0 ? knots : knots + 3 * controls;
    const size_t last = controls > 0 ? knots + 3 * (controls - 1) : v.size() - 3;
    ExpectNearPoint(StartOf(run.elements.front()), v[first], v[first + 1], "first");
    ExpectNearPoint(EndOf(run.elements.back()), v[last], v[last + 1], "last");
    // Starts at the second fit point, because the search looks only at the ends of elements and
    // the first point is where the curve begins. Without fit points the index starts past the end
    // and nothing is checked.
    for (size_t i = knots + 3 * controls + 3; i < v.size(); i += 3) {
        EXPECT_TRUE(std::any_of(run.elements.begin(), run.elements.end(),
                                [&](const auto& r) {
                                    return std::hypot(r.line.x2 - v[i], r.line.y2 - v[i + 1]) <
                                           Tolerance;
                                }))
            << "fit point " << (i - knots - 3 * controls) / 3;
    }
}

// The parameter is the name of a corpus drawing without its extension. Both parameterised tests
// below run on each drawing.
class ChainCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ChainCorpus, ConvertsWithTheVerticesAndArcsLibreDwgReads) {
    const fs::path dwgFile = dwg_test::CorpusDir / (GetParam() + ".dwg");
    const std::vector<dwg_test::PeerEntity> entities =
        dwg_test::PeerEntities(dwg_test::PeerOutput(dwgFile));
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(dwgFile.string()), 0);
    database.arcDivisions = SamplesPerSpan;
    // The vertices of each POLYLINE, by their header.
    std::map<dwg::CDwgObject*, std::vector<PeerVertex>> polylines;
    int checked = 0;
    for (const dwg_test::PeerEntity& entity : entities) {
        SCOPED_TRACE("type " + std::to_string(entity.type) + " handle " + entity.handle);
        dwg::CDwgObject* object = ObjectOf(database, entity.handle);
        ASSERT_NE(object, nullptr);
        const std::vector<double>& v = entity.values;
        switch (entity.type) {
        // A lightweight polyline carries its vertices itself, as triples of x, y and bulge, so it
        // can be checked at once.
        case 77: {
            std::vector<PeerVertex> vertices;
            for (size_t i = 0; i + 2 < v.size(); i += 3) {
                vertices.push_back({v[i], v[i + 1], v[i + 2]});
            }
            // A cast to a reference throws if the object is of another class, so a wrong type
            // fails the test instead of being skipped.
            const auto& lw = dynamic_cast<dwg::CDwgLwPolyline&>(*object);
            ExpectPolylineSegments(*object, vertices, (lw.flags & dwg::LwPolylineClosed) != 0);
            break;
        }
        case 10:
            // The vertices are appended in the order the peer lists them, which must be their
            // order along the polyline. The bulge is the sixth value.
            polylines[object->GetOwnerCache()].push_back({v[0], v[1], v[5]});
            break;
        case 11:
            // A 3D polyline vertex has no bulge, so each of its segments is expected to be a line.
            polylines[object->GetOwnerCache()].push_back({v[0], v[1], 0.0});
            break;
        case 31:
            ExpectSolidOutline(*object, v);
            break;
        case 28:
            ExpectFaceEdges(*object, v);
            break;
        case 36:
            ExpectSplinePoints(dynamic_cast<dwg::CDwgSpline&>(*object), v);
            break;
        default:
            // Leaves the switch and the rest of the loop body, so kinds without a check do not add
            // to checked.
            continue;
        }
        ++checked;
    }
    for (auto& [header, vertices] : polylines) {
        ASSERT_NE(header, nullptr);
        const auto* p2d = dynamic_cast<const dwg::CDwgPolyline2d*>(header);
        const auto* p3d = dynamic_cast<const dwg::CDwgPolyline3d*>(header);
        // Bit 1 marks a closed polyline in both classes, but 2D headers keep it in flags and 3D
        // headers in closedFlags.
        const bool closed = p2d != nullptr ? (p2d->flags & 1) != 0 : (p3d->closedFlags & 1) != 0;
        ExpectPolylineSegments(*header, vertices, closed);
    }
    // Without this a drawing whose entities were all skipped would pass.
    EXPECT_GT(checked, 0);
    // Every entity of these kinds makes elements, meshes and polyface meshes among them (the peer
    // gives no vertices of theirs), as many as counting promised.
    for (int slot = 0; slot < database.GetObjectCount(); ++slot) {
        dwg::CDwgObject* object = database.GetObjectAt(slot);
        const int type = object->typeNumber;
        // The two ranges rest on the numbering of the type constants: every type numbered between
        // their ends has to give elements as well.
        if (type == dwg::DwgTypeSpline || type == dwg::DwgTypeLwPolyline ||
            (type >= dwg::DwgTypePolyline2d && type <= dwg::DwgTypePolyline3d) ||
            (type >= dwg::DwgTypePolylinePface && type <= dwg::DwgTypeTrace)) {
            SCOPED_TRACE("type " + std::to_string(type));
            EXPECT_FALSE(dwg_test::ConvertRepeatably(*object).elements.empty());
        }
    }
}

// The byte images of the elements a whole walk of the drawing gives.
std::vector<std::array<uint8_t, 256>> WalkImages(dwg::CDwgDatabase& database) {
    std::vector<std::array<uint8_t, 256>> images;
    ElementRecord record;
    for (int code = database.FirstEntityToDrawing(&record); code >= 0;
         code = database.NextEntityToDrawing(&record)) {
        if (code > 0 && code != dwg::ConversionFinishedEmpty) {
            // The new array starts as zeros, so bytes that the encoder leaves alone compare equal
            // between walks.
            images.emplace_back();
            EXPECT_TRUE(model::EncodeElementRecord(record, images.back()));
        }
        // Clears the record after each step, so that no field of one element carries over into the
        // image of the next.
        record = ElementRecord{};
    }
    return images;
}

// A count that keeps the chains it built gives the placing walk after it the very elements a
// walk builds afresh, and leaves nothing behind for the walks after that.
TEST_P(ChainCorpus, ChainsKeptFromTheCountGiveThePlacementTheElementsOfAFreshWalk) {
    const fs::path dwgFile = dwg_test::CorpusDir / (GetParam() + ".dwg");
    dwg::CDwgDatabase database;
    ASSERT_EQ(database.LoadDwg(dwgFile.string()), 0);
    database.arcDivisions = SamplesPerSpan;
    // Taken before any count has run, so it can serve as the reference for the walks that follow.
    const auto fresh = WalkImages(database);
    std::vector<int> leftOut;
    // The last argument asks the count to keep the chains it builds. The callback collects the
    // types of the objects left out, for the comparison at the end.
    const int counted = database.CountDrawableEntities(
        [&](const dwg::CDwgObject& object) { leftOut.push_back(object.typeNumber); }, true);
    EXPECT_EQ(counted, database.CountDrawableEntities());
    // The first walk comes after the keeping count and the second after that walk, so a chain
    // still held or used up wrongly would show as a difference in one of them.
    EXPECT_EQ(WalkImages(database), fresh);
    EXPECT_EQ(WalkImages(database), fresh);
    std::vector<int> leftOutAgain;
    database.CountDrawableEntities(
        [&](const dwg::CDwgObject& object) { leftOutAgain.push_back(object.typeNumber); }, false);
    // Keeping chains must not change what is left out: the same types have to be reported in the
    // same order either way.
    EXPECT_EQ(leftOutAgain, leftOut);
}

// A drawing added here needs at least one entity that the switch above checks, or its first test
// fails on the count of checked entities.
INSTANTIATE_TEST_SUITE_P(ChainDrawings, ChainCorpus,
                         ::testing::Values("2000_Spline", "2000_PolyLine2D", "2000_PolyLine3D",
                                           "2000_Polyline", "2000_Donut", "2000_Polygon",
                                           "2000_entities-3d", "2000_TS1", "example_2000",
                                           "example_r14"));

} // namespace
