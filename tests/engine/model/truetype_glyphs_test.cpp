/*
 * Checks the measuring of TrueType glyphs at three levels. Hand-made outlines go straight into the
 * ink and profile functions, a fake font engine supplies glyphs with round numbers for the loading
 * and string measurements, and the installed IPA Gothic is compared with known glyph boxes. String
 * measurements scale the font's advances so that their sum matches the nominal length of the text,
 * and the expected ink follows from that factor. One further test covers the list of font
 * families.
 */
#include "engine/model/truetype_glyphs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/system_font_catalog.h"
#include "engine/model/text_metrics.h"
#include "platform/freetype_fonts.h"
#include "tests/support/element_records.h"
#include "tests/support/face_metrics_fixture.h"
#include "tests/support/fake_font_engine.h"

namespace model {
namespace {

using test_support::FakeFontEngine;
using test_support::FakeGlyph;
using test_support::RectangleOutline;

constexpr double Tolerance = 1e-9;

ElementRecord Text(std::string string, double width, double height, double spacing = 0,
                   uint16_t font = 1) {
    return test_support::TextRecord({.width = width,
                                     .height = height,
                                     .spacing = spacing,
                                     .font = font,
                                     .string = std::move(string)});
}

void ExpectInk(const InkBox& ink, double width, double height, double left, double lower) {
    EXPECT_NEAR(ink.width, width, Tolerance);
    EXPECT_NEAR(ink.height, height, Tolerance);
    EXPECT_NEAR(ink.left, left, Tolerance);
    EXPECT_NEAR(ink.lower, lower, Tolerance);
}

TEST(TrueTypeGlyphInk, ScalesShiftsSlantsAndTurnsThePoints) {
    const platform::GlyphOutline box = RectangleOutline(0, 0, 10, 20);
    ElementRecord text = Text("A", 10, 10);
    // The first two numbers scale x and y, and the third is added to y before scaling. The box of
    // 10 by 20 becomes 20 by 10, and its lower edge lies at (0 + 4) * 0.5 = 2.
    OutlineScale scale{2, 0.5, 4, 0, 0};
    ExpectInk(TrueTypeGlyphInk(text, box, scale), 20, 10, 0, 2);

    OutlineScale slanted = scale;
    // At 45 degrees a point moves right by its height. The lower edge at y = 2 moves by 2 and the
    // upper edge at 12 by 12, so the ink runs from 2 to 32.
    slanted.slant = 45;
    ExpectInk(TrueTypeGlyphInk(text, box, slanted), 30, 10, 2, 2);

    OutlineScale moved = scale;
    moved.penOffset = 5;
    ExpectInk(TrueTypeGlyphInk(text, box, moved), 20, 10, 5, 2);
    text.lineType = TextVerticalFlag;
    // In vertical text the pen offset leads downward: the lower edge goes from 2 to 2 - 5 = -3,
    // and x stays.
    ExpectInk(TrueTypeGlyphInk(text, box, moved), 20, 10, 0, -3);

    text.lineType = 0;
    text.text.direction = 90;
    // The quarter turn maps (x, y) to (-y, x), so the y range 2 to 12 becomes the x range -12 to
    // -2.
    ExpectInk(TrueTypeGlyphInk(text, box, scale), 10, 20, -12, 0);

    ExpectInk(TrueTypeGlyphInk(text, {}, scale), 0, 0, 0, 0);
}

TEST(TrueTypeGlyphProfile, LowBandsWithoutInkTakeTheFirstInkedBand) {
    ElementRecord text = Text("A", 20, 20);
    GlyphProfile profile = TrueTypeGlyphProfile(text, FullWidthClass,
                                                RectangleOutline(2, 12, 8, 18), {1, 1, 0, 0, 0}, 2);
    // Two bands split the height of 20 at y = 10. The rectangle from 12 to 18 lies in the upper
    // one, and the lower band copies its edges.
    EXPECT_EQ(profile.left, (std::vector<double>{2, 2}));
    EXPECT_EQ(profile.right, (std::vector<double>{8, 8}));

    GlyphProfile empty = TrueTypeGlyphProfile(text, HalfWidthClass, {}, {1, 1, 0, 0, 0}, 2);
    EXPECT_EQ(empty.right, (std::vector<double>{2.5, 2.5}));
}

class FakeFaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The three numbers are the blank before the ink, the ink width and the blank after it,
        // and their sum of 40 is the advance. The other glyphs cover a blank, a zero advance and a
        // glyph whose outline cannot be had.
        m_engine.m_glyphs['A'] = {{10, 20, 10}, RectangleOutline(10, 0, 30, 32)};
        m_engine.m_glyphs[' '] = {{0, 0, 40}, {}};
        m_engine.m_glyphs['0'] = {{0, 0, 0}, RectangleOutline(0, 0, 4, 4)};
        m_engine.m_glyphs['!'] = {{0, 0, 20}, {}, false};
    }

