/*
 * Checks that PrintViewWindow rescales the open drawing on Enter and puts it back on Leave. The
 * fixture fills the global drawing state with a small element list; the tests read that list and
 * the paper limits between the two calls and again after Leave.
 */
#include "shell/command_print_view.h"

#include <gtest/gtest.h>

#include "engine/model/editing_steps.h"
#include "engine/model/element_list.h"
#include "tests/engine/model/drawing_test_support.h"

namespace shell {
namespace {

using model::testing::MakeLine;

class PrintViewWindowTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        model::ElementRecord line = MakeLine(10, 20, 30, 40);
        line.lineType = 1;
        line.line.pitch = 3;
        ASSERT_EQ(model::AddElement(line), model::ListDone);
        model::ElementRecord second = MakeLine(0, 0, 1, 1);
        ASSERT_EQ(model::AddElement(second), model::ListDone);
        ASSERT_EQ(model::AppendStepMarker(model::StepMarkerKind::Reference, 1), model::ListDone);
        State().document.unitFactor = 1;
    }

    model::ElementRecord Read(int32_t n) {
        model::ElementRecord record;
        // A failed read is reported but does not stop the test, since an ASSERT cannot be used in
        // a function that returns a value.
        EXPECT_EQ(model::ReadElement(List(), n, record), model::ListDone);
        return record;
    }
};

TEST_F(PrintViewWindowTest, TheWorkTableScaleRescalesTheDrawingAndLeavingRestoresIt) {
    // Copies, not references, because Enter changes both in place and they are compared again
    // after Leave.
    const model::DrawingHeader header = State().document.header;
    const model::WindowLimits paper = State().document.paperLimits;
    PrintViewWindow window;
    // Going from 1 to 2 doubles lengths: x1 10 becomes 20, y2 40 becomes 80 and the pitch 3
    // becomes 6.
    window.Enter({1, 2, false, false});

    model::ElementRecord line = Read(0);
    EXPECT_DOUBLE_EQ(line.line.x1, 20);
    EXPECT_DOUBLE_EQ(line.line.y2, 80);
    EXPECT_DOUBLE_EQ(line.line.pitch, 6);
    EXPECT_DOUBLE_EQ(State().document.paperLimits.width, header.paperWidth * 2);
    EXPECT_EQ(State().document.header.scaleNumerator, 2);
    // The marker still names the element it names.
    const model::ElementRecord marker = Read(2);
    ASSERT_TRUE(model::IsStepMarker(marker));
    // The marker keeps its element number in x1, so scaling it like a coordinate would give 2 and
    // point at the wrong element.
    EXPECT_DOUBLE_EQ(marker.line.x1, 1);

    window.Leave();
    line = Read(0);
    EXPECT_DOUBLE_EQ(line.line.x1, 10);
    EXPECT_DOUBLE_EQ(line.line.y2, 40);
    EXPECT_DOUBLE_EQ(line.line.pitch, 3);
    EXPECT_EQ(State().document.header, header);
    EXPECT_DOUBLE_EQ(State().document.paperLimits.width, paper.width);
}

TEST_F(PrintViewWindowTest, AKeptScaleRatioChangesOnlyPitchesAndASymbolSheetLiesAroundTheOrigin) {
    PrintViewWindow window;
    window.Enter({1, 2, true, true});
    const model::ElementRecord line = Read(0);
    // With the flags set, x1 stays 10 while the pitch still doubles from 3 to 6.
    EXPECT_DOUBLE_EQ(line.line.x1, 10);
    EXPECT_DOUBLE_EQ(line.line.pitch, 6);
    const model::WindowLimits& paper = State().document.paperLimits;
    // Equal distances on both sides of zero: the sheet is centred on the origin horizontally.
    EXPECT_DOUBLE_EQ(paper.x0, -paper.x1);
    window.Leave();
    EXPECT_DOUBLE_EQ(Read(0).line.x1, 10);
}

} // namespace
} // namespace shell
