#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

#include "engine/display/element_renderer.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/stroke_font.h"
#include "platform/cp932.h"
#include "platform/raster_device.h"
#include "tests/engine/display/dib_blocks.h"
#include "tests/engine/display/renderer_test_fixture.h"
#include "tests/platform/raster_art.h"
#include "tests/support/picture_judge.h"
#include "tests/support/synthetic_stroke_font.h"
#include "tests/support/test_paths.h"

namespace display {
namespace {

using test_support::Arc;
using test_support::Auxiliary;
using test_support::Line;

constexpr uint16_t FootCode = 0x234C; // 'L'

const std::map<platform::Color, char> Legend = {
    {platform::White, '.'},       {test_support::Red, 'r'},    {test_support::Green, 'g'},
    {platform::Black, '#'},       {test_support::Orange, 'o'}, {test_support::Blue, 'b'},
    {test_support::Magenta, 'm'}, {test_support::Grey, 'y'},   {test_support::Cyan, 'c'}};

// Lines and arcs of these colours are judged by their geometry; the rest of a picture (bitmaps,
// dashes, dotted lines, point crosses, texts) is compared pixel for pixel.
const std::string JudgedColours = "cym";

// The art with the judged colours left blank.
std::string WithoutJudgedColours(std::string art) {
    for (char& c : art) {
        if (JudgedColours.find(c) != std::string::npos) {
            c = '.';
        }
    }
    return art;
}

// A drawing window of 100 x 70 pixels over the lower left 100 x 70 mm of the paper.
class ElementRendererImageTest : public test_support::RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        Show(0, 0, 100, 70, 100, 70);
        Layer().currentDrawDC = &m_raster;
    }
    void TearDown() override {
        model::FreeStrokeFont();
        RendererFixture::TearDown();
    }

    // The elements from first on.
    void Draw(uint8_t penMode = 0, int first = 0) {
        model::DrawRequest request = State().defaultDrawRequest;
        request.penMode = penMode;
        DrawElementRange(List(), first, List().recordCount - 1, request);
    }
    std::string Art() const { return test_support::RasterArt(m_raster, Legend); }

    // Image pixels of a point in millimetres, as the view maps it: columns from the left, rows
    // from the top, pixel (i, j) covering [i, i + 1) x [j, j + 1) (a pixel is the cell its
    // truncated coordinates name).
    std::pair<double, double> ImagePoint(double x, double y) const {
        const double px = (x - m_view.windowX0) * m_view.pixelWidth / m_view.windowWidth;
        const double py = (y - m_view.windowY0) * m_view.pixelHeight / m_view.windowHeight;
        return {px, m_view.pixelHeight + 1 - py - 1e-9};
    }
    double PixelsPerMillimetre() const { return m_view.pixelWidth / m_view.windowWidth; }
    // The exact curve of a line or an arc record.
    void AddExactCurve(test_support::CurveReference& reference,
                       const model::ElementRecord& record) const {
        if (record.type == model::ElementType::Line) {
            const model::LineTail& line = record.line;
            reference.AddCurve(
                [&](double t) {
                    return ImagePoint(line.x1 + (line.x2 - line.x1) * t,
                                      line.y1 + (line.y2 - line.y1) * t);
                },
                std::hypot(line.x2 - line.x1, line.y2 - line.y1) * PixelsPerMillimetre());
            return;
        }
        const model::ArcTail& arc = record.arc;
        const double rotation = arc.rotation * std::numbers::pi / 180;
        reference.AddCurve(
            [&](double t) {
                const double a = (arc.start + arc.sweep * t) * std::numbers::pi / 180;
                const double u = arc.ra * std::cos(a);
                const double v = arc.rb * std::sin(a);
                return ImagePoint(arc.cx + u * std::cos(rotation) - v * std::sin(rotation),
                                  arc.cy + u * std::sin(rotation) + v * std::cos(rotation));
            },
            std::max(arc.ra, arc.rb) * std::abs(arc.sweep) * std::numbers::pi / 180 *
                PixelsPerMillimetre());
    }
    // The picture judged against the exact curves of the records drawn in the colour.
    test_support::PictureVerdict JudgeColour(const std::vector<model::ElementRecord>& records,
                                             platform::Color colour) const {
        test_support::CurveReference reference(m_raster.Width(), m_raster.Height());
        // The walk clips the chords of a curve to the drawing window: a curve beyond it, or
        // grazing it within a pixel of its edge, need not show.
        reference.RequireWithin(m_view.pixelLeft + 1, m_view.pixelHeight + 2 - m_view.pixelTop,
                                m_view.pixelRight - 1, m_view.pixelHeight - m_view.pixelBottom);
        for (const model::ElementRecord& record : records) {
            AddExactCurve(reference, record);
        }
        return test_support::JudgePicture(
            reference, [&](int x, int y) { return m_raster.Pixel(x, y) == colour; });
    }