    std::unique_ptr<platform::TrueTypeFont> Font() const { return m_engine.CreateFont({}); }

    FakeFontEngine m_engine;
};

TEST_F(FakeFaceTest, GlyphUnitsComeFromTheCellAndTheAdvance) {
    std::unique_ptr<platform::TrueTypeFont> font = Font();
    TrueTypeGlyph glyph;
    ASSERT_TRUE(LoadTrueTypeGlyph('A', *font, glyph));
    EXPECT_TRUE(glyph.hasOutline);
    EXPECT_EQ(glyph.cellIncX, 40);
    EXPECT_EQ(glyph.verticalUnit, 40);
    EXPECT_EQ(glyph.descent, 8);

    // A glyph without an advance takes the cell as its unit instead of dividing by zero.
    ASSERT_TRUE(LoadTrueTypeGlyph('0', *font, glyph));
    EXPECT_EQ(glyph.verticalUnit, 40);
    EXPECT_EQ(glyph.descent, 8);

    ASSERT_TRUE(LoadTrueTypeGlyph('!', *font, glyph));
    // A glyph without an outline still loads and is just marked so. A character the font does not
    // know makes the load fail.
    EXPECT_FALSE(glyph.hasOutline);
    EXPECT_FALSE(LoadTrueTypeGlyph('?', *font, glyph));
}

TEST_F(FakeFaceTest, CharMetricsGiveInkAndGapsOfEachCharacter) {
    platform::LogFont description;
    // The text direction must not reach the font that is measured: turned glyphs would give turned
    // ink. The engine is therefore expected to see an escapement of 0.
    description.escapement = 900;
    ElementRecord text = Text("AA", 10, 40);
    std::vector<TrueTypeCharMetrics> metrics =
        MeasureTrueTypeChars(text, TextProfileBands, m_engine, description);
    ASSERT_EQ(metrics.size(), 2u);
    // k = (5 + 5) / (40 + 40): the ink of 'A' runs from 10 k to 30 k.
    EXPECT_EQ(metrics[0], (TrueTypeCharMetrics{'A', 1.25, 2.5, 1.25, 1.25}));
    EXPECT_EQ(metrics[1], (TrueTypeCharMetrics{'A', 1.25, 2.5, 1.25, 7.5}));
    ASSERT_EQ(m_engine.m_created.size(), 1u);
    EXPECT_EQ(m_engine.m_created[0].escapement, 0);
}

TEST_F(FakeFaceTest, CharMetricsOfBlankAndZeroWidthGlyphsStayFinite) {
    ElementRecord text = Text(" 0!A", 10, 40);
    std::vector<TrueTypeCharMetrics> metrics =
        MeasureTrueTypeChars(text, TextProfileBands, m_engine, {});
    ASSERT_EQ(metrics.size(), 4u);
    // A blank gets the width of an empty glyph, a quarter of its half-width cell: 5 / 4 = 1.25.
    EXPECT_EQ(metrics[0], (TrueTypeCharMetrics{' ', 0, 1.25, 0, 0}));
    for (const TrueTypeCharMetrics& m : metrics) {
        EXPECT_TRUE(std::isfinite(m.inkLeft) && std::isfinite(m.inkWidth) && std::isfinite(m.gap))
            << m.code;
    }
    EXPECT_EQ(metrics[2].inkWidth, 1.25); // no outline: an empty glyph

    EXPECT_TRUE(MeasureTrueTypeChars(Text("", 10, 40), TextProfileBands, m_engine, {}).empty());
    // An engine that cannot make the font gives an empty list, the same result as an empty text,
    // so callers cannot tell the two apart by the list.
    m_engine.m_makesFonts = false;
    EXPECT_TRUE(MeasureTrueTypeChars(text, TextProfileBands, m_engine, {}).empty());
}

