// The importer against gerbv: each fixture is rendered by gerbv to SVG, and the lines and arcs of
// the picture (straight segments, and runs of Bezier segments, one run per arc) and its extents
// are compared with the elements the importer made. Strokes are drawn along their middle by both,
// and a flash's filled shape has the extents of its outline.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/geometry_kernel.h"
#include "exchange/gerber/gerber_import.h"
#include "tests/exchange/gerber/gerber_test_support.h"
#include "tests/exchange/gerber/gerbv_svg.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using testing::Attribute;
using testing::GerberDrawingTest;
using testing::Matrix;
using testing::MillimetresPerPoint;
using testing::ParseTransform;

// gerbv keeps device coordinates to 1/256 point.
constexpr double ExtentTolerance = 0.01;

struct Extents {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    void Add(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    double Width() const { return maxX - minX; }
    double Height() const { return maxY - minY; }
};

struct Picture {
    int lines = 0;
    int arcs = 0;
    int paths = 0;
    int otherShapes = 0;
    Extents extents; // millimetres
};

// Walks one path's absolute M, L, C and Z commands: every L and every Z that closes a gap is a
// line, every run of C segments an arc. A filled path that ends away from its start is closed by
// its fill. A stroke with butt ends (a line primitive of a macro) is the rectangle it covers.
void TallyPath(const std::string& data, const std::string& style, const Matrix& m,
               Picture& picture) {
    auto add = [&](double x, double y) {
        picture.extents.Add((m.a * x + m.c * y + m.e) * MillimetresPerPoint,
                            (m.b * x + m.d * y + m.f) * MillimetresPerPoint);
    };
    const bool filled = style.find("stroke:none") != std::string::npos;
    const bool butt = style.find("stroke-linecap:butt") != std::string::npos;
    const size_t widthAt = style.find("stroke-width:");
    const double halfWidth =
        butt && widthAt != std::string::npos ? std::stod(style.substr(widthAt + 13)) / 2 : 0;
    std::istringstream in(data);
    double x = 0, y = 0, startX = 0, startY = 0;
    bool inCurve = false;
    for (std::string command; in >> command;) {
        if (command == "M") {
            in >> x >> y;
            startX = x;
            startY = y;
            inCurve = false;
        } else if (command == "L") {
            double toX = 0, toY = 0;
            in >> toX >> toY;
            const double length = std::hypot(toX - x, toY - y);
            if (butt && length > 0) {
                const double nx = -(toY - y) / length * halfWidth;
                const double ny = (toX - x) / length * halfWidth;
                add(x + nx, y + ny);
                add(x - nx, y - ny);
                add(toX + nx, toY + ny);
                add(toX - nx, toY - ny);
                picture.lines += 4;
            } else {
                add(x, y);
                add(toX, toY);
                ++picture.lines;
            }
            x = toX;
            y = toY;
            inCurve = false;
        } else if (command == "C") {
            double x1, y1, x2, y2, x3, y3;
            in >> x1 >> y1 >> x2 >> y2 >> x3 >> y3;
            for (int i = 0; i <= 64; ++i) {
                double t = i / 64.0;
                double u = 1 - t;
                add(u * u * u * x + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
                    u * u * u * y + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3);
            }
            x = x3;
            y = y3;
            picture.arcs += inCurve ? 0 : 1;
            inCurve = true;
        } else if (command == "Z") {
            if (std::hypot(x - startX, y - startY) > 1e-6) {
                add(x, y);
                add(startX, startY);
                ++picture.lines;
            }
            x = startX;
            y = startY;
            inCurve = false;
        } else {
            ADD_FAILURE() << "path command " << command;
            return;
        }
    }
    if (filled && std::hypot(x - startX, y - startY) > 1e-3) {
        ++picture.lines;
    }
}

// gerbv paints what an exposure-off primitive clears in white, within a group drawn once.
Picture ReadSvg(std::string svg) {
    const size_t clipStart = svg.find("<clipPath");
    if (clipStart != std::string::npos) {
        svg.erase(clipStart, svg.find("</clipPath>", clipStart) - clipStart);
        const size_t use = svg.find("<use");
        svg.erase(use, use == std::string::npos ? 0 : 4);
    }
    Picture picture;
    for (const char* shape : {"<rect", "<circle", "<ellipse", "<line", "<poly", "<use"}) {
        for (size_t at = svg.find(shape); at != std::string::npos; at = svg.find(shape, at + 1)) {
            ++picture.otherShapes;
        }
    }
    for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) {
        std::string element = svg.substr(at, svg.find('>', at) - at);
        const std::string style = Attribute(element, "style");
        if (style.find("fill:rgb(100%,100%,100%)") != std::string::npos) {
            continue;
        }
        ++picture.paths;
        TallyPath(Attribute(element, "d"), style, ParseTransform(Attribute(element, "transform")),
                  picture);
    }
    return picture;
}

