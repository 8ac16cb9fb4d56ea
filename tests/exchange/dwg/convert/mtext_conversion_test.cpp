// MTEXT into drawing elements: the layout by attachment point and line pitch, the bars of
// underlined runs, fonts and colours of the codes, the mirroring extrusion and the hand-over one
// element per call.

#include "exchange/dwg/convert/text_layout.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/convert/text_conversion_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using dwg_test::ConvertCalls;
using dwg_test::CountOf;
using dwg_test::TextConversionDatabase;
using model::ElementType;

// Builds an MTEXT in a small test database, runs its conversion through ConvertCalls and compares
// the resulting drawing elements with positions worked out by hand. AddMText supplies the shared
// starting values, and a test then changes the fields it is about. Converting or counting fills
// textRuns from the contents and leaves them empty again, so one object can be used several times;
// the last test sets textRuns by hand to check the measures alone. Pitch is the baseline distance
// at height 2.5: five thirds of it, about 4.1667.
constexpr double Pitch = 2.5 * 5.0 / 3.0;

// The expected numbers rest on these values: height 2.5 puts the first top-attached baseline at
// -2.5, and the insertion point stays at 0,0 unless a test moves it.
dwg::CDwgMText& AddMText(TextConversionDatabase& fixture, const std::string& contents,
                         int16_t attachment = 1) {
    auto& mtext = fixture.AddEntity<dwg::CDwgMText>(0x40);
    mtext.styleHandle = dwg_test::Handle(dwg_test::PlainStyleHandle);
    mtext.textHeight = 2.5;
    mtext.attachment = attachment;
    mtext.contents = contents;
    return mtext;
}

struct Placed {
    std::string text;
    double x;
    double y;
};

// Attachment counts row by row from 1 at top left to 9 at bottom right. Line spacing style 1 lets
// the tallest run set a line's height, while style 2 keeps the MTEXT's own height.
struct LayoutCase {
    const char* name;
    const char* contents;
    int16_t attachment;
    int16_t lineSpacingStyle;
    std::vector<Placed> texts;
};

TEST(MTextConversion, RunsAreLaidOutByAttachmentAndLinePitch) {
    // In the middle-left case A lies at 4.1667 - 2.5 - 2.0833 + 1.25 = 0.8333 and B one pitch
    // lower, at -3.3333. With a first run of height 5, B lies at -(5 x 5/3) - 2.5 = -10.8333: the
    // upper line gives the pitch, the lower line its own drop to the baseline. A single-byte
    // character advances by the full text height, so "AB" is 5 long and starts at -2.5 when
    // centred and at -5 when right-attached.
    const LayoutCase cases[] = {
        {"top left", "A\\PB", 1, 1, {{"A", 0, -2.5}, {"B", 0, -2.5 - Pitch}}},
        {"bottom left", "A\\PB", 7, 1, {{"A", 0, Pitch}, {"B", 0, 0}}},
        {"middle left",
         "A\\PB",
         4,
         1,
         {{"A", 0, Pitch - 2.5 - Pitch / 2 + 2.5 / 2}, {"B", 0, -2.5 - Pitch / 2 + 2.5 / 2}}},
        {"top centre, two single-byte characters", "AB", 2, 1, {{"AB", -2.5, -2.5}}},
        {"top right", "AB", 3, 1, {{"AB", -5, -2.5}}},
        {"bottom right", "AB\\PA", 9, 1, {{"AB", -5, Pitch}, {"A", -2.5, 0}}},
        {"exact spacing keeps the MTEXT height",
         "{\\H5;A}\\PB",
         1,
         2,
         {{"A", 0, -2.5}, {"B", 0, -2.5 - Pitch}}},
        {"the tallest run sets the line height",
         "{\\H5;A}\\PB",
         1,
         1,
         {{"A", 0, -5}, {"B", 0, -5 * 5.0 / 3.0 - 2.5}}},
        {"runs of a line follow each other",
         "A{\\H5;B}C",
         1,
         1,
         {{"A", 0, -5}, {"B", 2.5, -5}, {"C", 7.5, -5}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextConversionDatabase fixture;
        auto& mtext = AddMText(fixture, c.contents, c.attachment);
        mtext.lineSpacingStyle = c.lineSpacingStyle;
        // A brace closed before a line break leaves an empty run; the import drops its text.
        std::vector<dwg_test::Converted> elements;
        for (const auto& element : ConvertCalls(mtext)) {
            if (!element.record.text.string.empty()) {
                elements.push_back(element);
            }
        }
        // Must stop the test on a mismatch, because the loop below indexes elements by the size of
        // c.texts.
        ASSERT_EQ(elements.size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const model::ElementRecord& r = elements[i].record;
            EXPECT_EQ(r.type, ElementType::Text);
            EXPECT_EQ(r.text.string, c.texts[i].text);
            EXPECT_NEAR(r.text.x, c.texts[i].x, 1e-9) << c.texts[i].text;
            EXPECT_NEAR(r.text.y, c.texts[i].y, 1e-9) << c.texts[i].text;
        }
    }
}

// Centred on its own, the second line is 2.5 long and starts at -1.25. With drawingDirection 1 it
// takes the x of the first run instead, -2.5, and the pitch stays as it was.
TEST(MTextConversion, TopDownLinesStartBelowTheFirstRun) {
    TextConversionDatabase fixture;
    auto& mtext = AddMText(fixture, "AB\\PA", 2);
    auto elements = ConvertCalls(mtext);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_NEAR(elements[1].record.text.x, -1.25, 1e-9);
    mtext.drawingDirection = 1;
    elements = ConvertCalls(mtext);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_NEAR(elements[0].record.text.x, -2.5, 1e-9);
    EXPECT_NEAR(elements[1].record.text.x, -2.5, 1e-9);
    EXPECT_NEAR(elements[1].record.text.y, -2.5 - Pitch, 1e-9);
}

// The code of each element tells the caller where the sequence stands. Runs and state have to be
// reset after the last element because interpreting appends to textRuns: leftovers would come out
// again in the second conversion, which must give the same three elements.
TEST(MTextConversion, ElementsAreHandedOverOneByOneAndTheObjectIsIdleAfterwards) {
    TextConversionDatabase fixture;
    auto& mtext = AddMText(fixture, "A\\PB\\PC");
    const auto elements = ConvertCalls(mtext);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].code, dwg::ConversionFirst);
    EXPECT_EQ(elements[1].code, dwg::ConversionFurther);
    EXPECT_EQ(elements[2].code, dwg::ConversionLast);
    EXPECT_TRUE(mtext.textRuns.empty());
    EXPECT_EQ(mtext.conversionState, 0);
    const auto again = ConvertCalls(mtext);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2].record.text.string, "C");
    EXPECT_DOUBLE_EQ(again[2].record.text.y, elements[2].record.text.y);

    EXPECT_EQ(CountOf(mtext), 3);
    EXPECT_TRUE(mtext.textRuns.empty());
    auto& single = AddMText(fixture, "A");
    const auto one = ConvertCalls(single);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].code, dwg::ConversionOnly);
}

