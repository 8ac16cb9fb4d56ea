#include <gtest/gtest.h>

#include <fstream>
#include <map>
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
#include "tests/support/synthetic_stroke_font.h"
#include "tests/support/test_paths.h"

namespace display {
namespace {

using test_support::Arc;
using test_support::Auxiliary;
using test_support::Line;

constexpr uint16_t FootCode = 0x234C; // 'L'

const std::map<platform::Color, char> Legend = {
    {platform::White, '.'},      {test_support::Red, 'r'},    {test_support::Green, 'g'},
    {platform::Black, '#'},      {test_support::Orange, 'o'}, {test_support::Blue, 'b'},
    {test_support::Magenta, 'm'}};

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

    platform::RasterDevice m_raster{100, 70};
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ElementRendererImageTest, MixedDrawingMatchesItsImage) {
    for (auto [x0, y0, x1, y1] :
         {std::array<double, 4>{5, 5, 45, 5}, {45, 5, 45, 30}, {45, 30, 5, 30}, {5, 30, 5, 5}}) {
        Add(Line(x0, y0, x1, y1));
    }
    Add(Arc(25, 17, 8, 0, 360, 3));
    Add(Arc(70, 20, 12, 0, 180, 1));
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

    const std::string expected =
        ReadFile(test_support::TestDataFolder() + "/engine/display/element_renderer_mixed.txt");
    const std::string actual = Art();
    if (actual != expected) {
        std::ofstream(test_support::BinaryFolder() + "/element_renderer_mixed.txt") << actual;
    }
    EXPECT_EQ(actual, expected) << "the image drawn is in the build folder";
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
