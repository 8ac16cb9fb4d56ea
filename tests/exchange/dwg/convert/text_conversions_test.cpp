// TEXT, ATTRIB and ATTDEF into one text element each: the alignment table, fit, vertical text,
// the drawing width rule, the mirroring extrusion and the rules of the attributes.

#include "exchange/dwg/objects/block_entities.h"
#include "exchange/dwg/objects/block_header.h"
#include "exchange/dwg/objects/text_entities.h"
#include "tests/exchange/dwg/convert/text_conversion_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using dwg_test::Convert;
using dwg_test::CountOf;
using dwg_test::TextConversionDatabase;
using model::ElementType;

// Converts single TEXT, ATTRIB and ATTDEF entities and checks the text element each one gives.
// AddText puts an entity with a plain style and height 2 into the fixture's database; a test then
// sets the fields it is about, calls Convert, and compares position, width, spacing and string
// with values worked out by hand. Many tests change the same entity and convert it again, so later
// expectations build on the fields set earlier. CountOf asks for the number of elements without
// producing one, which need not agree with what Convert gives.
constexpr double Pi = std::numbers::pi;

// No character width is set, so the drawn width follows from the height: 2 for a TEXT. Points,
// rotation and alignment keep their defaults. The handle is 0x40 each time, so a second entity in
// the same fixture is reached by its reference only.
template <typename T> T& AddText(TextConversionDatabase& fixture, const std::string& value) {
    auto& text = fixture.AddEntity<T>(0x40);
    text.styleHandle = dwg_test::Handle(dwg_test::PlainStyleHandle);
    text.height = 2.0;
    text.text = value;
    return text;
}

// One row of the alignment table: the horizontal and vertical alignment codes, and the insertion
// point the element should get.
struct AlignmentCase {
    int h;
    int v;
    double x;
    double y;
};

TEST(TextConversions, TheAlignmentTablePlacesTheInsertionPoint) {
    // "AB" 2 high: width (2 + 0) x 2 / 2 = 2. Insertion (1, 1), alignment point (10, 0).
    const AlignmentCase cases[] = {
        {0, 0, 1, 1},  {0, 1, 1, 1},  {0, 2, 10, -1}, {0, 3, 10, -2}, {1, 0, 9, 0},
        {1, 1, 9, 1},  {1, 2, 9, -1}, {1, 3, 9, -2},  {2, 0, 8, 0},   {2, 1, 8, 1},
        {2, 2, 8, -1}, {2, 3, 8, -2}, {3, 2, 1, 1},   {4, 0, 9, -1},  {4, 3, 9, -1},
        {5, 1, 1, 1},  {5, 3, 1, 1},  {6, 3, 1, 1},   {-1, 0, 1, 1},  {1, 7, 9, 0},
    };
    TextConversionDatabase fixture;
    auto& text = AddText<dwg::CDwgText>(fixture, "AB");
    text.insertionX = 1;
    text.insertionY = 1;
    text.alignmentX = 10;
    text.alignmentY = 0;
    // Centre steps back half the length (10 - 1 = 9) and right the whole (10 - 2 = 8). Vertical 2
    // and 3 go down half and all of the height, while 1 takes the height of the insertion's
    // baseline. Horizontal 4 centres both ways whatever the vertical code; 3, 5 with a vertical
    // code, 6 and -1 stay at the insertion, and an unknown vertical code counts as 0.
    for (const AlignmentCase& c : cases) {
        SCOPED_TRACE("h " + std::to_string(c.h) + " v " + std::to_string(c.v));
        text.horizontalAlignment = static_cast<int16_t>(c.h);
        text.verticalAlignment = static_cast<int16_t>(c.v);
        const auto converted = Convert(text);
        ASSERT_EQ(converted.code, dwg::ConversionOnly);
        EXPECT_NEAR(converted.record.text.x, c.x, 1e-9);
        EXPECT_NEAR(converted.record.text.y, c.y, 1e-9);
        EXPECT_DOUBLE_EQ(converted.record.text.width, 2.0);
        EXPECT_DOUBLE_EQ(converted.record.text.height, 2.0);
    }
}

