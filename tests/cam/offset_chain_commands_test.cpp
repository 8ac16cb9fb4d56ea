#include "cam/offset_chain_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/command_frame.h"
#include "engine/input/dialog_inputs.h"
#include "tests/cam/parameter_command_fixture.h"
#include "tests/support/run_python.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;
using test_support::ArcRecord;
using test_support::LineRecord;

constexpr int Yes = 1;
constexpr int NextCandidate = -1;
constexpr int16_t AutomaticChainMode = 5;
constexpr uint16_t DrawingLayer = 2;

struct Vertex {
    double x;
    double y;
};

// The offset curve of a chain of lines by the outside geometry library, mitre joins: an open
// chain as a line string (positive distances to the left), a closed one as the ring of its
// polygon grown (positive) or shrunk (negative).
std::vector<Vertex> ReferenceOffset(const std::vector<Vertex>& chain, double distance,
                                    bool closed) {
    std::ostringstream argument;
    argument.precision(17);
    argument << (closed ? "closed" : "open") << ' ' << distance;
    for (const Vertex& v : chain) {
        argument << ' ' << v.x << ' ' << v.y;
    }
    const std::string script = R"(
import sys
from shapely.geometry import LineString, Polygon, JOIN_STYLE
words = sys.argv[1].split()
kind, distance = words[0], float(words[1])
values = [float(w) for w in words[2:]]
points = list(zip(values[0::2], values[1::2]))
if kind == "open":
    line = LineString(points)
    if hasattr(line, "offset_curve"):
        result = line.offset_curve(distance, join_style=JOIN_STYLE.mitre, mitre_limit=10)
    else:
        result = line.parallel_offset(distance, "left", join_style=JOIN_STYLE.mitre)
    coords = list(result.coords)
else:
    ring = Polygon(points).buffer(distance, join_style=JOIN_STYLE.mitre, mitre_limit=10)
    coords = list(ring.exterior.coords)[:-1]
for x, y in coords:
    print(repr(x), repr(y))
)";
    int status = 0;
    const std::string output = test_support::RunPython(script, argument.str(), status);
    EXPECT_EQ(status, 0) << output;
    std::vector<Vertex> vertices;
    std::istringstream in(output);
    Vertex v{};
    while (in >> v.x >> v.y) {
        vertices.push_back(v);
    }
    return vertices;
}

class OffsetChainTest : public ParameterCommandFixture {
protected:
    void SetUp() override {
        ParameterCommandFixture::SetUp();
        ChainOffsetValues() = {};
        commands::SingleElementOffsetValues() = {};
        BindOffsetCommand(m_tables, {m_frame, m_pick}, [this] { return m_mode; });
    }
    void TearDown() override {
        ChainOffsetValues() = {};
        commands::SingleElementOffsetValues() = {};
        ParameterCommandFixture::TearDown();
    }
    static ElementRecord Drawn(ElementRecord record) {
        record.layer = DrawingLayer;
        return record;
    }
    // The chain's lines on the drawing layer from vertex to vertex.
    void AddLineChain(const std::vector<Vertex>& vertices) {
        for (size_t i = 0; i + 1 < vertices.size(); ++i) {
            Append(Drawn(
                LineRecord(vertices[i].x, vertices[i].y, vertices[i + 1].x, vertices[i + 1].y)));
        }
    }
    // Offsets the chain picked at the point with the answers given; the live elements it made.
    std::vector<ElementRecord> Offset(Vertex at, double interval, double count,
                                      std::deque<int> answers, int result = 0) {
        const size_t before = Live().size();
        Start(commands::OffsetCommandId);
        m_dialogs.bothSidesAnswers.push_back({result, {interval, count}});
        m_dialogs.confirmAnswers = std::move(answers);
        Click(at.x, at.y);
        EXPECT_TRUE(m_dialogs.confirmAnswers.empty());
        const std::vector<ElementRecord> live = Live();
        return {live.begin() + static_cast<std::ptrdiff_t>(before), live.end()};
    }
    static void ExpectVertices(const std::vector<Vertex>& actual,
                               const std::vector<Vertex>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (const Vertex& v : actual) {
            bool found = false;
            for (const Vertex& e : expected) {
                found = found || (std::fabs(v.x - e.x) < 1e-6 && std::fabs(v.y - e.y) < 1e-6);
            }
            EXPECT_TRUE(found) << v.x << "," << v.y;
        }
    }

    int16_t m_mode = AutomaticChainMode;
    input::CommandFrame m_frame{m_windows, m_dialogs, cam::AddDrawnElement};
};

