/*
 * Checks how text records are measured, first from nominal character cells and then from the ink
 * of stroke glyphs. The nominal tests cover character counts, lengths and the box around turned,
 * slanted and vertical text. The glyph tests pass word lists directly and check ink boxes and the
 * left and right ink edges in horizontal bands. The TextInk fixture installs a small global stroke
 * font, because the measurements of whole strings load their glyphs from there when they get no
 * TrueType font.
 */
#include "engine/model/text_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/model/stroke_font.h"
#include "tests/support/element_records.h"
#include "tests/support/synthetic_stroke_font.h"

namespace model {
namespace {

constexpr double Tolerance = 1e-9;
// "一" (a double-byte character) in code page 932.
const std::string Kanji = "\x88\xea";

ElementRecord Text(std::string string, double width, double height, double spacing = 0) {
    return test_support::TextRecord(
        {.width = width, .height = height, .spacing = spacing, .string = std::move(string)});
}

ElementRecord Vertical(ElementRecord r) {
    r.lineType |= TextVerticalFlag;
    return r;
}

uint16_t Move(int x, int y) {
    return EncodeStrokeWord({x, y, false, false});
}
uint16_t Draw(int x, int y, bool arc = false) {
    return EncodeStrokeWord({x, y, true, arc});
}

void ExpectBox(const WindowRect& box, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(box.x0, x0, Tolerance);
    EXPECT_NEAR(box.y0, y0, Tolerance);
    EXPECT_NEAR(box.x1, x1, Tolerance);
    EXPECT_NEAR(box.y1, y1, Tolerance);
}

TEST(TextMetrics, CountsAndNominalLengths) {
    ElementRecord text = Text(Kanji + "AB", 10, 10, 1);
    // The counters start at -1 so that a counter the call leaves unwritten shows up, even where
    // the expected count is 0.
    double singleByte = -1;
    double second = -1;
    double doubleByte = -1;
    EXPECT_EQ(CountTextChars(text, singleByte, second, doubleByte), 3);
    EXPECT_EQ(singleByte, 2);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(doubleByte, 1);
    EXPECT_EQ(CharacterCount(text), 3);
    EXPECT_EQ(TextCharCount(text), 3);
    // A single-byte character takes half the nominal width: 10 + 5 + 5 plus two spacings of 1
    // gives 22. In vertical text each character advances by the full height instead, so the length
    // is 3 * 10 + 2 = 32.
    EXPECT_DOUBLE_EQ(HorizontalTextLength(text), 22);
    EXPECT_DOUBLE_EQ(TextLength(text), 22);
    EXPECT_DOUBLE_EQ(TextLength(Vertical(text)), 32);
    // A lead byte without its trail byte is not a character.
    EXPECT_EQ(CharacterCount(Text("A\x88", 10, 10)), 1);
}

TEST(TextMetrics, TextBoxOfHorizontalAndTurnedText) {
    ElementRecord text = Text(Kanji + "AB", 10, 5, 1);
    text.text.x = 100;
    text.text.y = 50;
    ExpectBox(TextBox(text), 100, 50, 122, 55);

    // Turned by 90 degrees, the length of 22 runs up from y = 50 to 72 and the height of 5 reaches
    // left from x = 100 to 95.
    text.text.direction = 90;
    ExpectBox(TextBox(text), 95, 50, 100, 72);

    text.text.direction = 0;
    // A slant of 45 degrees shifts the top edge by the height, 5 * tan 45 = 5, so the box grows to
    // the right; a negative slant makes it grow to the left.
    text.text.slant = 45;
    ExpectBox(TextBox(text), 100, 50, 127, 55);
    text.text.slant = -45;
    ExpectBox(TextBox(text), 95, 50, 122, 55);
}

TEST(TextMetrics, VerticalTextBoxTakesItsColumnFromTheWidestCharacter) {
    ElementRecord mixed = Vertical(Text(Kanji + "AB", 10, 10, 1));
    ExpectBox(TextBox(mixed), 0, -32, 10, 0);

    // Without a double-byte character the column is half as wide, 5 instead of 10. Measuring the
    // same record twice shows that the first call leaves nothing behind that changes the second.
    ElementRecord narrow = Vertical(Text("ABC", 10, 10, 1));
    WindowRect first = TextBox(narrow);
    ExpectBox(first, 0, -32, 5, 0);
    WindowRect second = TextBox(narrow);
    ExpectBox(second, first.x0, first.y0, first.x1, first.y1);
}

TEST(StrokeGlyphBounds, MeasuresTheSquareInEachWidthClass) {
    ElementRecord text = Text("A", 128, 128);
    std::span<const uint16_t> square(DefaultStrokeGlyph);
    // Glyphs lie on a grid of 128 units, so a text size of 128 keeps their coordinates. The square
    // runs from 48 to 80 both ways; the half-width class halves x alone, and class 0 halves x and
    // y. An InkBox lists width, height, left and lower.
    EXPECT_EQ(StrokeGlyphBounds(text, square, FullWidthClass, false), (InkBox{32, 32, 48, 48}));
    EXPECT_EQ(StrokeGlyphBounds(text, square, HalfWidthClass, false), (InkBox{16, 32, 24, 48}));
    EXPECT_EQ(StrokeGlyphBounds(text, square, 0, false), (InkBox{16, 16, 24, 24}));

    // Mirrored text measures toward the negative side, from its edge nearest the origin.
    ElementRecord mirrored = Text("A", -128, 128);
    EXPECT_EQ(StrokeGlyphBounds(mirrored, square, FullWidthClass, false),
              (InkBox{-32, 32, -48, 48}));
}

TEST(StrokeGlyphBounds, EmptyGlyphIsAQuarterOfTheCellWide) {
    ElementRecord text = Text("A", 10, 8);
    // Moves draw nothing, so this list counts as empty. The width is a quarter of the cell: 10 / 4
    // = 2.5, or 5 / 4 = 1.25 in the half-width class.
    const std::vector<uint16_t> movesOnly = {Move(10, 10), Move(20, 20)};
    EXPECT_EQ(StrokeGlyphBounds(text, {}, FullWidthClass, false), (InkBox{2.5, 8, 0, 0}));
    EXPECT_EQ(StrokeGlyphBounds(text, movesOnly, HalfWidthClass, false), (InkBox{1.25, 8, 0, 0}));
}

TEST(StrokeGlyphBounds, ArcWordsFollowTheArcSwitch) {
    ElementRecord text = Text("A", 128, 128);
    // Collinear points make no circle: the arc becomes the stroke to the next point only.
    const std::vector<uint16_t> collinear = {Move(0, 0), Draw(100, 0, true), Draw(50, 0)};
    // With arcs on, the stroke goes from 0 straight to 50 and the point at 100 is left out. With
    // arcs off, both draws count and the ink reaches 100.
    EXPECT_DOUBLE_EQ(StrokeGlyphBounds(text, collinear, FullWidthClass, true).width, 50);
    EXPECT_DOUBLE_EQ(StrokeGlyphBounds(text, collinear, FullWidthClass, false).width, 100);
    // A real arc counts its three points.
    const std::vector<uint16_t> arc = {Move(0, 0), Draw(50, 50, true), Draw(100, 0)};
    EXPECT_EQ(StrokeGlyphBounds(text, arc, FullWidthClass, true), (InkBox{100, 50, 0, 0}));
    // An arc word at the end of the list is a plain draw.
    const std::vector<uint16_t> last = {Move(0, 0), Draw(30, 40, true)};
    EXPECT_EQ(StrokeGlyphBounds(text, last, FullWidthClass, true), (InkBox{30, 40, 0, 0}));
}

TEST(StrokeGlyphProfile, BandsAboveTheInkRepeatTheHighestInkedBand) {
    ElementRecord text = Text("A", 128, 128);
    const std::vector<uint16_t> lowerHalf = {Move(10, 0), Draw(30, 60)};
    GlyphProfile profile = StrokeGlyphProfile(text, lowerHalf, FullWidthClass, 6, false);
    ASSERT_EQ(profile.left.size(), 6u);
    // Band 0 is the lowest and each band is 128 / 6, about 21.3, high. The stroke ends at y = 60
    // inside band 2, which starts at about 42.7, so bands 3 to 5 hold no ink and copy band 2.
    const double band = 128.0 / 6;
    auto xAt = [](double y) { return 10 + 20 * y / 60; };
    EXPECT_NEAR(profile.left[0], 10, 1e-6);
    EXPECT_NEAR(profile.right[0], xAt(band), 1e-6);
    EXPECT_NEAR(profile.left[2], xAt(2 * band), 1e-6);
    EXPECT_NEAR(profile.right[2], 30, 1e-6);
    for (size_t b = 3; b < 6; ++b) {
        EXPECT_EQ(profile.left[b], profile.left[2]);
        EXPECT_EQ(profile.right[b], profile.right[2]);
    }
}

TEST(StrokeGlyphProfile, EmptyLowestBandsTakeTheFirstInkedBandAbove) {
    ElementRecord text = Text("A", 128, 128);
    const std::vector<uint16_t> high = {Move(40, 100), Draw(60, 120)};
    GlyphProfile profile = StrokeGlyphProfile(text, high, FullWidthClass, 6, false);
    // Band 4 runs from about 85.3 to 106.7 and contains the lower end of the stroke at y = 100, so
    // it is the first band with ink.
    EXPECT_NEAR(profile.left[4], 40, 1e-6);
    for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(profile.left[b], profile.left[4]);
        EXPECT_EQ(profile.right[b], profile.right[4]);
    }
}

TEST(StrokeGlyphProfile, EmptyGlyphHasTheEmptyWidthInEveryBand) {
    ElementRecord text = Text("A", -20, 10);
    GlyphProfile full = StrokeGlyphProfile(text, {}, FullWidthClass, 6, false);
    GlyphProfile half = StrokeGlyphProfile(text, {}, HalfWidthClass, 6, false);
    EXPECT_EQ(full.left, std::vector<double>(6, 0.0));
    // The negative width of mirrored text is taken as positive here: 20 / 4 = 5, and half of that
    // for the half-width class.
    EXPECT_EQ(full.right, std::vector<double>(6, 5.0));
    EXPECT_EQ(half.right, std::vector<double>(6, 2.5));
}

// A stroke font installed for the measurements that load glyphs: 'I' is a bar at the middle of
// the cell, 'L' a bar at the left with a foot to the middle at the bottom, "一" a long stroke.
class TextInk : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::InstallStrokeFont({
            {0x2349, {Move(64, 0), Draw(64, 100)}},            // 'I'
            {0x234C, {Move(0, 100), Draw(0, 0), Draw(64, 0)}}, // 'L'
            {0x306C, {Move(8, 64), Draw(120, 64)}},            // "一"
        });
    }
    void TearDown() override { FreeStrokeFont(); }
};

