/*
 * Checks how an imported drawing is fitted to its sheet. Each test fills the global element list
 * or leaves it empty, runs the fit, then reads paper size, header and logical extents back from
 * the global document. Elements must be appended before the fit, since both the sheet size and the
 * shift come from them.
 */
#include "exchange/dxf12/dxf_sheet_fit.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "exchange/dxf12/dxf_header_extents.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/element_records.h"

namespace exchange {
namespace {

class DxfSheetFitTest : public model::testing::DrawingStateFixture {
protected:
    model::ElementList& Elements() { return *model::GlobalDrawingState().currentElementList; }

    // Returns the index of the new record, so a test can read the same line again after the fit. A
    // nonzero state is written over the record after the append.
    int32_t AddLine(double x1, double y1, double x2, double y2, uint16_t state = 0) {
        model::ElementRecord r = test_support::LineRecord(x1, y1, x2, y2, {.depth = 0});
        EXPECT_EQ(model::AppendElement(Elements(), r), model::ListDone);
        int32_t number = Elements().recordCount - 1;
        if (state != 0) {
            r.state = state;
            model::ReplaceElement(Elements(), number, r);
        }
        return number;
    }
    model::LineTail LineAt(int32_t number) {
        model::ElementRecord r;
        model::ReadElement(Elements(), number, r);
        return r.line;
    }
};

TEST_F(DxfSheetFitTest, MakesTheSheetTheDrawingPlusMarginsAndMovesItToTheCorner) {
    int32_t first = AddLine(100, 200, 300, 260);
    // One coordinate of 1e17 keeps the whole line out of the extents, and the fit leaves it where
    // it was.
    int32_t far = AddLine(1e17, 0, 5, 5);
    int32_t deleted = AddLine(-500, -500, 0, 0, model::StateDeleted);
    DxfSheetRecord sheet;
    FitSheetToImportedDrawing(&sheet);
    const model::DocumentState& document = model::GlobalDrawingState().document;
    // 300 - 100 plus a margin of 10 on both sides gives 220; 260 - 200 plus 20 gives 80.
    EXPECT_DOUBLE_EQ(document.paperLimits.width, 220);
    EXPECT_DOUBLE_EQ(document.paperLimits.height, 80);
    EXPECT_DOUBLE_EQ(document.header.paperWidth, 220);
    EXPECT_EQ(document.header.paperType, 15);
    EXPECT_EQ(document.header.unitCode, 1);
    EXPECT_DOUBLE_EQ(sheet.x1, 220);
    EXPECT_EQ(document.logicalExtentX, 30000);
    // The longer side gets 30000 and the other keeps the proportion: 30000 * 80 / 220 = 10909.09.
    EXPECT_EQ(document.logicalExtentY, 10909);
    model::LineTail moved = LineAt(first);
    // The shift is (-90, -190), which puts the lower left corner (100, 200) on the margins at (10,
    // 10).
    EXPECT_DOUBLE_EQ(moved.x1, 10);
    EXPECT_DOUBLE_EQ(moved.y1, 10);
    EXPECT_DOUBLE_EQ(moved.x2, 210);
    EXPECT_DOUBLE_EQ(moved.y2, 70);
    EXPECT_DOUBLE_EQ(LineAt(far).x2, 5);
    EXPECT_DOUBLE_EQ(LineAt(deleted).x1, -500);
}

TEST_F(DxfSheetFitTest, EmptyDrawingGetsATwentyMillimetreSheet) {
    FitSheetToImportedDrawing();
    const model::DocumentState& document = model::GlobalDrawingState().document;
    // With no elements only the two margins of 10 remain, and the square sheet gets 30000 both
    // ways.
    EXPECT_DOUBLE_EQ(document.paperLimits.width, 20);
    EXPECT_DOUBLE_EQ(document.paperLimits.height, 20);
    EXPECT_EQ(document.logicalExtentX, 30000);
    EXPECT_EQ(document.logicalExtentY, 30000);
}

} // namespace
} // namespace exchange