// The vertices of a copy made of consecutive lines: every start, and the last end when open.
std::vector<Vertex> VerticesOf(const std::vector<ElementRecord>& lines, size_t first, size_t count,
                               bool closed) {
    std::vector<Vertex> vertices;
    for (size_t i = first; i < first + count; ++i) {
        EXPECT_EQ(lines[i].type, ElementType::Line);
        vertices.push_back({lines[i].line.x1, lines[i].line.y1});
    }
    if (!closed) {
        vertices.push_back({lines[first + count - 1].line.x2, lines[first + count - 1].line.y2});
    }
    return vertices;
}

TEST_F(OffsetChainTest, OpenLineChainCopiesMatchTheReferenceOffsetCurves) {
    const std::vector<Vertex> chain{{10, 50}, {30, 50}, {40, 65}, {60, 60}};
    AddLineChain(chain);
    // To the left, a count of 2.5 making two copies.
    const std::vector<ElementRecord> left = Offset({20, 50}, 2, 2.5, {Yes, Yes});
    ASSERT_EQ(left.size(), 6u);
    ExpectVertices(VerticesOf(left, 0, 3, false), ReferenceOffset(chain, 2, false));
    ExpectVertices(VerticesOf(left, 3, 3, false), ReferenceOffset(chain, 4, false));
    for (const ElementRecord& copy : left) {
        EXPECT_EQ(copy.layer, DrawingLayer);
        EXPECT_EQ(copy.line.direction, 0);
    }
    // The chain's own elements are still there, unchanged.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const ElementRecord& source = Live()[i];
        EXPECT_EQ(source.line.x1, chain[i].x);
        EXPECT_EQ(source.line.y2, chain[i + 1].y);
    }
    const std::vector<ElementRecord> right = Offset({20, 50}, 3, 1, {Yes, NextCandidate, Yes});
    ASSERT_EQ(right.size(), 3u);
    ExpectVertices(VerticesOf(right, 0, 3, false), ReferenceOffset(chain, -3, false));
}

TEST_F(OffsetChainTest, ClosedLineChainCopiesMatchTheReferenceOffsetRings) {
    const std::vector<Vertex> square{{100, 50}, {130, 50}, {130, 80}, {110, 90}, {100, 50}};
    AddLineChain(square);
    const std::vector<Vertex> ring(square.begin(), square.end() - 1);
    // Counter-clockwise: the left is the inside.
    const std::vector<ElementRecord> inside = Offset({115, 50}, 2, 1, {Yes, Yes});
    ExpectVertices(VerticesOf(inside, 0, inside.size(), true), ReferenceOffset(ring, -2, true));
    const std::vector<ElementRecord> both = Offset({115, 50}, 2, 1, {Yes}, 2);
    ASSERT_EQ(both.size(), 8u);
    ExpectVertices(VerticesOf(both, 0, 4, true), ReferenceOffset(ring, 2, true));
    ExpectVertices(VerticesOf(both, 4, 4, true), ReferenceOffset(ring, -2, true));
    Undo();
    EXPECT_EQ(Live().size(), 8u); // the chain and the inside copy
}

// A chain picked and then left at the values dialog, or at its direction question, leaves the
// log as it was (the pick only closes the open step): the next undo takes back the last line
// drawn, as it would have without the pick.
TEST_F(OffsetChainTest, ACancelledPickLeavesTheLogAsItWas) {
    const std::vector<Vertex> chain{{10, 50}, {30, 50}, {40, 65}};
    AddLineChain(chain);
    const auto log = [this] {
        std::vector<std::pair<uint16_t, double>> seen;
        for (const ElementRecord& r : Records()) {
            seen.emplace_back(model::IsStepMarker(r) ? r.layer : r.state, r.line.x1);
        }
        return seen;
    };
    const auto before = log();
    EXPECT_TRUE(Offset({20, 50}, 2, 1, {Yes}, input::DialogCancel).empty());
    EXPECT_EQ(log(), before);
    EXPECT_TRUE(Offset({20, 50}, 2, 1, {0}).empty());
    EXPECT_EQ(log(), before);

    Undo();
    const std::vector<ElementRecord> live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].line.x2, 30);
}

