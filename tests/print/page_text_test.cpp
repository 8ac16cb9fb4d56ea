// Texts on printed pages through the page renderer: stroke-font characters as page polylines,
// the choice between the stroke font and a TrueType face, and the dry run.

#include "print/page_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "print/page_renderer.h"
#include "tests/print/page_test_support.h"
#include "tests/support/fake_font_engine.h"
#include "tests/support/synthetic_stroke_font.h"

namespace {

using platform::DevicePoint;
using print::RenderDrawingPage;
using print_test::OnLayer;
using test_support::DrawWord;
using test_support::MoveWord;
using test_support::TextRecord;

// "０": a full-width zero; the single-byte "0" draws the same glyph at half width.
constexpr const char* FullWidthZero = "\x82\x4f";
// Strings hold Shift-JIS bytes while the stroke font is keyed by JIS code; 82 4F in the one is
// 2330 in the other. Both constants must name the same character, or the texts find no glyph.
constexpr uint16_t ZeroJis = 0x2330;

// The page is 10 pixels a millimetre, so world (x, y) lands on row 1999 - 10 y.
class PageText : public print_test::PageFixture {
protected:
    // The base class goes first because it resets the drawing state, which would wipe a face name
    // set before it.
    void SetUp() override {
        PageFixture::SetUp();
        // An "L" of half the 128-unit grid: along the baseline, then up its right end.
        test_support::InstallStrokeFont({{ZeroJis, {MoveWord(0, 0), DrawWord(64, 0),
                                                    DrawWord(64, 64)}}});
        // Font numbers of texts count from 1 here: font 1 takes faces[0], while font 0 is the
        // stroke font.
        model::GlobalDrawingState().document.header.fontSlots.faces[0].Set("Gothic");
    }
    // The stroke font is global, not part of the fixture, so it is freed here to keep the glyphs
    // out of later tests.
    void TearDown() override {
        model::FreeStrokeFont();
        PageFixture::TearDown();
    }

    // Places the text at (10, 10), which is pixel (100, 1899), the origin for the expected points
    // below. The flags travel in the line type attribute of the record.
    void AddText(const std::string& string, double w, double h, double spacing = 0,
                 uint16_t font = 0, uint8_t flags = 0) {
        model::TextTail text;
        text.x = 10;
        text.y = 10;
        text.width = w;
        text.height = h;
        text.spacing = spacing;
        text.font = font;
        text.string = string;
        Add(TextRecord(text, OnLayer(1, flags)));
    }

    // Returns the polylines recorded since the last ClearCalls, not just those of this render.
    // Callers comparing several cases must clear the device in between.
    std::vector<std::vector<DevicePoint>> Render() {
        EXPECT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);
        return Polylines();
    }
};