TEST_F(TextInk, SingleCharacterMeasuresFromItsFirstToItsLastInk) {
    // The left edge comes from the upright's bands, the right edge from the foot's band.
    ElementRecord text = Text("L", 128, 128, 3);
    EXPECT_NEAR(MeasureTextInk(text, TextProfileBands, nullptr, 0, false), 32, 1e-9);
}

TEST_F(TextInk, InkOfNeighboursSitsOneSpacingApart) {
    ElementRecord bars = Text("II", 20, 20, 1.5);
    // The bars have no width of their own, so the distance between them is the whole result and
    // the text width of 20 has no part in it.
    EXPECT_NEAR(MeasureTextInk(bars, TextProfileBands, nullptr, 0, false), 1.5, 1e-9);
    // The bar keeps 1.5 from the end of the foot of 'L', the ink of 'L' nearest to it.
    ElementRecord mixed = Text("LI", 128, 128, 1.5);
    EXPECT_NEAR(MeasureTextInk(mixed, TextProfileBands, nullptr, 0, false), 32 + 1.5, 1e-9);
    EXPECT_EQ(MeasureTextInk(Vertical(bars), TextProfileBands, nullptr, 0, false), 0);
    EXPECT_EQ(MeasureTextInk(Text("", 20, 20), TextProfileBands, nullptr, 0, false), 0);
}

