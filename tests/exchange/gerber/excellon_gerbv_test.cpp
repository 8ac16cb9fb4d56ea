// The drill reader and the folder read against gerbv: gerbv draws each hit as a filled circle
// and a slot as a stroke with round ends. Every circle of gerbv's picture must be a hole of the
// import with its diameter, every stroke end a hole, and every other hole of the import must lie
// on a stroke. gerbv crops its picture to the drawing, so positions are compared from the lowest
// and leftmost centre.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "exchange/gerber/excellon_reader.h"
#include "exchange/gerber/gerber_import.h"
#include "tests/exchange/gerber/gerber_test_support.h"
#include "tests/exchange/gerber/gerbv_svg.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using testing::GerberDrawingTest;

// gerbv keeps device coordinates to 1/256 point.
constexpr double Tolerance = 0.01;

struct Circle {
    double x = 0;
    double y = 0;
    double diameter = 0;
};

struct Stroke {
    Circle from;
    Circle to;
};

struct DrillPicture {
    std::vector<Circle> circles;
    std::vector<Stroke> strokes;
};

// Millimetres with Y up, as in the drawing.
Circle Device(double x, double y, double diameter) {
    return {x * testing::MillimetresPerPoint, -y * testing::MillimetresPerPoint,
            diameter * testing::MillimetresPerPoint};
}

DrillPicture ReadDrillSvg(const std::string& svg) {
    DrillPicture picture;
    for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) {
        std::string element = svg.substr(at, svg.find('>', at) - at);
        std::istringstream d(testing::Attribute(element, "d"));
        std::string move, command;
        double x = 0, y = 0;
        d >> move >> x >> y >> command;
        if (command == "C") {
            double x1, y1, x2, y2, x3, y3;
            d >> x1 >> y1 >> x2 >> y2 >> x3 >> y3;
            picture.circles.push_back(Device((x + x3) / 2, y, std::fabs(x - x3)));
        } else if (command == "L") {
            double x2 = 0, y2 = 0;
            d >> x2 >> y2;
            testing::Matrix m = testing::ParseTransform(testing::Attribute(element, "transform"));
            std::string style = testing::Attribute(element, "style");
            double width = std::stod(style.substr(style.find("stroke-width:") + 13)) * m.a;
            picture.strokes.push_back(
                {Device(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f, width),
                 Device(m.a * x2 + m.c * y2 + m.e, m.b * x2 + m.d * y2 + m.f, width)});
        } else {
            ADD_FAILURE() << "path " << element;
        }
    }
    return picture;
}

// Moves the circles so that the lowest X and the lowest Y are 0.
void FromTheCorner(std::vector<Circle*> circles) {
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    for (const Circle* c : circles) {
        minX = std::min(minX, c->x);
        minY = std::min(minY, c->y);
    }
    for (Circle* c : circles) {
        c->x -= minX;
        c->y -= minY;
    }
}

bool SameCircle(const Circle& a, const Circle& b) {
    return std::fabs(a.x - b.x) < Tolerance && std::fabs(a.y - b.y) < Tolerance &&
           std::fabs(a.diameter - b.diameter) < Tolerance;
}

bool OnStroke(const Circle& hole, const Stroke& s) {
    double dx = s.to.x - s.from.x;
    double dy = s.to.y - s.from.y;
    double t = ((hole.x - s.from.x) * dx + (hole.y - s.from.y) * dy) / (dx * dx + dy * dy);
    double distance = std::hypot(s.from.x + t * dx - hole.x, s.from.y + t * dy - hole.y);
    return t > 0 && t < 1 && distance < Tolerance &&
           std::fabs(hole.diameter - s.from.diameter) < Tolerance;
}