TEST_F(PageText, StrokeCharactersBecomePolylinesOfTheirCells) {
    struct Case {
        const char* name;
        std::string string;
        double spacing;
        std::vector<std::vector<DevicePoint>> expected;
    };
    // A width of 10 mm is 100 pixels, so the 64 units of the glyph give 64 / 128 x 100 = 50
    // pixels, or 25 at half width. With a spacing of 1 mm the second character starts at 100 + 100
    // + 10 = 210.
    const Case cases[] = {
        {"full width: W / 128 across", FullWidthZero, 0, {{{100, 1899}, {150, 1899}, {150, 1849}}}},
        {"half width: W / 256 across", "0", 0, {{{100, 1899}, {125, 1899}, {125, 1849}}}},
        {"the spacing follows each character",
         std::string(FullWidthZero) + "0",
         1,
         {{{100, 1899}, {150, 1899}, {150, 1849}}, {{210, 1899}, {235, 1899}, {235, 1849}}}},
        {"a character the font lacks stays blank", "\x82\x50", 0, {}},
        {"an empty string draws nothing", "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, so that the texts of earlier cases are not drawn again.
        model::DestroyElementList(List());
        ASSERT_NE(model::CreateElementList(List()), nullptr);
        m_device.ClearCalls();
        AddText(c.string, 10, 10, c.spacing);
        EXPECT_EQ(Render(), c.expected);
    }
}

TEST_F(PageText, StFontPlacesCharactersByTheirInk) {
    // The ink of the glyph starts a quarter cell in and is half a cell wide: 25 and 50 pixels.
    test_support::InstallStrokeFont({{ZeroJis, {MoveWord(32, 0), DrawWord(96, 0),
                                                DrawWord(96, 64)}}});
    const std::string two = std::string(FullWidthZero) + FullWidthZero;
    struct Case {
        const char* name;
        int16_t mode;
        std::string string;
        std::vector<int> inkLeft; // of each character, x in pixels
    };
    // Cells start at 100 and 210, so fixed cells put the ink at 125 and 235. Mode 1 lets the ink
    // fill 100 to 310, and the last box, 50 wide, starts at 260. Mode 7 goes on after ink and
    // spacing: 100 + 50 + 10 = 160. With one character there is nothing to spread, and it stays at
    // 125.
    const Case cases[] = {
        {"0: fixed cells", 0, two, {125, 235}},
        {"1: ink spread over the nominal length of 210 pixels", 1, two, {100, 260}},
        {"7: ink boxes one spacing apart from the start", 7, two, {100, 160}},
        {"a single character keeps its cell", 1, FullWidthZero, {125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::DestroyElementList(List());
        ASSERT_NE(model::CreateElementList(List()), nullptr);
        m_device.ClearCalls();
        m_print.stFont = c.mode;
        AddText(c.string, 10, 10, 1);
        const std::vector<std::vector<DevicePoint>> lines = Render();
        ASSERT_EQ(lines.size(), c.inkLeft.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const int x = c.inkLeft[i];
            // Only the position depends on the mode: the glyph keeps its 50 pixels of width and
            // height.
            EXPECT_EQ(lines[i], (std::vector<DevicePoint>{{x, 1899}, {x + 50, 1899}, {x + 50, 1849}}));
        }
    }
}

TEST_F(PageText, VerticalCharactersStepDownByHeightAndSpacing) {
    // 10 pixels high with 2 pixels between: the baselines lie 10 and 22 pixels below the point.
    test_support::InstallStrokeFont({{ZeroJis, {MoveWord(0, 0), DrawWord(64, 0)}}});
    // The first baseline is one character height below the text's point, row 1899 + 10 = 1909, and
    // the next follows after height and spacing, 1909 + 12 = 1921. Both characters start in column
    // 100.
    AddText(std::string(FullWidthZero) + FullWidthZero, 1, 1, 0.2, 0, model::TextVerticalFlag);
    const std::vector<std::vector<DevicePoint>> expected = {{{100, 1909}, {105, 1909}},
                                                            {{100, 1921}, {105, 1921}}};
    EXPECT_EQ(Render(), expected);
}

// The word marked true is a point the arc passes through, not a corner. The circle through (0,
// 64), (32, 96) and (64, 64) has its centre at (32, 64) and a radius of 32 units, which is 25
// pixels.
TEST_F(PageText, ArcWordsAreCutIntoChordsOnTheirCircle) {
    // A half circle of 25 pixels round (125, 150).
    test_support::InstallStrokeFont(
        {{ZeroJis, {MoveWord(0, 64), DrawWord(32, 96, true), DrawWord(64, 64)}}});
    AddText(FullWidthZero, 10, 10);
    const std::vector<std::vector<DevicePoint>> lines = Render();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(lines[0].size(), 6u);
    EXPECT_EQ(lines[0].front(), (DevicePoint{100, 1849}));
    EXPECT_EQ(lines[0].back(), (DevicePoint{150, 1849}));
    for (const DevicePoint& p : lines[0]) {
        // Rows are turned back to upward y before measuring. The tolerance of 1.5 allows for
        // points rounded to whole pixels.
        const double r = std::hypot(p.x - 125.0, (1999 - p.y) - 150.0);
        EXPECT_NEAR(r, 25, 1.5) << p.x << "," << p.y;
    }
}

// At 0.7 mm the text is 7 pixels high and falls back to strokes; 64 / 128 x 7 = 3.5 is cut to 3,
// hence 103 and 1896. At 1 mm it has 10 pixels, stays TrueType and leaves no polyline.
TEST_F(PageText, TrueTypeTextsBelowEightPixelsUseTheStrokeFont) {
    // No font engine: a TrueType text can only show through the stroke font.
    AddText(FullWidthZero, 0.7, 0.7, 0, 1);
    AddText(FullWidthZero, 1, 1, 0, 1);
    const std::vector<std::vector<DevicePoint>> expected = {{{100, 1899}, {103, 1899}, {103, 1896}}};
    EXPECT_EQ(Render(), expected);
}

// No font engine is installed, so the answer can come only from the stroke glyphs: the text counts
// as content when its character has one, although a real print would use the TrueType face.
TEST_F(PageText, DryRunOfTrueTypeTextTestsItsStrokeOutlines) {
    struct Case {
        const char* name;
        const char* string;
        int16_t expected;
    };
    const Case cases[] = {
        {"a drawn outline reaches the tile", FullWidthZero, -1},
        {"a character without a stroke glyph", "\x82\x50", 0},
    };
    m_job.countOnly = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::DestroyElementList(List());
        ASSERT_NE(model::CreateElementList(List()), nullptr);
        AddText(c.string, 10, 10, 0, 1);
        // The first case leaves this set, so it is cleared to start each dry run from the same
        // state.
        m_job.tileHasContent = 0;
        EXPECT_EQ(RenderDrawingPage(m_print, m_job, nullptr), c.expected);
    }
    EXPECT_TRUE(m_device.Calls().empty());
}

TEST_F(PageText, TrueTypeCharactersAreFilledInThePenColour) {
    test_support::FakeFontEngine engine;
    engine.m_metrics = {100, 80, 20, 0, 50};
    engine.m_glyphs[0x824F] = {{10, 80, 10}, test_support::RectangleOutline(10, 0, 90, 80)};
    platform::InstallFontEngine(&engine);
    AddText(FullWidthZero, 10, 10, 0, 1);
    // An EXPECT rather than an ASSERT, so that a failure still reaches the line that uninstalls
    // the engine. The engine is a local object and must not stay installed after the test.
    EXPECT_EQ(RenderDrawingPage(m_print, m_job, nullptr), 0);
    platform::InstallFontEngine(nullptr);
    ASSERT_FALSE(engine.m_created.empty());
    EXPECT_EQ(engine.m_created.front().faceName, "Gothic");
    // 10 mm at 10 pixels a millimetre. The width asked for is half of the 100 pixel cell of a
    // full-width character.
    EXPECT_EQ(engine.m_created.front().height, 100);
    EXPECT_EQ(engine.m_created.front().width, 50);
    // Pen 1 has colour number 1, which pages print as colour 4.
    bool filled = false;
    // One matching stroke is enough. The fixture gives each pen entry a different red value, so
    // the colour of entry 4 cannot be mistaken for another pen's.
    for (const platform::DrawCall& call : m_device.Calls()) {
        filled = filled || (call.kind == platform::DrawCallKind::LineTo &&
                            call.pen.color == m_print.penColors[4]);
    }
    EXPECT_TRUE(filled) << m_device.Describe();
}

} // namespace

namespace {

// Ink twice as wide as the font's width; the space has an ink of 1 and a C width of that.
class ScalingFont final : public platform::TrueTypeFont {
public:
    explicit ScalingFont(platform::LogFont description) : m_description(std::move(description)) {}
    const platform::LogFont& Description() const override { return m_description; }
    bool OutlineMetrics(platform::OutlineTextMetrics& metrics) const override {
        metrics = {};
        return true;
    }
    // Ink grows by 2 for each step of width, so only even targets can be met exactly. The space
    // keeps an ink of 1 at any width, so a search that looked at its ink would never reach a
    // target.
    bool CharAbcWidths(uint16_t code, platform::AbcWidths& widths) const override {
        const int w = 2 * m_description.width;
        widths = code == ' ' ? platform::AbcWidths{0, 1, w} : platform::AbcWidths{0, w, 0};
        return true;
    }
    bool GlyphOutlineOf(uint16_t, platform::GlyphOutline&) const override { return false; }
    int TextExtent(std::string_view) const override { return 0; }

private:
    platform::LogFont m_description;
};

class ScalingEngine final : public platform::FontEngine {
public:
    std::unique_ptr<platform::TrueTypeFont> CreateFont(const platform::LogFont& d) const override {
        ++made;
        return std::make_unique<ScalingFont>(d);
    }
    std::vector<platform::InstalledFamily> Families() const override { return {}; }
    // Mutable because CreateFont is const; it counts the fonts a search tries.
    mutable int made = 0;
};

TEST(MeasureTrueTypeChar, FitsTheInkToTheTarget) {
    struct Case {
        const char* name;
        uint16_t code;
        int start;
        int target;
        int width;
    };
    // With ink at twice the width, 30 needs 15. For 31, width 15 gives 30 and 16 gives 32, so 16
    // is taken. The space reaches 20 through its C width at 10. The last case searches downward,
    // from 40 to 3, with a two-byte code.
    const Case cases[] = {
        {"reached exactly", 'A', 5, 30, 15},
        {"from width 0", 'A', 0, 40, 20},
        {"no width gives it: the narrowest wider", 'A', 5, 31, 16},
        {"the space by its C width", ' ', 3, 20, 10},
        {"narrower", 0x8250, 40, 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScalingEngine engine;
        platform::LogFont description;
        description.width = c.start;
        // The description is both input and result: it brings the starting width and leaves with
        // the one found, which must agree with the font returned.
        const auto font = print::MeasureTrueTypeChar(engine, c.code, c.target, description);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(description.width, c.width);
        EXPECT_EQ(font->Description().width, c.width);
        // Bounds the cost of the search: going from 40 to 3 one width at a time would create more
        // than 30 fonts.
        EXPECT_LE(engine.made, 12);
    }
}

} // namespace