TEST_F(FakeFaceTest, TextMeasuresUseTheFontOfTrueTypeTexts) {
    std::unique_ptr<platform::TrueTypeFont> font = Font();
    ElementRecord text = Text("AA", 10, 40, 1);
    TextGlyphMeasure measure = MeasureTextGlyphs(text, font.get(), 40, false);
    // The factor is again 10 / 80, so two inks of 20 units add up to 2 * 2.5 = 5. Measured from
    // first to last ink, the spacing of 1 comes on top and gives 6.
    EXPECT_DOUBLE_EQ(measure.total, 5);
    EXPECT_DOUBLE_EQ(measure.height, 40);
    EXPECT_DOUBLE_EQ(measure.length, 0);
    EXPECT_DOUBLE_EQ(MeasureTextInk(text, TextProfileBands, font.get(), 40, false), 6);
}

TEST(SystemFontCatalog, ListsTheEngineFamiliesWithTheirKinds) {
    FakeFontEngine engine;
    engine.m_families = {{"IPAGothic", true}, {"Fixed", false}};
    SystemFontCatalog catalog(engine);
    std::vector<FontFamily> families = catalog.Families();
    ASSERT_EQ(families.size(), 2u);
    EXPECT_EQ(families[0].faceName, "IPAGothic");
    EXPECT_EQ(families[0].kinds, TrueTypeFontKind);
    EXPECT_EQ(families[1].kinds, RasterFontKind);
}

// The installed IPA Gothic against what fontTools reads from the face.
class IpaGothicInk : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests index this list up to 3, so a fixture of another size stops them here.
        ASSERT_EQ(m_fixture.glyphs.size(), 4u);
        platform::LogFont description;
        description.height = m_fixture.CellHeight(); // one unit per font unit
        description.faceName = "IPAGothic";
        m_font = m_engine.CreateFont(description);
        ASSERT_NE(m_font, nullptr);
    }

    // The engine is declared before the font, so the font it made is destroyed first.
    platform::FreeTypeFontEngine m_engine;
    test_support::FaceMetricsFixture m_fixture = test_support::IpaGothicFixture();
    std::unique_ptr<platform::TrueTypeFont> m_font;
};

TEST_F(IpaGothicInk, InkBoxesMatchTheFacesGlyphBoxes) {
    ElementRecord text = Text("A", 10, 10);
    for (const auto& glyph : m_fixture.glyphs) {
        SCOPED_TRACE(glyph.code);
        platform::GlyphOutline outline;
        ASSERT_TRUE(m_font->GlyphOutlineOf(glyph.code, outline));
        // With scale 1 and no shift the ink is in font units and compares directly with the
        // fixture. The tolerance of 0.5 allows for rounding to whole units.
        InkBox ink = TrueTypeGlyphInk(text, outline, {1, 1, 0, 0, 0});
        EXPECT_NEAR(ink.left, glyph.xMin, 0.5);
        EXPECT_NEAR(ink.lower, glyph.yMin, 0.5);
        EXPECT_NEAR(ink.width, glyph.xMax - glyph.xMin, 0.5);
        EXPECT_NEAR(ink.height, glyph.yMax - glyph.yMin, 0.5);
    }
}

TEST_F(IpaGothicInk, TextInkIsScaledToTheNominalLength) {
    const auto& a = m_fixture.glyphs[0];
    const auto& day = m_fixture.glyphs[3];
    ElementRecord text = Text("A\x93\xfa", 10, 10);
    // The single-byte 'A' counts 5 and the double-byte kanji 10, and k spreads these 15 units over
    // both advances. The blank beside the ink takes part in the advances but not in the total.
    double k = (5.0 + 10.0) / (a.advance + day.advance);
    double expected = k * ((a.xMax - a.xMin) + (day.xMax - day.xMin));
    TextGlyphMeasure measure = MeasureTextGlyphs(text, m_font.get(), m_fixture.CellHeight(), false);
    EXPECT_NEAR(measure.total, expected, 0.01);
}

} // namespace
} // namespace model