TEST_F(TextInk, GlyphMeasureSumsInkAndSpacing) {
    ElementRecord text = Text(Kanji + "L", 128, 128, 2);
    TextGlyphMeasure horizontal = MeasureTextGlyphs(text, nullptr, 0, false);
    // The long stroke is 120 - 8 = 112 wide at full width, and the foot of 'L' is 64 / 2 = 32 at
    // half width. Spacing enters the length but not the total.
    EXPECT_DOUBLE_EQ(horizontal.total, 112 + 32);
    EXPECT_DOUBLE_EQ(horizontal.width, 112 + 32);
    EXPECT_DOUBLE_EQ(horizontal.height, 128);
    EXPECT_DOUBLE_EQ(horizontal.length, 112 + 32 + 2);

    TextGlyphMeasure vertical = MeasureTextGlyphs(Vertical(text), nullptr, 0, false);
    // Down a vertical column the ink heights are summed: 0 for the flat stroke and 100 for 'L'.
    EXPECT_DOUBLE_EQ(vertical.total, 0 + 100);
    EXPECT_DOUBLE_EQ(vertical.width, 128);
    EXPECT_DOUBLE_EQ(vertical.length, 100 + 2);
}

TEST_F(TextInk, CharacterBoxesGiveTheBlankAroundTheInk) {
    ElementRecord text = Text("IL", 128, 128);
    CharacterInkSpaces bar = GetTextCharacterBoxes(text, 1, false);
    // Characters are numbered from 1. The half-width cell is 64 wide and the bar stands at 64 / 2
    // = 32, which leaves 32 blank on both sides.
    EXPECT_DOUBLE_EQ(bar.before, 32);
    EXPECT_DOUBLE_EQ(bar.inkWidth, 0);
    EXPECT_DOUBLE_EQ(bar.afterHorizontal, 32);
    EXPECT_DOUBLE_EQ(bar.inkHeight, 100);
    EXPECT_DOUBLE_EQ(bar.afterVertical, 0);

    CharacterInkSpaces foot = GetTextCharacterBoxes(Vertical(text), 2, false);
    // In vertical text the blank before the ink lies above it: 128 - 100 = 28.
    EXPECT_DOUBLE_EQ(foot.before, 28);
    EXPECT_DOUBLE_EQ(foot.left, 0);
    EXPECT_DOUBLE_EQ(foot.afterHorizontal, 32);

    CharacterInkSpaces none = GetTextCharacterBoxes(text, 3, false);
    EXPECT_EQ(none.inkHeight, 0);
    // Numbers outside the string, here 0 and 3 for two characters, give a result without ink.
    EXPECT_EQ(GetTextCharacterBoxes(text, 0, false).inkHeight, 0);
}

} // namespace
} // namespace model