// ConvertCalls returns an entry even when nothing is made, so element 0 can be read for its code.
// A style handle that leads to no style stops the conversion although there is text.
TEST(MTextConversion, NoStyleOrNoRunMakesNothing) {
    TextConversionDatabase fixture;
    auto& mtext = AddMText(fixture, "A");
    mtext.styleHandle = dwg_test::Handle(0x99);
    EXPECT_EQ(ConvertCalls(mtext)[0].code, dwg::ConversionNothing);
    EXPECT_EQ(CountOf(mtext), 0);
    auto& empty = AddMText(fixture, "");
    EXPECT_EQ(ConvertCalls(empty)[0].code, dwg::ConversionNothing);
}

// The bar lies on the baseline and takes half a character width per byte: 0.5 x 2.5 x 2 = 2.5 for
// "AB". It takes part in the hand-over codes, so an MTEXT with one run can still need two calls.
TEST(MTextConversion, AnUnderlinedRunGivesABarBeforeItsText) {
    TextConversionDatabase fixture;
    auto& mtext = AddMText(fixture, "\\LAB");
    const auto elements = ConvertCalls(mtext);
    ASSERT_EQ(elements.size(), 2u);
    const model::ElementRecord& bar = elements[0].record;
    EXPECT_EQ(elements[0].code, dwg::ConversionFirst);
    ASSERT_EQ(bar.type, ElementType::Line);
    EXPECT_EQ(bar.lineType, 0);
    EXPECT_DOUBLE_EQ(bar.line.pitch, 0.0);
    EXPECT_NEAR(bar.line.x1, 0.0, 1e-12);
    EXPECT_NEAR(bar.line.y1, -2.5, 1e-12);
    EXPECT_NEAR(bar.line.x2, 0.5 * 2.5 * 2, 1e-12);
    EXPECT_NEAR(bar.line.y2, -2.5, 1e-12);
    EXPECT_EQ(elements[1].code, dwg::ConversionLast);
    EXPECT_EQ(elements[1].record.type, ElementType::Text);
    EXPECT_EQ(elements[1].record.text.string, "AB");
    // The bar does not count: counting gives the runs.
    EXPECT_EQ(CountOf(mtext), 1);
    // An overline stands a run height higher.
    auto& over = AddMText(fixture, "\\OA");
    const auto overlined = ConvertCalls(over);
    ASSERT_EQ(overlined.size(), 2u);
    // The baseline is at -2.5, so the bar lies at -2.5 + 2.5 = 0.
    EXPECT_DOUBLE_EQ(overlined[0].record.line.y1, 0.0);
    EXPECT_EQ(overlined[1].code, dwg::ConversionLast);
}