    platform::RasterDevice m_raster{100, 70};
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ElementRendererImageTest, MixedDrawingMatchesItsImage) {
    // A frame of lines (cyan), a circle (grey) and a half circle (magenta), judged by geometry.
    std::vector<model::ElementRecord> frame;
    for (auto [x0, y0, x1, y1] :
         {std::array<double, 4>{5, 5, 45, 5}, {45, 5, 45, 30}, {45, 30, 5, 30}, {5, 30, 5, 5}}) {
        frame.push_back(Line(x0, y0, x1, y1, 11));
        Add(frame.back());
    }
    const model::ElementRecord circle = Arc(25, 17, 8, 0, 360, 8);
    Add(circle);
    const model::ElementRecord halfCircle = Arc(70, 20, 12, 0, 180, 9);
    Add(halfCircle);
    model::ElementRecord dashed = Line(55, 40, 95, 40, 5);
    dashed.lineType = 1;
    dashed.line.pitch = 10;
    Add(dashed);
    Add(Auxiliary(5, 45, 45, 45));
    Add(Line(70, 55, 70, 55));
    Add(test_support::Bitmap(10, 50, 18, 58,
                             model::GlobalBitmapBlocks().Add(test_support::Checker24().Bytes())));
    test_support::InstallStrokeFont({{FootCode,
                                      {test_support::MoveWord(0, 100), test_support::DrawWord(0, 0),
                                       test_support::DrawWord(100, 0)}}});
    model::ElementRecord text;
    text.type = model::ElementType::Text;
    text.pen = 4;
    text.layer = test_support::ElementLayer;
    text.text.x = 30;
    text.text.y = 50;
    text.text.width = 10;
    text.text.height = 10;
    text.text.string = "L";
    Add(text);
    Draw();

    for (const auto& [records, colour] :
         {std::pair{frame, test_support::Cyan}, std::pair{std::vector{circle}, test_support::Grey},
          std::pair{std::vector{halfCircle}, test_support::Magenta}}) {
        const test_support::PictureVerdict verdict = JudgeColour(records, colour);
        EXPECT_TRUE(verdict.Holds()) << verdict.Describe() << Art();
    }
    const std::string expected =
        ReadFile(test_support::TestDataFolder() + "/engine/display/element_renderer_mixed.txt");
    const std::string actual = Art();
    if (actual != expected) {
        std::ofstream(test_support::BinaryFolder() + "/element_renderer_mixed.txt") << actual;
    }
    EXPECT_EQ(WithoutJudgedColours(actual), WithoutJudgedColours(expected))
        << "the image drawn is in the build folder";
}

// Kanji of the generated font traced from the stroke-order font, each text at 24 and at 12 mm a
// character: common kanji, and kanji Japan alone simplified.
TEST_F(ElementRendererImageTest, KanjiOfTheGeneratedFontMatchTheirImages) {
    std::string font = ReadFile(test_support::BinaryFolder() + "/share/corvex/R_N_T.QFX");
    ASSERT_FALSE(font.empty());
    for (const auto& [utf8, image] : {std::pair{"漢字東京", "stroke_font_kanji.txt"},
                                      std::pair{"広駅図発", "stroke_font_japanese_forms.txt"}}) {
        SCOPED_TRACE(image);
        model::GlobalStrokeFont().Adopt(std::vector<uint8_t>(font.begin(), font.end()));
        m_raster = platform::RasterDevice(100, 70);
        Layer().currentDrawDC = &m_raster;
        const int first = List().recordCount;
        for (const auto& [y, size] : {std::pair{40.0, 24.0}, std::pair{8.0, 12.0}}) {
            model::ElementRecord text;
            text.type = model::ElementType::Text;
            text.pen = 4;
            text.layer = test_support::ElementLayer;
            text.text.x = 2;
            text.text.y = y;
            text.text.width = size;
            text.text.height = size;
            text.text.string = platform::Utf8ToCp932(utf8).value();
            Add(text);
        }
        Draw(0, first);

        const std::string expected =
            ReadFile(test_support::TestDataFolder() + "/engine/display/" + image);
        const std::string actual = Art();
        if (actual != expected) {
            std::ofstream(test_support::BinaryFolder() + "/" + image) << actual;
        }
        EXPECT_EQ(actual, expected) << "the image drawn is in the build folder";
    }
}