// The arc's ends and the points where it crosses the axes through its centre.
void AddArc(const model::ElementRecord& arc, Extents& extents) {
    double xs = 0, ys = 0, xe = 0, ye = 0;
    model::ArcEndPoints(arc, xs, ys, xe, ye);
    extents.Add(xs, ys);
    extents.Add(xe, ye);
    double from = std::min(arc.arc.start, arc.arc.start + arc.arc.sweep);
    double to = std::max(arc.arc.start, arc.arc.start + arc.arc.sweep);
    for (double axis = std::ceil(from / 90) * 90; axis <= to; axis += 90) {
        double x = 0, y = 0;
        model::ArcPointAt(arc.arc, axis, x, y);
        extents.Add(x, y);
    }
}

class GerberGerbvTest : public GerberDrawingTest,
                        public ::testing::WithParamInterface<const char*> {
protected:
    Picture Render(const std::string& fixture) {
        fs::path in = fs::path(test_support::TestDataFolder()) / "exchange" / "gerber" / fixture;
        fs::path out = m_folder.Path() / (fixture + ".svg");
        return ReadSvg(testing::RenderWithGerbv("'" + in.string() + "'", out));
    }

    Picture Import(const std::string& fixture) {
        fs::path in = fs::path(test_support::TestDataFolder()) / "exchange" / "gerber" / fixture;
        // As the import reads it once the settings that the pre-scan found are confirmed.
        CGerberReader reader;
        ApplyGerberSettings(PreScanGerber(in.string()), reader);
        EXPECT_EQ(reader.OpenFile(in.string()), GerberFileOpened);
        EXPECT_EQ(InterpretGerber(reader, m_state), GerberDataEnded);
        Picture picture;
        for (const model::ElementRecord& r : Records()) {
            if (r.type == model::ElementType::Line) {
                ++picture.lines;
                picture.extents.Add(r.line.x1, r.line.y1);
                picture.extents.Add(r.line.x2, r.line.y2);
            } else if (r.type == model::ElementType::Arc) {
                ++picture.arcs;
                AddArc(r, picture.extents);
            }
        }
        return picture;
    }
};

TEST_P(GerberGerbvTest, FixtureDrawsLikeGerbv) {
    Picture reference = Render(GetParam());
    Picture imported = Import(GetParam());
    ASSERT_GT(reference.paths, 0);
    EXPECT_EQ(reference.otherShapes, 0);
    EXPECT_EQ(imported.lines, reference.lines);
    EXPECT_EQ(imported.arcs, reference.arcs);
    EXPECT_NEAR(imported.extents.Width(), reference.extents.Width(), ExtentTolerance);
    EXPECT_NEAR(imported.extents.Height(), reference.extents.Height(), ExtentTolerance);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GerberGerbvTest,
                         ::testing::Values("strokes.gbr", "flashes.gbr", "inch.gbr", "board.gbr",
                                           "macro_names.gbr", "macro_variables.gbr",
                                           "kicad_pads.gbr", "older_without_units.gbr",
                                           "macro_rotated.gbr", "gaps_between_blocks.gbr",
                                           "attributes_first.gbr"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
} // namespace exchange
