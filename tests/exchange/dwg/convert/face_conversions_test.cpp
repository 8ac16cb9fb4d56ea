// SOLID, TRACE and 3DFACE into the line elements of their outlines.

#include "exchange/dwg/objects/simple_entities.h"
#include "tests/exchange/dwg/convert/conversion_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using dwg_test::ConversionDatabase;
using dwg_test::ConvertRepeatably;
using dwg_test::LineEnds;
using dwg_test::LinesOf;

using Corners = std::array<dwg::DwgPoint3, 4>;

// The handle is the same on each call, so the tests below build a new fixture for every face. The
// corners are copied in the order given; putting them into outline order is left to the
// conversion.
template <typename T> T& AddFace(ConversionDatabase& fixture, const Corners& corners) {
    auto& face = fixture.AddEntity<T>(0x40);
    std::copy(corners.begin(), corners.end(), face.corners);
    return face;
}

TEST(FaceConversions, SolidOutlinesRunThroughTheCornersInOutlineOrder) {
    // A solid stores its corners crosswise, so the outline visits them as first, second, fourth,
    // third: the square goes (0, 0), (10, 0), (10, 10), (0, 10) and back. An edge between equal
    // corners makes no line, which leaves three lines for a triangle and two for the flat shape.
    // Code 2 comes with the first line, 3 with those between and 4 with the closing one; a point
    // gives a single 0 and no line.
    const struct {
        const char* name;
        Corners corners;
        std::vector<int> codes;
        std::vector<LineEnds> lines;
    } cases[] = {
        {"square",
         {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}},
         {2, 3, 3, 4},
         {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}}},
        {"triangle",
         {{{0, 0}, {10, 0}, {5, 10}, {5, 10}}},
         {2, 3, 4},
         {{0, 0, 10, 0}, {10, 0, 5, 10}, {5, 10, 0, 0}}},
        {"first corners coincide",
         {{{0, 0}, {0, 0}, {0, 10}, {10, 10}}},
         {2, 3, 4},
         {{0, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}}},
        {"a line", {{{0, 0}, {4, 0}, {0, 0}, {0, 0}}}, {2, 4}, {{0, 0, 4, 0}, {4, 0, 0, 0}}},
        {"a point", {{{3, 3}, {3, 3}, {3, 3}, {3, 3}}}, {0}, {}},
    };
    for (const auto& c : cases) {
        ConversionDatabase fixture;
        auto& solid = AddFace<dwg::CDwgSolid>(fixture, c.corners);
        const auto run = ConvertRepeatably(solid);
        EXPECT_EQ(run.codes, c.codes) << c.name;
        EXPECT_EQ(LinesOf(run), c.lines) << c.name;
    }
}

TEST(FaceConversions, MirroredSolidAndTraceAreMirroredInX) {
    // No corner has x 0, since a changed sign would not show there. The outline order stays as it
    // was: (1, 0) to (10, 0) is still the first line, now (-1, 0) to (-10, 0).
    const Corners corners = {{{1, 0}, {10, 0}, {1, 10}, {10, 10}}};
    const std::vector<LineEnds> mirrored = {
        {-1, 0, -10, 0}, {-10, 0, -10, 10}, {-10, 10, -1, 10}, {-1, 10, -1, 0}};
    ConversionDatabase fixture;
    auto& solid = AddFace<dwg::CDwgSolid>(fixture, corners);
    solid.extrusion = {0, 0, -1};
    EXPECT_EQ(LinesOf(ConvertRepeatably(solid)), mirrored);
    ConversionDatabase traceFixture;
    auto& trace = AddFace<dwg::CDwgTrace>(traceFixture, corners);
    trace.extrusion = {0, 0, -1};
    EXPECT_EQ(LinesOf(ConvertRepeatably(trace)), mirrored);
}

TEST(FaceConversions, ThreeDFacesDrawTheirVisibleEdges) {
    // These corners are already in outline order, unlike those of a solid, so the third and fourth
    // are not exchanged.
    const Corners quad = {{{0, 0}, {4, 0}, {4, 3}, {0, 3}}};
    const Corners triangle = {{{0, 0}, {4, 0}, {4, 3}, {4, 3}}};
    const struct {
        const char* name;
        Corners corners;
        // One bit for each edge, the lowest for the edge from the first corner: 1 | 8 hides the
        // first and the closing edge and leaves the two between. In the triangle, 2 hides (4, 0)
        // to (4, 3). With hidden edges the codes differ: a step with 0 or 5 adds no line, so 0, 2,
        // 2, 5 gives two lines.
        int16_t hidden;
        std::vector<int> codes;
        std::vector<LineEnds> lines;
    } cases[] = {
        {"quadrilateral",
         quad,
         0,
         {2, 3, 3, 4},
         {{0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 0, 3}, {0, 3, 0, 0}}},
        {"triangle", triangle, 0, {2, 3, 4}, {{0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 0, 0}}},
        {"all hidden", quad, 15, {0, 0, 0, 5}, {}},
        {"first and last hidden", quad, 1 | 8, {0, 2, 2, 5}, {{4, 0, 4, 3}, {4, 3, 0, 3}}},
        {"triangle, second hidden", triangle, 2, {2, 0, 1}, {{0, 0, 4, 0}, {4, 3, 0, 0}}},
    };
    for (const auto& c : cases) {
        ConversionDatabase fixture;
        auto& face = AddFace<dwg::CDwg3dFace>(fixture, c.corners);
        face.invisibleEdges = c.hidden;
        const auto run = ConvertRepeatably(face);
        EXPECT_EQ(run.codes, c.codes) << c.name;
        EXPECT_EQ(LinesOf(run), c.lines) << c.name;
        for (const auto& r : run.elements) {
            EXPECT_EQ(r.type, model::ElementType::Line);
            EXPECT_EQ(r.pen, 3);
        }
    }
}

} // namespace
