/*
 * Exercises the offsetting of whole tool paths, from moving and lengthening single elements up to
 * chains that must be joined again after the move. A chain is filled with tagged records, offset
 * in place, and read back by index; elements that vanish stay in the list with a dropped state, so
 * the original numbering holds unless a corner arc is inserted. Hand-worked shapes cover the
 * separate outcomes, random chains check distance and direction against the stored originals, and
 * an external Python checker supplies independent corners for line chains.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cam/path/tool_path.h"
#include "engine/model/geometry_kernel.h"
#include "tests/cam/path/path_test_records.h"
#include "tests/support/test_paths.h"

// POSIX leaves it to the program to declare this variable; posix_spawn gets it so that the checker
// runs in the test's own environment.
extern char** environ;

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;
using testing::Arc;
using testing::Line;

constexpr double Pi = std::numbers::pi;
// Side codes for OffsetPath, seen in the direction of travel: on a counter-clockwise ring Left is
// the inside.
constexpr int Left = 1;
constexpr int Right = 2;

struct Point {
    double x = 0;
    double y = 0;
};

// The record's index is passed along as its tag, so a test can tell the original elements from
// corner arcs put in by the offset.
void Fill(CToolPath& path, const std::vector<ElementRecord>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        path.Add(records[i], 0, static_cast<int32_t>(i), 0);
    }
}

// The lines through the vertices, closing the ring when asked.
std::vector<ElementRecord> Polyline(const std::vector<Point>& vertices, bool closed) {
    std::vector<ElementRecord> lines;
    // A ring of n vertices has n lines and an open chain n - 1. An open chain needs at least one
    // vertex, because the unsigned subtraction would wrap round for none.
    const size_t count = closed ? vertices.size() : vertices.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        const Point a = vertices[i];
        // The modulo matters only for the closing line of a ring, which runs from the last vertex
        // back to the first.
        const Point b = vertices[(i + 1) % vertices.size()];
        lines.push_back(Line(a.x, a.y, b.x, b.y));
    }
    return lines;
}

void ExpectLine(const ElementRecord& line, Point a, Point b) {
    // The type comes first because the line fields mean nothing for another type. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(line.type, ElementType::Line);
    testing::ExpectStart(line, a.x, a.y);
    testing::ExpectEnd(line, b.x, b.y);
}

TEST(OffsetElement, MovesToTheRightOfTravelForAPositiveDistance) {
    ElementRecord slotted = Line(0, 0, 10, 0);
    slotted.line.pitch = 90; // the direction slot says north: the move follows it
    ElementRecord savedSweep = Arc(0, 0, 5, 0, 90);
    // The sweep says counter-clockwise and the saved value clockwise. With computed 0 the saved
    // one decides, so a move to the right shrinks the radius from 5 to 3 instead of growing it to
    // 7.
    savedSweep.arc.pitch = -90;
    const struct {
        const char* name;
        ElementRecord record;
        double distance;
        int16_t computed;
        double x1, y1, ra;
    } cases[] = {
        {"line to the right", Line(0, 0, 10, 0), 2, 1, 0, -2, 0},
        {"line to the left", Line(0, 0, 10, 0), -2, 1, 0, 2, 0},
        {"line by its pitch slot", slotted, 2, 0, 2, 0, 0},
        {"counter-clockwise arc to the right", Arc(0, 0, 5, 0, 90), 2, 1, 0, 0, 7},
        {"clockwise arc to the right", Arc(0, 0, 5, 0, -90), 2, 1, 0, 0, 3},
        {"arc by its saved sweep", savedSweep, 2, 0, 0, 0, 3},
        {"short line", Line(1, 1, 1, 1 + 5e-8), 2, 1, 1, 1, 0},
    };
    // With computed 1 the direction comes from the geometry itself, with 0 from the pitch slot.
    // The slotted line points east but its slot says 90, north, and right of north is east, so it
    // moves to x = 2. A line of 5e-8 has no usable direction and stays.
    for (const auto& c : cases) {
        ElementRecord record = c.record;
        CToolPath::OffsetElement(record, c.distance, c.computed);
        if (record.type == ElementType::Line) {
            EXPECT_NEAR(record.line.x1, c.x1, 1e-12) << c.name;
            EXPECT_NEAR(record.line.y1, c.y1, 1e-12) << c.name;
        } else {
            EXPECT_EQ(record.arc.ra, c.ra) << c.name;
            EXPECT_EQ(record.arc.rb, c.ra) << c.name;
        }
    }
}

TEST(ExtendElement, LengthensLinesAlongTheirDirection) {
    ElementRecord line = Line(0, 0, 3, 4);
    // The line is 5 long with direction (0.6, 0.8). Five more at the start lead back to (-3, -4),
    // and the negative 2.5 at the end shortens it to (1.5, 2).
    CToolPath::ExtendStart(line, 5);
    CToolPath::ExtendEnd(line, -2.5);
    ExpectLine(line, {-3, -4}, {1.5, 2});
}

TEST(ExtendElement, TurnsArcsByTheAngleOfTheLengthAndStopsAtAFullCircle) {
    // 20 degrees along a radius of 10.
    const double length = 2 * Pi * 10 * 20 / 360;
    const struct {
        const char* name;
        double start, sweep;
        bool atStart;
        double length;
        double newStart, newSweep;
    } cases[] = {
        {"end of a near-full arc", 30, 350, false, length, 30, 360},
        {"start of a near-full arc", 30, 350, true, length, 20, 360},
        {"end of a clockwise arc", 30, -90, false, length, 30, -110},
        {"end of a near-full clockwise arc", 30, -350, false, length, 30, -360},
        {"start of a clockwise arc", 30, -90, true, length, 50, -110},
        {"start of an arc", 30, 90, true, length, 10, 110},
        {"start of a near-full clockwise arc", 30, -350, true, length, 40, -360},
        {"shortened end", 30, 90, false, -length, 30, 70},
        {"shortened start", 30, 90, true, -length, 50, 70},
    };
    // The end that is not extended must keep its angle, so a change at the start alters start and
    // sweep together. The limit applies before the start moves: 350 degrees can grow by only 10,
    // so the start goes from 30 to 20 and not to 10. Clockwise arcs mirror this, from 30 to 40.
    for (const auto& c : cases) {
        ElementRecord arc = Arc(0, 0, 10, c.start, c.sweep);
        if (c.atStart) {
            CToolPath::ExtendStart(arc, c.length);
        } else {
            CToolPath::ExtendEnd(arc, c.length);
        }
        EXPECT_NEAR(arc.arc.start, c.newStart, 1e-9) << c.name;
        EXPECT_NEAR(arc.arc.sweep, c.newSweep, 1e-9) << c.name;
    }
}

TEST(OffsetPath, ShrinksAndGrowsAClosedSquare) {
    const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const struct {
        int side;
        double low, high;
    } cases[] = {{Left, 1, 9}, {Right, -1, 11}};
    // The square runs counter-clockwise, so Left pulls each side in by 1, to 1 and 9, and Right
    // pushes it out to -1 and 11.
    for (const auto& c : cases) {
        CToolPath path;
        Fill(path, Polyline(square, true));
        path.OffsetPath(1, c.side);
        ASSERT_EQ(path.GetCount(), 4);
        ExpectLine(*path.GetElementAt(0), {c.low, c.low}, {c.high, c.low});
        ExpectLine(*path.GetElementAt(1), {c.high, c.low}, {c.high, c.high});
        ExpectLine(*path.GetElementAt(2), {c.high, c.high}, {c.low, c.high});
        ExpectLine(*path.GetElementAt(3), {c.low, c.high}, {c.low, c.low});
        // Moving and joining alone do not count as a change of state, and no element is added or
        // renumbered.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(path.GetElementAt(i)->state, ActionUnchanged);
            EXPECT_EQ(path.GetTagAt(i), i);
        }
    }
}

TEST(OffsetPath, LengthensLinesToTheirCorner) {
    CToolPath path;
    Fill(path, Polyline({{0, 0}, {10, 0}, {10, 10}}, false));
    path.OffsetPath(1, Right);
    ASSERT_EQ(path.GetCount(), 2);
    // The shifted lines end at (10, -1) and begin at (11, 0), so both must grow to reach (11, -1).
    // The free ends of the open chain only move sideways.
    ExpectLine(*path.GetElementAt(0), {0, -1}, {11, -1});
    ExpectLine(*path.GetElementAt(1), {11, -1}, {11, 10});
}

// A corner arc is centred on the original corner, which callers must therefore place at the
// origin, and its radius is the offset distance. The special tag and the changed state set it
// apart from the elements that were filled in.
void ExpectCornerArc(const CToolPath& path, int index, double radius, double start, double sweep) {
    const ElementRecord& corner = *path.GetElementAt(index);
    ASSERT_EQ(corner.type, ElementType::Arc);
    EXPECT_EQ(path.GetTagAt(index), ChainMadeTag);
    EXPECT_EQ(corner.state, ActionChanged);
    EXPECT_NEAR(corner.arc.cx, 0, 1e-12);
    EXPECT_NEAR(corner.arc.cy, 0, 1e-12);
    EXPECT_EQ(corner.arc.ra, radius);
    EXPECT_EQ(corner.arc.rb, radius);
    EXPECT_NEAR(corner.arc.start, start, 1e-9);
    EXPECT_NEAR(corner.arc.sweep, sweep, 1e-9);
}

// Both paths turn left by 90 degrees at the origin into a clockwise arc of radius 4; offset 3 to
// the right the arc shrinks to radius 1 and no longer reaches the other element.
TEST(OffsetPath, BridgesElementsThatNoLongerMeetWithACornerArc) {
    ElementRecord line = Line(-10, 0, 0, 0);
    line.line.depth = 1.5;
    ElementRecord first = Arc(0, -4, 4, 180, -90);
    const ElementRecord second = Arc(4, 0, 4, 180, -90);
    for (const ElementRecord& before : {line, first}) {
        CToolPath path;
        Fill(path, {before, second});
        // The second arc now begins at (3, 0), while the element before it ends at (0, -3). The
        // arc round the origin from 270 by 90 degrees links exactly these two points.
        path.OffsetPath(3, Right);
        ASSERT_EQ(path.GetCount(), 3);
        ExpectCornerArc(path, 1, 3, 270, 90);
        EXPECT_EQ(path.GetElementAt(0)->state, ActionUnchanged);
        EXPECT_EQ(path.GetElementAt(2)->state, ActionUnchanged);
        EXPECT_EQ(path.GetElementAt(2)->arc.ra, 1);
        // The inserted arc needs an entry among the originals too, or the indices that pair an
        // element with its original would shift behind it.
        EXPECT_EQ(path.GetShadowCount(), 3);
    }
}

// A line ends at the origin and the path turns there into an arc of radius 4 that bends back
// the other way; offset 3 to the outside of the turn the arc shrinks to radius 1 and misses the
// line. The corner arc turns as the path turns, whatever way the line runs.
TEST(OffsetPath, CornerArcsTurnWithThePath) {
    for (double heading : {0.0, 90.0, 200.0}) {
        for (double turn : {75.0, 89.0, 120.0, -80.0, -120.0}) {
            const double leaving = (heading + turn) * Pi / 180;
            // The arc bends against the turn, so its centre lies at right angles to the leaving
            // direction: on the right after a left turn, on the left after a right turn.
            const double bend = turn > 0 ? -Pi / 2 : Pi / 2;
            const double cx = 4 * std::cos(leaving + bend);
            const double cy = 4 * std::sin(leaving + bend);
            // The direction from the centre back to the origin, which makes the arc begin exactly
            // at the corner.
            const double start = std::atan2(-cy, -cx) * 180 / Pi;
            const double h = heading * Pi / 180;
            CToolPath path;
            Fill(path, {Line(-10 * std::cos(h), -10 * std::sin(h), 0, 0),
                        Arc(cx, cy, 4, start, turn > 0 ? -90 : 90)});
            path.OffsetPath(3, turn > 0 ? Right : Left);
            ASSERT_EQ(path.GetCount(), 3) << heading << " " << turn;
            // The corner arc starts square to the heading on the offset side and sweeps by the
            // turn itself. For heading 0 and turn 75 that is -90, brought to 270, and a sweep of
            // 75.
            ExpectCornerArc(path, 1, 3, model::NormalizeDegrees(heading + (turn > 0 ? -90 : 90)),
                            turn);
        }
    }
}

TEST(OffsetPath, DropsACircleOffsetInsideBeyondItsRadius) {
    CToolPath path;
    Fill(path, {Arc(5, 5, 2, 0, 360)});
    path.OffsetPath(3, Left);
    // The radius would become 2 - 3 = -1. The entry is only marked, so the count stays at 1.
    ASSERT_EQ(path.GetCount(), 1);
    EXPECT_EQ(path.GetElementAt(0)->state, ActionDropped);
}

// A chamfer shorter than the offset is overrun by its neighbours: it is dropped and they are
// joined again at their own corner.
TEST(OffsetPath, DropsElementsTheJoinTurnsRound) {
    const std::vector<Point> chamfered = {{0.2, 0},  {10, 0}, {10, 9.7},
                                          {9.7, 10}, {0, 10}, {0, 0.2}};
    CToolPath path;
    Fill(path, Polyline(chamfered, true));
    path.OffsetPath(1, Left);
    ASSERT_EQ(path.GetCount(), 6);
    // On its own parallel the chamfer would run from about (9, 9.29) to (9.29, 9), opposite to its
    // old direction. That reversal is the sign that its neighbours have overrun it.
    EXPECT_EQ(path.GetElementAt(2)->state, ActionDropped);
    EXPECT_EQ(path.GetElementAt(5)->state, ActionDropped);
    // The start at (1, 1) comes from joining the last line that stays to the first one, across the
    // dropped element at the end of the ring.
    ExpectLine(*path.GetElementAt(0), {1, 1}, {9, 1});
    ExpectLine(*path.GetElementAt(1), {9, 1}, {9, 9});
    ExpectLine(*path.GetElementAt(3), {9, 9}, {1, 9});
    ExpectLine(*path.GetElementAt(4), {1, 9}, {1, 1});
}

// The same with an arc for the chamfer: the joins swing it nearly round its circle, and it is
// dropped at once.
TEST(OffsetPath, DropsArcsTheJoinTurnsRound) {
    // Seen from (5, 5), the arc leads from (0, 0.2) to (0.2, 0), a counter-clockwise sweep of
    // little more than 2 degrees that closes the ring.
    const double start = std::atan2(-4.8, -5) * 180 / Pi;
    const double end = std::atan2(-5, -4.8) * 180 / Pi;
    std::vector<ElementRecord> chain =
        Polyline({{0.2, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.2}}, false);
    chain.push_back(Arc(5, 5, std::hypot(5, 4.8), start, end - start));
    CToolPath path;
    Fill(path, chain);
    path.OffsetPath(1, Left);
    ASSERT_EQ(path.GetCount(), 5);
    // The radius goes from about 6.93 to 5.93, and the neighbours at x = 1 and y = 1 cut that
    // circle in reverse order. Joined there, the arc would sweep about 355 degrees instead of 2.
    EXPECT_EQ(path.GetElementAt(4)->state, ActionDropped);
    ExpectLine(*path.GetElementAt(0), {1, 1}, {9, 1});
    ExpectLine(*path.GetElementAt(3), {1, 9}, {1, 1});
}

TEST(OffsetPath, LeavesEmptyAndSingleLineChains) {
    CToolPath empty;
    empty.OffsetPath(1, Left);
    EXPECT_EQ(empty.GetCount(), 0);
    CToolPath single;
    Fill(single, {Line(0, 0, 10, 0)});
    // With no neighbour there is nothing to join, so both ends simply shift by the distance.
    single.OffsetPath(1, Left);
    ExpectLine(*single.GetElementAt(0), {0, 1}, {10, 1});
}

// Random open chains of lines: every line that stays lies on the parallel of its original at the
// distance, on the asked side, and runs the same way.
TEST(OffsetPath, OffsetLinesLieAtTheDistanceAndKeepTheirDirection) {
    // The fixed seed repeats the same chains from run to run, so the round named in a failure can
    // be looked at again.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> turn(10, 80);
    std::uniform_real_distribution<double> length(2, 20);
    std::uniform_real_distribution<double> distance(0.05, 3);
    for (int round = 0; round < 200; ++round) {
        std::vector<Point> vertices = {{0, 0}};
        double heading = 0;
        for (int i = 0; i < 12; ++i) {
            // Each corner turns by 10 to 80 degrees either way, so neighbouring lines are never
            // parallel and never double back.
            heading += (random() % 2 == 0 ? 1 : -1) * turn(random);
            const double step = length(random);
            vertices.push_back({vertices.back().x + step * std::cos(heading * Pi / 180),
                                vertices.back().y + step * std::sin(heading * Pi / 180)});
        }
        const double d = distance(random);
        const int side = random() % 2 == 0 ? Left : Right;
        CToolPath path;
        Fill(path, Polyline(vertices, false));
        path.OffsetPath(d, side);
        // Twelve lines in and twelve out: dropped lines keep their place, and no corner arc is
        // needed where lengthened lines can meet.
        ASSERT_EQ(path.GetCount(), 12);
        for (int i = 0; i < path.GetCount(); ++i) {
            const ElementRecord& moved = *path.GetElementAt(i);
            const ElementRecord& original = *path.GetShadowAt(i);
            // A dropped line has no meaningful position, so only lines that stay are measured.
            if (moved.state != ActionUnchanged) {
                continue;
            }
            const model::LineTail& o = original.line;
            const double ux = (o.x2 - o.x1) / std::hypot(o.x2 - o.x1, o.y2 - o.y1);
            const double uy = (o.y2 - o.y1) / std::hypot(o.x2 - o.x1, o.y2 - o.y1);
            // The cross product below is the signed distance from the original line, positive to
            // its left. For a line running east, ux = 1 and uy = 0, it is just the rise in y.
            const double wanted = side == Left ? d : -d;
            for (Point p :
                 {Point{moved.line.x1, moved.line.y1}, Point{moved.line.x2, moved.line.y2}}) {
                EXPECT_NEAR(ux * (p.y - o.y1) - uy * (p.x - o.x1), wanted, 1e-9)
                    << "round " << round << " line " << i;
            }
            // The projection on the original direction is negative for a line that was turned
            // round by its joins; such a line must have been dropped.
            const double along =
                ux * (moved.line.x2 - moved.line.x1) + uy * (moved.line.y2 - moved.line.y1);
            EXPECT_GT(along, 0) << "round " << round << " line " << i;
        }
    }
}

// shapely's mitred offsets of the same chains, read from its checker.
std::vector<Point> ShapelyOffset(const std::vector<Point>& vertices, bool closed, double distance,
                                 int side) {
    // The counter separates the calls within one process and the process id separates processes,
    // so tests running side by side do not share a folder.
    static int run = 0;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("corvex_offset_" + std::to_string(getpid()) + "_" + std::to_string(run++));
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "chain.txt").string();
    const std::string output = (folder / "offset.txt").string();
    {
        // The inner scope closes the stream, so the file is complete on disk before the checker
        // reads it. Seventeen digits carry a double through text without loss.
        std::ofstream out(input);
        out.precision(17);
        out << (closed ? "closed " : "open ") << distance << ' ' << side << '\n';
        for (Point p : vertices) {
            out << p.x << ' ' << p.y << '\n';
        }
    }
    const std::string checker = test_support::TestDataFolder() + "/cam/path/shapely_offset.py";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes straight into the file, so no pipe has to be drained while
    // waiting for it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn wants a null-terminated array of non-const pointers. They point into checker and
    // input, which must live until the call is done.
    std::vector<char*> argv = {const_cast<char*>("/usr/bin/python3"),
                               const_cast<char*>(checker.c_str()), const_cast<char*>(input.c_str()),
                               nullptr};
    pid_t pid = 0;
    // If the spawn fails the status stays -1, which does not read as a normal exit, so the check
    // below reports it like a checker that failed.
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "shapely checker failed";
    std::vector<Point> points;
    std::ifstream in(output);
    Point p;
    // Reading stops at the first incomplete pair. Empty output gives no points, which the caller
    // notices as a difference in count.
    while (in >> p.x >> p.y) {
        points.push_back(p);
    }
    std::filesystem::remove_all(folder);
    return points;
}

// The corners of the offset chain: the start of every line that stays, and the end of the last
// one of an open chain.
std::vector<Point> OffsetCorners(const CToolPath& path, bool closed) {
    std::vector<Point> corners;
    const ElementRecord* last = nullptr;
    for (int i = 0; i < path.GetCount(); ++i) {
        const ElementRecord& line = *path.GetElementAt(i);
        // Lines that stay are joined to each other, so the start of one is also the end of the one
        // before. In a ring this covers the last end too; an open chain needs it added.
        if (line.state == ActionUnchanged) {
            corners.push_back({line.line.x1, line.line.y1});
            last = &line;
        }
    }
    if (!closed && last != nullptr) {
        corners.push_back({last->line.x2, last->line.y2});
    }
    return corners;
}

TEST(OffsetPath, MatchesShapelysMitredOffsetsOfLineChains) {
    const struct {
        const char* name;
        std::vector<Point> vertices;
        bool closed;
    } chains[] = {
        {"convex pentagon", {{0, 0}, {12, -1}, {15, 8}, {6, 14}, {-2, 7}}, true},
        {"clockwise L", {{0, 0}, {0, 20}, {8, 20}, {8, 8}, {20, 8}, {20, 0}}, true},
        {"star",
         {{0, 10},
          {3, 3},
          {10, 2},
          {4, -2},
          {6, -10},
          {0, -5},
          {-6, -10},
          {-4, -2},
          {-10, 2},
          {-3, 3}},
         true},
        {"chamfered square", {{0.2, 0}, {10, 0}, {10, 9.7}, {9.7, 10}, {0, 10}, {0, 0.2}}, true},
        {"zigzag", {{0, 0}, {10, 3}, {20, -2}, {30, 4}, {40, 0}}, false},
        {"hook", {{0, 0}, {20, 0}, {20, 15}, {8, 15}, {8, 6}}, false},
    };
    for (const auto& chain : chains) {
        for (int side : {Left, Right}) {
            // Each combination starts one checker process: six chains, two sides and two distances
            // make 24 runs.
            for (double distance : {0.5, 1.0}) {
                CToolPath path;
                Fill(path, Polyline(chain.vertices, chain.closed));
                path.OffsetPath(distance, side);
                const std::vector<Point> ours = OffsetCorners(path, chain.closed);
                const std::vector<Point> theirs =
                    ShapelyOffset(chain.vertices, chain.closed, distance, side);
                const std::string what = std::string(chain.name) + " side " + std::to_string(side) +
                                         " by " + std::to_string(distance);
                // The search below only shows that each of our corners is among theirs. Equal
                // counts are needed as well, to catch corners that we lack.
                ASSERT_EQ(ours.size(), theirs.size()) << what;
                for (Point p : ours) {
                    // The checker may begin its ring at another corner or run it the other way, so
                    // the corners are matched by nearness and not by index.
                    double nearest = INFINITY;
                    for (Point q : theirs) {
                        nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
                    }
                    EXPECT_LT(nearest, 1e-9) << what << " at " << p.x << ", " << p.y;
                }
            }
        }
    }
}

} // namespace
} // namespace cam
