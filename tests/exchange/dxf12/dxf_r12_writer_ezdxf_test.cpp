// A drawing with every element type, written as DXF R12 and read back by ezdxf: its audit finds
// nothing, and the entities, layers, line types, styles and texts are what the drawing held.

#include "exchange/dxf12/dxf_r12_writer.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "tests/exchange/dxf12/dxf_r12_writer_test_support.h"
#include "tests/support/test_paths.h"

extern char** environ;

namespace exchange {
namespace {

using testing::Arc;
using testing::Auxiliary;
using testing::Line;
using testing::Text;

const std::string Checker = (test_support::TestDataFolder() + "/exchange/dxf12/check_dxf_r12.py");
const std::string Summary =
    (test_support::TestDataFolder() + "/exchange/dxf12/dxf_r12_every_type.summary");

// "寸法" and "縦" (vertical) in code page 932.
const std::string Kanji = "\x90\xa1\x96\x40";
const std::string Tate = "\x8f\x63";

struct CheckerRun {
    int status = -1;
    std::string out;
};

// Runs the checker on the file with an argument vector, its output into a file beside it.
CheckerRun RunChecker(const std::string& dxf) {
    std::string outPath = dxf + ".txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv = {const_cast<char*>("/usr/bin/python3"),
                               const_cast<char*>(Checker.c_str()), const_cast<char*>(dxf.c_str()),
                               nullptr};
    CheckerRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = testing::ReadWholeFile(outPath);
    return run;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

struct BulgeVertex {
    double x;
    double y;
    double bulge;
};

// The vertices "x,y/bulge" of a POLYLINE line of the checker.
std::vector<BulgeVertex> ParseVertices(const std::string& line) {
    std::vector<BulgeVertex> vertices;
    size_t start = line.find(" vertices=");
    start = line.find(' ', start + 1);
    while (start != std::string::npos) {
        size_t end = line.find(' ', start + 1);
        std::string token = line.substr(start + 1, end - start - 1);
        BulgeVertex v{};
        size_t comma = token.find(',');
        size_t slash = token.find('/');
        v.x = std::stod(token.substr(0, comma));
        v.y = std::stod(token.substr(comma + 1, slash - comma - 1));
        v.bulge = std::stod(token.substr(slash + 1));
        vertices.push_back(v);
        start = end;
    }
    return vertices;
}

// How far the point lies from the circle of the arc that runs from `from` to `to` with the bulge
// of `from` (positive: counter-clockwise). The arc's middle lies the bulge times half the chord
// to the right of the chord.
double DistanceFromArc(const BulgeVertex& from, const BulgeVertex& to, const BulgeVertex& point) {
    double mx = (from.x + to.x) / 2 + from.bulge / 2 * (to.y - from.y);
    double my = (from.y + to.y) / 2 - from.bulge / 2 * (to.x - from.x);
    // The centre of the circle through from, the arc's middle and to.
    double ax = from.x, ay = from.y, bx = mx, by = my, cx = to.x, cy = to.y;
    double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    double radius = std::hypot(ax - ux, ay - uy);
    return std::fabs(std::hypot(point.x - ux, point.y - uy) - radius);
}

class DxfR12WriterEzdxfTest : public testing::DxfR12WriterTest {
protected:
    void AddEveryElementType() {
        model::LayerNameTable& names = State().document.layerNames;
        names[2].Set("OUTLINE");
        names[3].Set(Kanji);
        Add(Line(0, 0, 100, 50, 1, 0, 0, 2));
        Add(Line(0, 10, 40, 10, 3, 1, 10, 5));
        Add(Line(7.25, -3.5, 7.25, -3.5, 7));
        Boundary();
        Add(Line(0, 0, 10, 0, 2));
        Add(Line(10, 0, 10, 10, 2));
        Add(Line(10, 10, 0, 10, 2));
        Boundary();
        Add(Line(20, 0, 30, 0, 4));
        Add(Line(30, 0, 20, 10, 4));
        Add(Line(20, 10, 20, 0, 4));
        Boundary();
        Add(Arc(50, 50, 20, 20, 0, 360, 0, 5, 2, 20));
        Add(Arc(120, 40, 15, 15, 350, 20, 0, 6));
        Add(Arc(0, 0, 5, 5, 30, -60, 0, 8));
        Add(Arc(10, 20, 30, 15, 0, 360, 0, 9));
        Add(Arc(0, 0, 20, 10, 0, 10, 90, 10));
        Add(Text("AB%", 200, 100, 4, 4, 0, 0, 30, 0, 11, 3));
        Add(Text(Kanji, 10, 200, 5, 5, 0, 1, 0, 0, 12, 3));
        Add(Text(Tate + Kanji, 50, 200, 6, 6, 1, 0, 0, 15, 1));
        Add(Auxiliary(0, 0, 10, 10));
        model::ElementRecord bitmap;
        bitmap.type = model::ElementType::Bitmap;
        bitmap.pen = 12;
        bitmap.bitmap = {0, 0, 10, 10, 0, 0};
        Add(bitmap);
    }
};

TEST_F(DxfR12WriterEzdxfTest, EzdxfReadsEveryElementTypeAsWritten) {
    AddEveryElementType();
    std::string path = Path("every_type.dxf");
    ASSERT_EQ(WriteDxfR12(path, 4, false, DxfTextOption::AsDrawn, {}), DxfWriteDone);
    CheckerRun run = RunChecker(path);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> lines = Lines(run.out);
    std::vector<std::string> expected = Lines(testing::ReadWholeFile(Summary));
    for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
        EXPECT_EQ(i < lines.size() ? lines[i] : "(missing)",
                  i < expected.size() ? expected[i] : "(missing)")
            << "line " << i + 1;
    }
}

// The arc segments of the written ellipse, as ezdxf reads their bulges, pass by the point of the
// ellipse halfway along each segment. The bulge takes that point for the middle of the arc, which
// it is only nearly: the arcs miss it by well under a micrometre per millimetre of radius, where a
// wrong bulge would miss it by the height of the arc (some 0.03 mm here).
TEST_F(DxfR12WriterEzdxfTest, EllipseSegmentsPassThroughTheEllipse) {
    const double cx = 10, cy = 20, ra = 30, rb = 15, rotation = 20;
    Add(Arc(cx, cy, ra, rb, 0, 360, rotation, 9));
    Add(Arc(cx, cy, ra, rb, 100, -50, rotation, 10));
    std::string path = Path("ellipse.dxf");
    ASSERT_EQ(WriteDxfR12(path, 4, false, DxfTextOption::AsDrawn, {}), DxfWriteDone);
    CheckerRun run = RunChecker(path);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::vector<BulgeVertex>> polylines;
    for (const std::string& line : Lines(run.out)) {
        if (line.starts_with("POLYLINE ")) {
            polylines.push_back(ParseVertices(line));
        }
    }
    ASSERT_EQ(polylines.size(), 2u) << run.out;
    ASSERT_EQ(polylines[0].size(), 72u);
    ASSERT_EQ(polylines[1].size(), 11u);
    auto ellipse = [&](double degrees) {
        double t = degrees * std::numbers::pi / 180, r = rotation * std::numbers::pi / 180;
        double u = ra * std::cos(t), v = rb * std::sin(t);
        return BulgeVertex{cx + u * std::cos(r) - v * std::sin(r),
                           cy + u * std::sin(r) + v * std::cos(r), 0};
    };
    for (size_t k = 0; k < 72; ++k) {
        const BulgeVertex& from = polylines[0][k];
        const BulgeVertex& to = polylines[0][(k + 1) % 72];
        EXPECT_LT(DistanceFromArc(from, to, ellipse(5.0 * k + 2.5)), 1e-3) << "segment " << k;
    }
    for (size_t k = 0; k < 10; ++k) {
        const BulgeVertex& from = polylines[1][k];
        EXPECT_LT(DistanceFromArc(from, polylines[1][k + 1], ellipse(100 - 5.0 * k - 2.5)), 1e-3)
            << "clockwise segment " << k;
    }
}

// Every text option, with and without the compatibility form, gives a file without faults.
TEST_F(DxfR12WriterEzdxfTest, EveryFormOfTheFilePassesTheAudit) {
    AddEveryElementType();
    for (bool compat : {false, true}) {
        for (DxfTextOption option :
             {DxfTextOption::AsDrawn, DxfTextOption::Folded, DxfTextOption::Ascii}) {
            DxfWriteSettings settings;
            settings.compatMapping = compat;
            settings.narrowTextWidth = compat;
            settings.keepSingleByte = option == DxfTextOption::AsDrawn;
            std::string path = Path("form.dxf");
            ASSERT_EQ(WriteDxfR12(path, 4, false, option, settings), DxfWriteDone);
            CheckerRun run = RunChecker(path);
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(run.out.starts_with("audit errors=0 fixes=0\n"))
                << "compat " << compat << ", option " << static_cast<int>(option) << "\n"
                << run.out;
        }
    }
}

} // namespace
} // namespace exchange