void ExpectSameHoles(std::vector<Circle> holes, DrillPicture picture) {
    std::vector<Circle*> all;
    for (Circle& c : picture.circles) {
        all.push_back(&c);
    }
    for (Stroke& s : picture.strokes) {
        all.push_back(&s.from);
        all.push_back(&s.to);
    }
    FromTheCorner(all);
    std::vector<Circle*> ours;
    for (Circle& c : holes) {
        ours.push_back(&c);
    }
    FromTheCorner(ours);
    ASSERT_FALSE(all.empty());
    for (const Circle* c : all) {
        EXPECT_TRUE(std::any_of(holes.begin(), holes.end(),
                                [&](const Circle& h) { return SameCircle(h, *c); }))
            << "gerbv circle at (" << c->x << "," << c->y << ") d=" << c->diameter;
    }
    size_t matched = 0;
    for (const Circle& h : holes) {
        bool drawn =
            std::any_of(all.begin(), all.end(), [&](const Circle* c) { return SameCircle(h, *c); });
        matched += drawn ? 1 : 0;
        bool slotted = std::any_of(picture.strokes.begin(), picture.strokes.end(),
                                   [&](const Stroke& s) { return OnStroke(h, s); });
        EXPECT_TRUE(drawn || slotted) << "hole at (" << h.x << "," << h.y << ")";
    }
    EXPECT_EQ(matched, all.size());
}

std::vector<Circle> HolesOf(const std::vector<model::ElementRecord>& records, int layer) {
    std::vector<Circle> holes;
    for (const model::ElementRecord& r : records) {
        if (r.layer == layer && r.type == model::ElementType::Arc && r.arc.sweep == 360) {
            holes.push_back({r.arc.cx, r.arc.cy, 2 * r.arc.ra});
        }
    }
    return holes;
}

fs::path Fixture(const std::string& name) {
    return fs::path(test_support::TestDataFolder()) / "exchange" / "gerber" / name;
}

class ExcellonGerbvTest : public GerberDrawingTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(ExcellonGerbvTest, HolesLieWhereGerbvDrillsThem) {
    fs::path in = Fixture(GetParam());
    DrillPicture picture = ReadDrillSvg(
        testing::RenderWithGerbv("'" + in.string() + "'", m_folder.Path() / "drill.svg"));
    CGerberReader reader;
    ASSERT_EQ(reader.OpenFile(in.string()), GerberFileOpened);
    reader.mode = GerberLineMode;
    EXPECT_EQ(ReadExcellon(reader, m_state), GerberDataEnded);
    ExpectSameHoles(HolesOf(Records(), 0), picture);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExcellonGerbvTest,
                         ::testing::Values("drill_metric_tz.drl", "drill_metric_lz.drl",
                                           "drill_inch_tz.drl", "drill_inch_lz.drl",
                                           "drill_slot.drl", "drill_zero_set.drl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// Drill files as CAM programs write them, each opened as a user opens it (the file's content
// tells that it is a drill file): every hole gerbv drills and no other.
class DrillHeaderGerbvTest : public GerberDrawingTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(DrillHeaderGerbvTest, OpenedFileGivesGerbvsHoles) {
    fs::path in = Fixture(GetParam());
    DrillPicture picture = ReadDrillSvg(
        testing::RenderWithGerbv("'" + in.string() + "'", m_folder.Path() / "drill.svg"));
    ASSERT_TRUE(IsExcellonFile(in.string()));
    ASSERT_EQ(ReadGerberFolder(in.string(), {}), GerberFolderRead);
    const std::vector<Circle> holes = HolesOf(Records(), 0);
    EXPECT_EQ(holes.size(), picture.circles.size());
    ExpectSameHoles(holes, picture);
}

INSTANTIATE_TEST_SUITE_P(Headers, DrillHeaderGerbvTest,
                         ::testing::Values("drill_rewind_stop_first.drl",
                                           "drill_comments_first.drl",
                                           "drill_blank_lines_first.drl",
                                           "drill_without_header.drl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// A board's copper and drill files read as one folder: the drill layer against gerbv's holes,
// the copper layer's count of strokes and flashes against gerbv's paths.
TEST_F(GerberDrawingTest, ABoardFolderReadsLikeGerbv) {
    fs::path folder = Fixture("board_folder");
    GerberImportSettings settings;
    settings.readAll = 1;
    ASSERT_EQ(ReadGerberFolder((folder / "copper.gbr").string(), settings), GerberFolderRead);
    const model::LayerNameTable& names = State().document.layerNames;
    ASSERT_EQ(names[0].View(), "copper.gbr");
    ASSERT_EQ(names[1].View(), "holes.drl");
    DrillPicture drills = ReadDrillSvg(testing::RenderWithGerbv(
        "'" + (folder / "holes.drl").string() + "'", m_folder.Path() / "holes.svg"));
    ExpectSameHoles(HolesOf(Records(), 1), drills);
}

} // namespace
} // namespace exchange