// Font numbers count from 1: Century, second in fontNames, gives 2 with ListedFontBit set, and a
// name that is not in the list gives 0. A run without a colour code takes the entity's pen, here
// 3.
TEST(MTextConversion, FontsColoursAndCharacterWidths) {
    TextConversionDatabase fixture;
    fixture.database.fontNames = {"Arial", "Century"};
    auto& mtext = AddMText(fixture, "{\\FCentury;A}{\\Fnofont;B}{\\C1;C}\x82\x60");
    const auto elements = ConvertCalls(mtext);
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].record.text.font, 2 | dwg::ListedFontBit);
    EXPECT_EQ(elements[1].record.text.font, 0);
    EXPECT_EQ(elements[2].record.pen, mtext.GetPenNumberForColour(1));
    EXPECT_EQ(elements[0].record.pen, 3);
    // Single-byte runs are drawn with twice the run's character width.
    EXPECT_DOUBLE_EQ(elements[0].record.text.width, 5.0);
    EXPECT_DOUBLE_EQ(elements[3].record.text.width, 2.5);
    // Three single-byte runs of 2.5 each come before it.
    EXPECT_DOUBLE_EQ(elements[3].record.text.x, 7.5);
}

// Without the extrusion the bar would run from (10, -2.5) to (11.25, -2.5). Half a turn about (10,
// 0) takes it to (10, 2.5) and (8.75, 2.5). The text gets the same turn as direction 180, and its
// width becomes negative while its height stays positive.
TEST(MTextConversion, TheMirroringExtrusionTurnsTheTextAboutItsInsertionPoint) {
    TextConversionDatabase fixture;
    auto& mtext = AddMText(fixture, "\\LA");
    mtext.insertionPoint = {10, 0, 0};
    mtext.extrusion = {0, 0, -1};
    const auto elements = ConvertCalls(mtext);
    ASSERT_EQ(elements.size(), 2u);
    const model::ElementRecord& bar = elements[0].record;
    EXPECT_NEAR(bar.line.x1, 10.0, 1e-9);
    EXPECT_NEAR(bar.line.y1, 2.5, 1e-9);
    EXPECT_NEAR(bar.line.x2, 8.75, 1e-9);
    const model::ElementRecord& text = elements[1].record;
    EXPECT_NEAR(text.text.x, 10.0, 1e-9);
    EXPECT_NEAR(text.text.y, 2.5, 1e-9);
    EXPECT_DOUBLE_EQ(text.text.width, -5.0);
    EXPECT_DOUBLE_EQ(text.text.height, 2.5);
    EXPECT_NEAR(text.text.direction, 180.0, 1e-9);
}

TEST(MTextConversion, MeasuresOfTheRuns) {
    TextConversionDatabase fixture;
    auto& mtext = AddMText(fixture, "");
    EXPECT_EQ(mtext.GetLineCount(), 0);
    EXPECT_EQ(mtext.GetLineHeight(0), 0.0);
    mtext.textRuns.resize(3);
    mtext.textRuns[0] = {.text = "AB", .fontName = {}, .line = 0, .runIndex = 0, .height = 2.0};
    mtext.textRuns[1] = {
        .text = "\x82\x60", .fontName = {}, .line = 0, .runIndex = 1, .height = 3.0};
    mtext.textRuns[2] = {
        .text = "C", .fontName = {}, .line = 2, .runIndex = 0, .height = 1.0, .tracking = 2.0};
    EXPECT_EQ(mtext.GetLineCount(), 3);
    EXPECT_EQ(mtext.GetRunColumnCount(), 2);
    EXPECT_DOUBLE_EQ(mtext.GetLineHeight(0), 3.0);
    EXPECT_DOUBLE_EQ(mtext.GetLineHeight(1), 0.0);
    // "AB" at width 2 x 2 takes 4, the double-byte character 3.
    EXPECT_DOUBLE_EQ(mtext.GetLineWidth(0), 7.0);
    // A single character has no gap after it, so tracking 2 adds nothing to the width of 1.
    EXPECT_DOUBLE_EQ(mtext.GetLineWidth(2), 1.0);
    mtext.lineSpacingStyle = 2;
    EXPECT_DOUBLE_EQ(mtext.GetLineHeight(1), 2.5);

    // Spacing is added once less than there are characters, which makes an empty text -0.5 wide.
    // The mixed text takes 1 for the single-byte and 2 for the double-byte character, plus one
    // gap.
    EXPECT_DOUBLE_EQ(dwg::TextWidthOfBuffer("", 2.0, 0.5), -0.5);
    EXPECT_DOUBLE_EQ(dwg::TextWidthOfBuffer("A\x82\x60", 2.0, 0.5), 3.0 + 0.5);
    const dwg::TextCharCounts counts = dwg::CountSingleAndDoubleChars("AB\x82\x60");
    EXPECT_EQ(counts.singleByte, 2);
    EXPECT_EQ(counts.doubleByte, 1);
    double x = 2.0;
    double y = 1.0;
    dwg::RotatePointAbout(1.0, 1.0, 90.0, x, y);
    EXPECT_NEAR(x, 1.0, 1e-12);
    EXPECT_NEAR(y, 2.0, 1e-12);
    // A point this close to the centre is left exactly as it was; a half turn would have given 1 -
    // 1e-8.
    x = 1.0 + 1e-8;
    y = 1.0;
    dwg::RotatePointAbout(1.0, 1.0, 180.0, x, y);
    EXPECT_EQ(x, 1.0 + 1e-8);
}

} // namespace