// Lines and arcs of every size the view makes of them, from below a pixel to larger than the
// window, each drawn alone: every pixel drawn lies within one pixel of the exact curve and every
// point of the curve within one pixel of a drawn pixel. Zoomed far in, the world path draws.
TEST_F(ElementRendererImageTest, LinesAndArcsStayWithinOnePixelOfTheirCurves) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_real_distribution<double> angle(0, 360);
    std::uniform_real_distribution<double> sweep(-360, 360);
    int judged = 0;
    for (const double pixelsPerMillimetre : {0.35, 1.0, 2.7, 8.0, 25.0}) {
        Show(0, 0, 100 / pixelsPerMillimetre, 70 / pixelsPerMillimetre, 100, 70);
        const double width = m_view.windowWidth;
        const double height = m_view.windowHeight;
        for (int i = 0; i < 40; ++i) {
            // Radii from a third of a pixel to beyond the window, spread evenly in scale.
            const double radius = std::pow(10.0, -0.5 + 3 * unit(random)) / pixelsPerMillimetre;
            const double cx = width * (-0.2 + 1.4 * unit(random));
            const double cy = height * (-0.2 + 1.4 * unit(random));
            const bool elliptic = i % 4 == 3;
            model::ElementRecord record =
                i % 5 == 0
                    ? Line(cx, cy, cx + radius * std::cos(angle(random)),
                           cy + radius * std::sin(angle(random)), 3)
                    : test_support::ArcRecord(cx, cy, radius, elliptic ? radius * 0.4 : radius,
                                              angle(random), i % 2 == 0 ? 360 : sweep(random),
                                              elliptic ? angle(random) : 0,
                                              {.pen = 3, .layer = test_support::ElementLayer});
            const int first = Add(record);
            m_raster.Fill(platform::White);
            Draw(0, first);
            const test_support::PictureVerdict verdict = JudgeColour({record}, test_support::Green);
            EXPECT_TRUE(verdict.Holds())
                << "at " << pixelsPerMillimetre << " pixels a millimetre, element " << i << "\n"
                << verdict.Describe() << Art();
            ++judged;
        }
    }
    EXPECT_EQ(judged, 200);
}

TEST_F(ElementRendererImageTest, ErasingABitmapLeavesTheBackground) {
    Add(test_support::Bitmap(10, 50, 18, 58,
                             model::GlobalBitmapBlocks().Add(test_support::Checker24().Bytes())));
    Draw();
    EXPECT_EQ(test_support::RasterArt(m_raster, Legend, {10, 12, 18, 20}), "rrrrgggg\n"
                                                                           "rrrrgggg\n"
                                                                           "rrrrgggg\n"
                                                                           "rrrrgggg\n"
                                                                           "bbbb....\n"
                                                                           "bbbb....\n"
                                                                           "bbbb....\n"
                                                                           "bbbb....\n");
    Draw(model::PenModeErase);
    EXPECT_EQ(Art(), test_support::RasterArt(platform::RasterDevice(100, 70), Legend));
}

TEST_F(ElementRendererImageTest, HighlightDrawnTwiceRestoresTheImage) {
    Add(Line(5, 5, 45, 30));
    Add(Arc(60, 35, 10, 30, 250));
    Draw();
    const std::string drawn = Art();
    Draw(model::PenModeHighlight);
    EXPECT_NE(Art(), drawn);
    Draw(model::PenModeHighlight);
    EXPECT_EQ(Art(), drawn);
}

} // namespace
} // namespace display