TEST(TextConversions, ARotatedTextAlignsAlongItsBaseline) {
    TextConversionDatabase fixture;
    auto& text = AddText<dwg::CDwgText>(fixture, "AB");
    text.rotation = Pi / 2;
    text.alignmentX = 0;
    text.alignmentY = 10;
    text.horizontalAlignment = 2;
    text.verticalAlignment = 3;
    const auto r = Convert(text).record;
    // The baseline runs up the y axis, so right alignment steps back from 10 to 8 in y. The text's
    // own down direction is +x here, which turns the top alignment into x = 2.
    EXPECT_NEAR(r.text.x, 2.0, 1e-9);
    EXPECT_NEAR(r.text.y, 8.0, 1e-9);
    EXPECT_NEAR(r.text.direction, 90.0, 1e-9);
    // Bottom alignment projects the alignment point onto the baseline through the insertion.
    text.insertionX = 3;
    text.alignmentX = 7;
    text.horizontalAlignment = 1;
    text.verticalAlignment = 1;
    const auto bottom = Convert(text).record;
    // The alignment point (7, 10) projects to (3, 10) on the baseline x = 3, and half the length
    // of 2 goes back along it to y = 9.
    EXPECT_NEAR(bottom.text.x, 3.0, 1e-9);
    EXPECT_NEAR(bottom.text.y, 9.0, 1e-9);
}

TEST(TextConversions, FitStretchesTheTextBetweenItsPoints) {
    TextConversionDatabase fixture;
    auto& text = AddText<dwg::CDwgText>(fixture, "A");
    // Horizontal 5 with vertical 0 is fit: the line from the insertion, here the origin, to the
    // alignment point is what the text has to fill.
    text.horizontalAlignment = 5;
    text.alignmentX = 0;
    text.alignmentY = 10;
    // One single-byte character centred: 10 / 2 - 0.25 x 2 along the fit line.
    auto r = Convert(text).record;
    EXPECT_NEAR(r.text.x, 0.0, 1e-9);
    EXPECT_NEAR(r.text.y, 4.5, 1e-9);
    EXPECT_DOUBLE_EQ(r.text.width, 2.0);
    // A double-byte character: 10 / 2 - 0.5 x 2.
    text.text = "\x82\x60";
    r = Convert(text).record;
    EXPECT_NEAR(r.text.y, 4.0, 1e-9);
    // "ABCD" over 10 without spacing: the width grows so that the four halves fill the line.
    text.text = "ABCD";
    text.alignmentX = 10;
    text.alignmentY = 0;
    r = Convert(text).record;
    EXPECT_NEAR(r.text.x, 0.0, 1e-9);
    EXPECT_NEAR(r.text.width, 5.0, 1e-9);
    EXPECT_NEAR(r.text.spacing, 0.0, 1e-9);
    // Measures the finished element independently of the fit: 4 characters x 5 / 2 = 10, the
    // length of the fit line.
    EXPECT_NEAR(dwg::ElementTextLength(r.text.string, r.text.width, r.text.spacing), 10.0, 1e-9);
    // With spacing 1 both grow: the spacing by 1 x 3 / (3 x 4), the width by 2 x 3 / (3 x 2)
    // and a quarter of the spacing's growth.
    text.characterSpacing = 1.0;
    r = Convert(text).record;
    EXPECT_NEAR(r.text.spacing, 1.25, 1e-9);
    EXPECT_NEAR(r.text.width, 3.0625, 1e-9);
}

TEST(TextConversions, FitOfAnEmptyTextOrNoWidthStaysLeftAligned) {
    TextConversionDatabase fixture;
    auto& text = AddText<dwg::CDwgText>(fixture, "");
    text.insertionX = 1;
    text.insertionY = 2;
    text.horizontalAlignment = 5;
    text.alignmentX = 11;
    text.alignmentY = 2;
    // The points are 10 apart, but with no characters there is nothing to stretch or centre, so
    // the insertion and the width of 2 remain.
    auto r = Convert(text).record;
    EXPECT_DOUBLE_EQ(r.text.x, 1.0);
    EXPECT_DOUBLE_EQ(r.text.y, 2.0);
    EXPECT_DOUBLE_EQ(r.text.width, 2.0);
    text.text = "AB";
    text.height = 0.0;
    r = Convert(text).record;
    // Height 0 also makes the width 0, which leaves no length to scale up; the finite check
    // catches a division by it.
    EXPECT_TRUE(std::isfinite(r.text.width));
    EXPECT_DOUBLE_EQ(r.text.width, 0.0);
    EXPECT_DOUBLE_EQ(r.text.x, 1.0);
}

