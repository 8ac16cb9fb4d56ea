/*
 * Adds centre crosses, centre marks and paper-wide cross lines to an empty drawing and checks the
 * geometry and attributes of the resulting records. Crosses take their attributes from the global
 * centre line settings, while marks and cross lines become auxiliary elements whose layer comes
 * from the cursor command settings. Both settings are global, so the fixture resets them before
 * and after each test.
 */
#include "engine/commands/centre_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/commands/attribute_settings.h"
#include "engine/display/cursor_commands.h"
#include "engine/model/editing_steps.h"
#include "tests/engine/model/drawing_test_support.h"

namespace commands {
namespace {

class CentreMarkTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        GlobalAttributeSettings() = {};
        display::ProgramCursorCommands() = {};
        // Layer 9 and unit factor 2 differ from the values the tests configure, so a fallback to
        // the current layer or a forgotten scaling shows in the results.
        State().currentAttributes.layer = 9;
        State().document.unitFactor = 2;
    }
    void TearDown() override {
        GlobalAttributeSettings() = {};
        display::ProgramCursorCommands() = {};
        DrawingStateFixture::TearDown();
    }

    // Reads the list from its start and leaves out step markers, so indexes in the tests count
    // elements alone, in the order they were added.
    std::vector<model::ElementRecord> Added() {
        std::vector<model::ElementRecord> added;
        for (int32_t n = 0; n < List().recordCount; ++n) {
            model::ElementRecord record;
            EXPECT_EQ(model::ReadElement(List(), n, record), 0);
            if (!model::IsStepMarker(record)) {
                added.push_back(record);
            }
        }
        return added;
    }

    static void ExpectLine(const model::ElementRecord& r, double x1, double y1, double x2,
                           double y2) {
        EXPECT_NEAR(r.line.x1, x1, 1e-9);
        EXPECT_NEAR(r.line.y1, y1, 1e-9);
        EXPECT_NEAR(r.line.x2, x2, 1e-9);
        EXPECT_NEAR(r.line.y2, y2, 1e-9);
    }
};

TEST_F(CentreMarkTest, CentreCrossTakesTheCentreLineAttributes) {
    // Pen 3, line type 2 and layer 6. The layer setting counts from 1, so the records carry layer
    // 5.
    GlobalAttributeSettings().centreLines = {3, 2, 6};
    ASSERT_EQ(AddCentreCross(10, 20, 4, 2, 0), model::ListDone);
    ASSERT_EQ(AddCentreCross(10, 20, 4, 2, 90), model::ListDone);
    const std::vector<model::ElementRecord> lines = Added();
    ASSERT_EQ(lines.size(), 4u);
    // The sizes are full lengths: 4 gives 2 to each side of x = 10, and 2 gives 1 to each side of
    // y = 20.
    ExpectLine(lines[0], 8, 20, 12, 20);
    ExpectLine(lines[1], 10, 19, 10, 21);
    // At 90 degrees the first line is vertical and the second horizontal.
    ExpectLine(lines[2], 10, 22, 10, 18);
    ExpectLine(lines[3], 11, 20, 9, 20);
    for (const model::ElementRecord& r : lines) {
        EXPECT_EQ(r.type, model::ElementType::Line);
        EXPECT_EQ(r.state, model::StateAdded);
        EXPECT_EQ(r.pen, 3);
        EXPECT_EQ(r.lineType, 2);
        EXPECT_EQ(r.layer, 5);
        EXPECT_EQ(r.line.pitch, 2 * 15.0) << "unit factor x the factor of the line type";
        EXPECT_TRUE(std::isinf(r.line.depth));
    }
    EXPECT_EQ(m_views.m_calls.size(), 4u) << "each line drawn as it is added";
}

TEST_F(CentreMarkTest, UnknownCentreLineTypeDrawsSolidOnTheCurrentLayer) {
    // Line type 9 falls back to type 0 without a pitch, and layer 0 leaves the lines on the
    // current layer.
    GlobalAttributeSettings().centreLines = {2, 9, 0};
    AddCentreCross(0, 0, 2, 2, 45);
    const std::vector<model::ElementRecord> lines = Added();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].lineType, 0);
    EXPECT_EQ(lines[0].line.pitch, 0);
    EXPECT_EQ(lines[0].layer, 9);
    const double h = std::sqrt(0.5);
    // Half of the length 2 is 1, which at 45 degrees is sqrt(0.5) along each axis. The ends are
    // compared in order, and the line starts at its positive end.
    ExpectLine(lines[0], h, h, -h, -h);
}

TEST_F(CentreMarkTest, MarkAndCrossLinesAreAuxiliaryElements) {
    AddCentreMark(30, 40);
    // Set after the mark and before the cross lines, so one list shows both cases: 0 keeps layer
    // 9, and 3 gives stored layer 2.
    display::ProgramCursorCommands().auxiliaryLayer = 3;
    AddCentreCrossLines(30, 40);
    const std::vector<model::ElementRecord> marks = Added();
    ASSERT_EQ(marks.size(), 3u);
    const model::WindowLimits& paper = State().document.paperLimits;
    // A centre mark is a line of no length, with both ends on the centre.
    ExpectLine(marks[0], 30, 40, 30, 40);
    ExpectLine(marks[1], 30, paper.y0, 30, paper.y1);
    ExpectLine(marks[2], paper.x0, 40, paper.x1, 40);
    EXPECT_EQ(marks[0].layer, 9) << "auxiliary layer 0 keeps the current layer";
    EXPECT_EQ(marks[1].layer, 2);
    for (const model::ElementRecord& r : marks) {
        EXPECT_EQ(r.type, model::ElementType::Auxiliary);
        EXPECT_EQ(r.pen, display::AuxiliaryPen);
        EXPECT_EQ(r.lineType, 0);
        EXPECT_EQ(r.line.pitch, 0);
    }
}

} // namespace
} // namespace commands
