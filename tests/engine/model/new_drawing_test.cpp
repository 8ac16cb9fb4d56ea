/*
 * Checks how SetUpDrawingSheet turns a drawing header into the sheet that the other state works
 * with: unit factor, paper limits, logical extents, layer display and start attributes. The first
 * four tests write header or state fields, call the function and read the results back from the
 * same State(). The last one appends a line and checks its display cache against the logical units
 * of the fixture's sheet. Paper limits are paper millimetres times the unit factor, which for a
 * tagged header is the scale divided by the unit value.
 */
#include "engine/model/new_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/model/drawing_header.h"
#include "engine/model/drawing_state.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/paper_table.h"
#include "tests/engine/model/drawing_test_support.h"

namespace model {
namespace {

using testing::DrawingStateFixture;

class DrawingSheetTest : public DrawingStateFixture {};

// A row holds the old fields to write, unitCode to oldPaperType, followed by the values expected
// once the header is converted.
struct OldHeader {
    const char* behaviour;
    uint16_t unitCode;
    double oldNumerator;
    uint16_t oldPaperType;
    const char* unitName;
    double unitValue;
    double unitFactor;
    uint16_t paperType;
    double paperWidth; // millimetres
    double paperHeight;
};

TEST_F(DrawingSheetTest, ConvertsHeadersWithoutTheFormatTag) {
    // The expected factor is the old numerator over the unit value: 500 / 1000 = 0.5 for the metre
    // row, so its 1189 mm paper is 594.5 wide in the limits. The unknown unit code gives
    // millimetres at factor 1 although its numerator is 3, and a zero numerator gives factor 1
    // too.
    const OldHeader cases[] = {
        {"inch", 3, 2, 5, "inch", 25.4, 2 / 25.4, 5, 297, 210},
        {"paper type 7 becomes A3", 1, 1, 7, "mm", 1, 1, 4, 420, 297},
        {"metre", 2, 500, 1, "m", 1000, 0.5, 1, 1189, 841},
        {"unknown unit", 9, 3, 2, "mm", 1, 1, 2, 841, 594},
        {"zero scale", 1, 0, 3, "mm", 1, 1, 3, 594, 420},
    };
    for (const OldHeader& c : cases) {
        SCOPED_TRACE(c.behaviour);
        DrawingHeader& h = State().document.header;
        // The call leaves the header tagged, so without this the second row would no longer enter
        // as an old header.
        h.formatTag.Clear();
        h.unitCode = c.unitCode;
        h.oldScaleNumerator = c.oldNumerator;
        // The 4 leaves no trace in the expected factors: the inch row wants 2 / 25.4, not 0.5 /
        // 25.4.
        h.oldScaleDenominator = 4;
        h.oldPaperType = c.oldPaperType;
        // Face() counts from 1, so faces[0] is read back as Face(1) and faces[11] as Face(12).
        h.fontSlots.faces[0].Set("Kept");
        h.fontSlots.faces[11].Set("Dropped");
        ASSERT_EQ(SetUpDrawingSheet(&m_document, OriginAtPaperCorner), 1);
        EXPECT_TRUE(h.HasFormatTag());
        EXPECT_EQ(h.unitName.View(), c.unitName);
        EXPECT_EQ(h.unitValue, c.unitValue);
        EXPECT_EQ(h.paperType, c.paperType);
        EXPECT_EQ(h.paperWidth, c.paperWidth);
        EXPECT_EQ(h.paperHeight, c.paperHeight);
        EXPECT_EQ(h.scaleNumerator, h.oldScaleNumerator);
        EXPECT_EQ(h.scaleDenominator, h.oldScaleDenominator);
        EXPECT_DOUBLE_EQ(State().document.unitFactor, c.unitFactor);
        EXPECT_DOUBLE_EQ(State().document.paperLimits.width, c.paperWidth * c.unitFactor);
        EXPECT_DOUBLE_EQ(State().document.paperLimits.height, c.paperHeight * c.unitFactor);
        EXPECT_EQ(h.fontSlots.Face(1), "Kept");
        EXPECT_EQ(h.fontSlots.Face(12), "");
    }
}

TEST_F(DrawingSheetTest, TaggedHeaderGivesTheUnitFactorAndPlacesThePaper) {
    DrawingHeader& h = State().document.header;
    h.paperWidth = 297;
    h.paperHeight = 420;
    h.unitValue = 25.4;
    h.scaleNumerator = 10;
    h.scaleDenominator = 2;
    ASSERT_EQ(SetUpDrawingSheet(&m_document, OriginAtPaperCentre), 1);
    // The scale 10 / 2 is 5, and 5 / 25.4 is about 0.197 drawing units per paper millimetre.
    double f = 5 / 25.4;
    EXPECT_DOUBLE_EQ(State().document.unitFactor, f);
    EXPECT_EQ(State().document.unitValue, 25.4);
    const WindowLimits& paper = State().document.paperLimits;
    // A centred origin puts half the paper on either side of zero, hence the negative x0 and a y1
    // of half the height.
    EXPECT_DOUBLE_EQ(paper.x0, -297 * f / 2);
    EXPECT_DOUBLE_EQ(paper.y1, 420 * f / 2);
    EXPECT_DOUBLE_EQ(paper.width, 297 * f);
    EXPECT_EQ(State().view.worldWindow.x0, paper.x0);
    // The longer side gets 30000 logical units and the other keeps the proportion: 30000 * 297 /
    // 420 = 21214.3, stored as 21214.
    EXPECT_EQ(State().document.logicalExtentY, 30000);
    EXPECT_EQ(State().document.logicalExtentX, 21214);
    EXPECT_EQ(State().document.originMode, OriginAtPaperCentre);

    ASSERT_EQ(SetUpDrawingSheet(&m_document, 3), 1);
    EXPECT_EQ(State().document.paperLimits.x0, paper.x0);
}

TEST_F(DrawingSheetTest, DamagedScaleFallsBackToFullSize) {
    DrawingHeader& h = State().document.header;
    // A zero denominator, a unit value that is not a number and a negative width must not reach
    // the factor or the limits; the call still returns 1 and writes usable values back to the
    // header.
    h.scaleDenominator = 0;
    h.unitValue = std::nan("");
    h.paperWidth = -1;
    h.paperType = 5;
    ASSERT_EQ(SetUpDrawingSheet(&m_document, OriginAtPaperCorner), 1);
    EXPECT_EQ(State().document.unitFactor, 1);
    EXPECT_EQ(h.unitValue, 1);
    EXPECT_EQ(h.scaleDenominator, 1);
    // Paper type 5 supplies 297 by 210 in place of the bad width, and at factor 1 the limits equal
    // the millimetres.
    EXPECT_EQ(State().document.paperLimits.x1, 297);
    EXPECT_EQ(State().document.paperLimits.y1, 210);
}

TEST_F(DrawingSheetTest, ResetsLayerDisplayRequestsAndAttributes) {
    // Telltale values go in first, so that the checks can tell a reset field from one that was
    // carried over.
    State().attributeDefaults.lengths[0] = 2;
    State().attributeDefaults.value = 2;
    State().attributeDefaults.numbers[1] = 8;
    State().document.header.scaleNumerator = 3;
    State().hiddenPens[4] = 2;
    State().currentAttributes.layer = 12;
    State().currentAttributes.cutOrder = 5;
    State().defaultDrawRequest.penMode = PenModeErase;
    State().document.layerDisplay.layerFlags[40] = 0;
    ASSERT_EQ(SetUpDrawingSheet(&m_document, OriginAtPaperCorner), 1);
    const LayerDisplayTable& display = State().document.layerDisplay;
    EXPECT_EQ(display.layerFlags[0], 7);
    EXPECT_EQ(display.layerFlags[1], 6);
    EXPECT_EQ(display.layerFlags[40], 7);
    EXPECT_EQ(display.penFlags[11], 7);
    // Lengths follow the scale, 2 * 3 = 6, while value and numbers are taken over from the
    // defaults unchanged.
    EXPECT_EQ(State().document.attributes.lengths[0], 6);
    EXPECT_EQ(State().document.attributes.value, 2);
    EXPECT_EQ(State().document.attributes.numbers[1], 8);
    EXPECT_EQ(State().hiddenPens[4], 0);
    EXPECT_EQ(State().currentAttributes.layer, 0);
    EXPECT_EQ(State().currentAttributes.cutOrder, 0);
    EXPECT_EQ(State().defaultDrawRequest, StartDefaultDrawRequest());
}

TEST_F(DrawingSheetTest, ElementListCachesUseTheSheetsLogicalUnits) {
    ElementRecord line = testing::MakeLine(0, 0, 420, 297);
    ASSERT_EQ(AppendElement(List(), line), ListDone);
    LineDisplayCache cache = CElementIterator(List()).GetRecord(0).LineCache();
    // The line runs to the far corner of a 420 by 297 sheet: 30000 / 420 is about 71.43 units per
    // millimetre, and 297 of them make 21214. The tolerance of 1 allows for rounding to whole
    // units.
    EXPECT_NEAR(cache.x2, 30000, 1);
    EXPECT_NEAR(cache.y2, 21214, 1);
}

} // namespace
} // namespace model