TEST(TextConversions, VerticalTextStandsHalfACharacterBack) {
    TextConversionDatabase fixture;
    auto& text = AddText<dwg::CDwgText>(fixture, "AB");
    text.styleHandle = dwg_test::Handle(dwg_test::VerticalStyleHandle);
    text.insertionX = 5;
    text.insertionY = 5;
    text.rotation = Pi / 2;
    text.obliqueAngle = 0.0;
    // Centre alignment and the distant alignment point are set to show that vertical text ignores
    // them and starts from its insertion.
    text.horizontalAlignment = 1;
    text.alignmentX = 50;
    const auto r = Convert(text).record;
    EXPECT_EQ(r.lineType, model::TextVerticalFlag);
    EXPECT_NEAR(r.text.direction, 90.0, 1e-9);
    EXPECT_NEAR(r.text.x, 5.0, 1e-9);
    // Half a character of 2 is 1, taken back along the 90 degree direction: 5 - 1 = 4.
    EXPECT_NEAR(r.text.y, 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(r.text.spacing, 0.0);
    EXPECT_EQ(text.IsVerticalStyle(), 1);
    // No style has this handle, and a text without a style record counts as horizontal.
    text.styleHandle = dwg_test::Handle(0x99);
    EXPECT_EQ(text.IsVerticalStyle(), 0);
    EXPECT_EQ(Convert(text).record.lineType, 0);
}

TEST(TextConversions, DrawingWidthSlantFontAndMirroring) {
    TextConversionDatabase fixture;
    auto& text = AddText<dwg::CDwgText>(fixture, "AB");
    text.characterWidth = 3.0;
    text.characterSpacing = 0.5;
    text.obliqueAngle = Pi / 12;
    text.insertionX = 4;
    text.insertionY = 6;
    auto r = Convert(text).record;
    EXPECT_EQ(r.type, ElementType::Text);
    EXPECT_EQ(r.layer, 1);
    EXPECT_EQ(r.pen, 3);
    // The entity's own character width of 3 wins over the 2 that the height would give.
    EXPECT_DOUBLE_EQ(r.text.width, 3.0);
    EXPECT_DOUBLE_EQ(r.text.spacing, 0.5);
    EXPECT_NEAR(r.text.slant, 15.0, 1e-9);
    EXPECT_EQ(r.text.font, 0);
    EXPECT_EQ(r.text.string, "AB");
    // A text of height 0 keeps its own width factor instead of dividing by the height.
    text.height = 0.0;
    EXPECT_DOUBLE_EQ(Convert(text).record.text.width, 0.0);
    // The height has to be restored first: at height 0 the width is 0 and could not show the sign
    // that mirroring gives it.
    text.height = 2.0;
    text.extrusion = {0, 0, -1};
    r = Convert(text).record;
    EXPECT_DOUBLE_EQ(r.text.x, -4.0);
    EXPECT_DOUBLE_EQ(r.text.y, 6.0);
    // Mirroring negates x and the width but leaves y and the height as they are.
    EXPECT_DOUBLE_EQ(r.text.width, -3.0);
    EXPECT_DOUBLE_EQ(r.text.height, 2.0);
}

TEST(TextConversions, LongTextsAreCutWithoutSplittingACharacter) {
    TextConversionDatabase fixture;
    // A text keeps what a drawing text holds, 300 bytes.
    auto& text = AddText<dwg::CDwgText>(fixture, std::string(310, 'A'));
    EXPECT_EQ(Convert(text).record.text.string.size(), 300u);
    // A double-byte character over bytes 300 and 301 stays out whole.
    text.text = std::string(299, 'A');
    // The text becomes 319 bytes long. Cutting at exactly 300 would keep the first byte of a
    // character without its second, so the result is one byte shorter.
    for (int i = 0; i < 10; ++i) {
        text.text += "\x82\x60";
    }
    EXPECT_EQ(Convert(text).record.text.string.size(), 299u);
    auto& attrib = AddText<dwg::CDwgAttrib>(fixture, std::string(310, 'B'));
    EXPECT_EQ(Convert(attrib).record.text.string.size(), 300u);
}

TEST(TextConversions, HiddenTextsAndCounting) {
    TextConversionDatabase fixture;
    auto& text = AddText<dwg::CDwgText>(fixture, "A");
    text.invisibility = 1;
    EXPECT_EQ(Convert(text).code, dwg::ConversionNothing);
    // A hidden TEXT is still counted, so its count can exceed the elements it gives; a hidden
    // ATTRIB counts 0.
    EXPECT_EQ(CountOf(text), 1);
    auto& attrib = AddText<dwg::CDwgAttrib>(fixture, "B");
    attrib.invisibility = 1;
    EXPECT_EQ(Convert(attrib).code, dwg::ConversionNothing);
    EXPECT_EQ(CountOf(attrib), 0);
    attrib.invisibility = 0;
    // Unlike invisibility, this flag keeps the element and only empties its string, so the
    // attribute still counts as 1.
    attrib.attributeFlags = 1;
    const auto converted = Convert(attrib);
    EXPECT_EQ(converted.code, dwg::ConversionOnly);
    EXPECT_EQ(converted.record.type, ElementType::Text);
    EXPECT_EQ(converted.record.text.string, "");
    EXPECT_EQ(CountOf(attrib), 1);
}

TEST(TextConversions, AttributesShowTheirStoredTextAndKnowNoFit) {
    TextConversionDatabase fixture;
    auto& attrib = AddText<dwg::CDwgAttrib>(fixture, "%%dAB");
    attrib.widthFactor = 0.5;
    attrib.horizontalAlignment = 5;
    attrib.alignmentX = 20;
    attrib.insertionX = 1;
    auto r = Convert(attrib).record;
    EXPECT_EQ(r.text.string, "%%dAB");
    // Code 5 would fit a TEXT between 1 and 20; the attribute stays at its insertion with width 2
    // x 0.5 = 1.
    EXPECT_DOUBLE_EQ(r.text.x, 1.0);
    EXPECT_DOUBLE_EQ(r.text.width, 1.0);
    EXPECT_EQ(r.text.font, 0);
    // Right-aligned by the width of the stored value: 5 bytes x 1.0 / 2.
    attrib.horizontalAlignment = 2;
    r = Convert(attrib).record;
    EXPECT_NEAR(r.text.x, 17.5, 1e-9);
    // A vertical attribute spaces its characters 0.4 of their width apart.
    attrib.styleHandle = dwg_test::Handle(dwg_test::VerticalStyleHandle);
    r = Convert(attrib).record;
    EXPECT_EQ(r.lineType, model::TextVerticalFlag);
    EXPECT_DOUBLE_EQ(r.text.spacing, 0.4);
}

TEST(TextConversions, AttributeDefinitionsShowOnlyInModelSpace) {
    TextConversionDatabase fixture;
    auto& definition = fixture.AddEntity<dwg::CDwgAttDef>(0x40);
    definition.styleHandle = dwg_test::Handle(dwg_test::PlainStyleHandle);
    definition.height = 2.0;
    definition.tag = "PARTNO";
    definition.text = "default";
    auto converted = Convert(definition);
    EXPECT_EQ(converted.code, dwg::ConversionOnly);
    // A definition shows its tag, not its default text.
    EXPECT_EQ(converted.record.text.string, "PARTNO");
    EXPECT_EQ(CountOf(definition), 1);
    definition.entityMode = dwg::EntityModeOwnerGiven;
    EXPECT_EQ(Convert(definition).code, dwg::ConversionNothing);
    EXPECT_EQ(CountOf(definition), 0);
    definition.entityMode = dwg::EntityModeModelSpace;
    definition.attributeFlags = 1;
    EXPECT_EQ(Convert(definition).record.text.string, "");
}

TEST(TextConversions, AByBlockAttributeTakesTheColourOfItsBlocksFirstEntity) {
    TextConversionDatabase fixture;
    auto block = std::make_unique<dwg::CDwgBlockHeader>();
    block->ownHandle = dwg_test::Handle(0x50);
    auto* header = fixture.database.AddObject(std::move(block));
    auto& first = fixture.AddEntity<dwg::CDwgLine>(0x51);
    first.colour = 5;
    first.entityMode = dwg::EntityModeOwnerGiven;
    // The colour is found by way of the insert that owns the attribute, the block its handle
    // names, and that block's first child.
    header->AddChildEntity(&first);
    auto& insert = fixture.AddEntity<dwg::CDwgInsert>(0x52);
    insert.blockHeaderHandle = dwg_test::Handle(0x50);
    auto& attrib = AddText<dwg::CDwgAttrib>(fixture, "A");
    attrib.colour = 0;
    insert.AddChildEntity(&attrib);
    EXPECT_EQ(attrib.GetPenNumber(), 5);
    EXPECT_EQ(Convert(attrib).record.pen, 5);
    first.entityMode = dwg::EntityModeModelSpace;
    // Once the first entity no longer belongs to the block, its colour is not taken and colour 0
    // gets its usual pen. Asking for that pen keeps the test free of its number.
    EXPECT_EQ(attrib.GetPenNumber(), attrib.GetPenNumberForColour(0));
    attrib.colour = 2;
    EXPECT_EQ(attrib.GetPenNumber(), 2);
}

} // namespace