// The offset copies of a chain are made and drawn under the wait cursor, on one side and on
// both, and the cursor is down again once the step ends; the side question waits without it. A
// pick whose values are cancelled makes no copy and shows it only for the chain search.
TEST_F(OffsetChainTest, TheCopiesAreMadeUnderTheWaitCursor) {
    struct Case {
        const char* name;
        std::deque<int> answers; // the direction question's first
        int result;
        size_t copies;
    };
    const Case cases[] = {
        {"one side", {Yes, Yes}, 0, 2 * 2},
        {"both sides", {Yes}, input::DialogOkBothSides, 2 * 2 * 2},
        {"the values cancelled", {Yes}, input::DialogCancel, 0},
    };
    m_dialogs.views = &m_views;
    double y = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddLineChain({{10, y}, {30, y}, {30, y + 10}});
        const int32_t first = List().recordCount;
        m_views.m_calls.clear();
        m_dialogs.waitDepthsAtQuestions.clear();
        Offset({20, y}, 2, 2, c.answers, c.result);
        EXPECT_EQ(m_dialogs.waitDepthsAtQuestions, std::vector<int>(c.answers.size(), 0));
        const std::vector<int32_t> copies = LiveIndexesFrom(first);
        EXPECT_EQ(copies.size(), c.copies);
        EXPECT_EQ(m_views.LowestWaitDepthAtDraws(copies) > 0, c.copies > 0);
        EXPECT_TRUE(m_views.WaitCursorDown());
        y += 40;
    }
}

TEST_F(OffsetChainTest, TheFirstSideOfAnArcIsTheRightOfItsTravel) {
    struct Case {
        double sweep;
        std::deque<int> answers;
        double radius;
    };
    const Case cases[] = {
        {90, {Yes, Yes}, 12},               // counter-clockwise: outer
        {-90, {Yes, Yes}, 8},               // clockwise: inner
        {90, {Yes, NextCandidate, Yes}, 8}, // the second candidate: the other side
    };
    double x = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(x);
        Append(Drawn(ArcRecord(x, 120, 10, 10, 0, c.sweep)));
        const double t = c.sweep / 2 * 3.14159265358979323846 / 180;
        const std::vector<ElementRecord> copies =
            Offset({x + 10 * std::cos(t), 120 + 10 * std::sin(t)}, 2, 1, c.answers);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].type, ElementType::Arc);
        EXPECT_NEAR(copies[0].arc.ra, c.radius, 1e-9);
        x += 50;
    }
}

TEST_F(OffsetChainTest, AnEllipseStartingTheChainIsOffsetAsChordSegments) {
    // From (120, 150) clockwise over the top to (140, 150), then a line on to (160, 150). The
    // chain follows no elliptic arc, but one can be the element picked.
    Append(Drawn(ArcRecord(130, 150, 10, 5, 180, -180, 0)));
    Append(Drawn(LineRecord(140, 150, 160, 150)));
    const std::vector<ElementRecord> copies = Offset({130, 155}, 1, 1, {Yes, Yes});
    ASSERT_GT(copies.size(), 3u);
    for (const ElementRecord& copy : copies) {
        EXPECT_FALSE(copy.type == ElementType::Arc && copy.arc.ra != copy.arc.rb);
        EXPECT_EQ(copy.layer, DrawingLayer);
    }
    // The first candidate of a clockwise arc is its inside, the right of the travel: the line
    // that follows moves down.
    EXPECT_EQ(copies.back().type, ElementType::Line);
    EXPECT_DOUBLE_EQ(copies.back().line.y2, 149);
    EXPECT_DOUBLE_EQ(copies.back().line.x2, 160);
}

TEST_F(OffsetChainTest, MachiningChainCopiesContinueTheCutOrder) {
    Draw({Cut(10, 100, 30, 100), Cut(30, 100, 30, 120)});
    const size_t pathBefore = Path().size();
    Offset({20, 100}, 2, 2, {Yes, Yes});
    const std::vector<PathEntry> path = Path();
    // Two copies of two lines, each reached by a connecting line.
    EXPECT_EQ(path.size(), pathBefore + 6);
    EXPECT_EQ(path[pathBefore].pen, 7);
    EXPECT_EQ(path[pathBefore + 1], (PathEntry{10, 102, 28, 102, 1}));
}

TEST_F(OffsetChainTest, SingleElementModeRunsTheSingleElementRoutine) {
    m_mode = 4;
    AddLineChain({{10, 50}, {30, 50}, {30, 70}});
    const std::vector<ElementRecord> copies = Offset({20, 50}, 2, 1, {Yes});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].line.x2, 30); // not joined to a chain
    EXPECT_EQ(m_windows.panes.mode, commands::OffsetGroupText);
}

} // namespace
} // namespace cam
