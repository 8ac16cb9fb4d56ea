/*
 * Draws previews of elements being moved, rotated, fitted or stretched, and checks both the lines
 * on the device and that the drawing itself stays untouched. A test appends sources and deleted
 * working copies to the element list, names them in the feedback placement and calls Preview with
 * a cursor and a mode. Preview compares the list's bytes before and after, so a mode may use a
 * copy's record while drawing but has to put it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/rubber_band.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

using model::DrawingPoint;
using model::ElementRecord;
using platform::DevicePoint;
using test_support::Arc;
using test_support::Line;

class RubberBandPreviewTest : public test_support::RendererFixture {
protected:
    // A working copy: a record of the source's type that stays deleted.
    int32_t AddCopy(ElementRecord record) {
        // Appended as given, then rewritten under the same number with the deleted state.
        const int32_t number = Add(record);
        record.state = model::StateDeleted;
        EXPECT_EQ(model::ReplaceElement(List(), number, record), model::ListDone);
        return number;
    }

    // Takes the stored bytes of every record, deleted ones included, so a change to a working copy
    // shows up as well.
    std::vector<std::vector<uint8_t>> ListBytes() const {
        std::vector<std::vector<uint8_t>> bytes;
        for (int32_t i = 0; i < List().recordCount; ++i) {
            model::CopyStoredRecord(List(), i, bytes.emplace_back());
        }
        return bytes;
    }

    void Place(std::vector<int32_t> entries) {
        model::FeedbackPlacement& placement = State().feedbackPlacement;
        // The count has to be read before the move below, which empties the parameter.
        placement.count = static_cast<uint16_t>(entries.size());
        placement.entries = std::move(entries);
    }

    // Draws once and checks the list and the document are left as they were.
    void Preview(DrawingPoint cursor, int16_t mode) {
        const auto before = ListBytes();
        // Cleared here because the setup has just edited the list; a flag set afterwards can come
        // only from the drawing.
        m_document.m_modified = false;
        CRubberBand(State()).DrawFeedback(cursor.x, cursor.y, mode);
        EXPECT_EQ(ListBytes(), before);
        EXPECT_FALSE(m_document.m_modified);
    }
};

// One preview of a single source. The moving and rotating cases give a base, the fitting and
// stretching ones give extents and p0, the corner opposite the cursor.
struct PreviewCase {
    std::string name;
    int16_t mode;
    ElementRecord source;
    DrawingPoint base;
    model::WindowRect extents;
    DrawingPoint p0;
    DrawingPoint cursor;
    std::vector<DevicePoint> expected;
};

TEST_F(RubberBandPreviewTest, CopiesAreDrawnWhereTheCursorTakesThem) {
    // Fitting takes the smaller scale: 60 / 10 = 6 and 80 / 20 = 4 give 4, so the 10 x 20 line
    // becomes 40 x 80. With the cursor below and left, that box hangs from p0 down to (60, 20). A
    // flat side gives no scale, so the other one decides: 40 / 20 = 2. Stretching scales the sides
    // apart, 50 / 10 = 5 and 40 / 20 = 2, from the rectangle's lower left corner whichever corner
    // p0 is. Rotation turns the record about the origin and then adds the base: (10, 0) by 90
    // degrees gives (100, 110).
    const std::vector<PreviewCase> cases = {
        {"moved by cursor minus base",
         20,
         Line(10, 10, 20, 20),
         {10, 10},
         {},
         {},
         {50, 60},
         {{50, 60}, {60, 70}}},
        {"rotated about the base",
         21,
         Line(10, 0, 20, 0),
         {100, 100},
         {},
         {},
         {100, 150},
         {{100, 110}, {100, 120}}},
        {"fitted with one scale",
         22,
         Line(0, 0, 10, 20),
         {},
         {0, 0, 10, 20},
         {100, 100},
         {160, 180},
         {{100, 100}, {140, 180}}},
        {"fitted toward a cursor below and left",
         22,
         Line(0, 0, 10, 20),
         {},
         {0, 0, 10, 20},
         {100, 100},
         {40, 20},
         {{60, 20}, {100, 100}}},
        {"fitted by the other side of flat extents",
         22,
         Line(0, 0, 0, 20),
         {},
         {0, 0, 0, 20},
         {100, 100},
         {140, 140},
         {{100, 100}, {100, 140}}},
        {"stretched into the rectangle",
         23,
         Line(0, 0, 10, 20),
         {},
         {0, 0, 10, 20},
         {150, 140},
         {100, 100},
         {{100, 100}, {150, 140}}},
        {"stretched with a flat side kept",
         23,
         Line(0, 5, 10, 5),
         {},
         {0, 5, 10, 5},
         {100, 100},
         {150, 140},
         {{100, 100}, {150, 100}}},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t source = Add(c.source);
        const int32_t copy = AddCopy(c.source);
        // Entries are read in pairs, source then copy. The list grows by two records per case, so
        // the numbers are fresh each time.
        Place({source, copy});
        model::FeedbackPlacement& placement = State().feedbackPlacement;
        placement.baseX = c.base.x;
        placement.baseY = c.base.y;
        placement.extents = c.extents;
        State().document.rubberBandPoints[0] = c.p0;
        m_device.ClearCalls();
        Preview(c.cursor, c.mode);
        const auto lines = Polylines();
        // One line, not two: the copy is drawn at its new place and the source is not drawn again.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.expected);
        // The copies are drawn highlighted in exclusive-or.
        EXPECT_EQ(m_device.CallsOf(platform::DrawCallKind::Polyline)[0].rop, platform::RopXorPen);
        // The fits draw their rectangle as well.
        EXPECT_EQ(m_device.CallsOf(platform::DrawCallKind::LineTo).size(), c.mode >= 22 ? 4u : 0u);
    }
}

TEST_F(RubberBandPreviewTest, RotationAngleIsKeptForTheCommand) {
    const int32_t source = Add(Line(10, 0, 20, 0));
    Place({source, AddCopy(Line(10, 0, 20, 0))});
    State().feedbackPlacement.baseX = 100;
    State().feedbackPlacement.baseY = 100;
    Preview({50, 150}, 21);
    // The cursor lies at (-50, 50) from the base, which is 135 degrees.
    EXPECT_DOUBLE_EQ(State().feedbackPlacement.rotationAngle, 135);
}

TEST_F(RubberBandPreviewTest, StretchMovesTheChosenEndIntoTheNextRecord) {
    const int32_t line = Add(Line(10, 10, 50, 10));
    // Mode 5 is given source numbers alone and works in the record that follows each, so a copy
    // has to be appended directly after its source.
    AddCopy(Line(10, 10, 50, 10));
    const int32_t arc = Add(Arc(100, 100, 20, 0, 180));
    AddCopy(Arc(100, 100, 20, 0, 180));
    model::FeedbackPlacement& placement = State().feedbackPlacement;
    Place({line, arc});
    // Selector 1 moves the line's second point and selector 0 the arc's start.
    placement.endSelectors = {1, 0};
    Preview({100, 80}, 5);
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::vector<DevicePoint>{{10, 10}, {100, 80}}));
    // The arc's start goes to the cursor: it runs from (100, 80) through its old middle (100,
    // 120) to its old end (80, 100), on the same circle.
    ASSERT_GT(lines[1].size(), 3u);
    EXPECT_NEAR(lines[1].front().x, 100, 1);
    EXPECT_NEAR(lines[1].front().y, 80, 1);
    EXPECT_NEAR(lines[1].back().x, 80, 1);
    EXPECT_NEAR(lines[1].back().y, 100, 1);
}

TEST_F(RubberBandPreviewTest, EntriesOutsideTheListAreSkipped) {
    const int32_t line = Add(Line(10, 10, 50, 10));
    const int32_t copy = AddCopy(Line(10, 10, 50, 10));
    model::FeedbackPlacement& placement = State().feedbackPlacement;
    // Moves: a pair with a copy beyond the list, one with a negative source, and a count
    // beyond the entries.
    placement.entries = {line, 99, -1, copy, line};
    // Five entries make the pairs (line, 99) and (-1, copy) plus a source without a copy; the
    // count of 40 must not lead past them.
    placement.count = 40;
    Preview({20, 20}, 20);
    // Stretch: the last record has no record after it.
    placement.entries = {copy};
    placement.count = 1;
    placement.endSelectors = {0};
    Preview({20, 20}, 5);
    // Covers both previews, as the calls are not cleared in between.
    EXPECT_TRUE(Polylines().empty());
}

TEST_F(RubberBandPreviewTest, FitsOfNoSizeDrawOnlyTheirRectangle) {
    const int32_t source = Add(Line(0, 0, 10, 20));
    Place({source, AddCopy(Line(0, 0, 10, 20))});
    State().feedbackPlacement.extents = {3, 3, 3, 3};
    State().document.rubberBandPoints[0] = {100, 100};
    for (int16_t mode : {22, 23}) {
        Preview({150, 150}, mode);
    }
    State().feedbackPlacement.extents = {0, 0, 10, 20};
    // Here the extents are sound but the rectangle has no width: the scales are 0 and 50 / 20, and
    // the smaller one leaves nothing to draw.
    Preview({100, 150}, 22);
    EXPECT_TRUE(Polylines().empty());
    // Three previews with four rectangle sides each.
    EXPECT_EQ(m_device.CallsOf(platform::DrawCallKind::LineTo).size(), 12u);
}

TEST_F(RubberBandPreviewTest, TextsFittedIntoTheRectangleLeaveTheListAsItWas) {
    ElementRecord text = test_support::TextRecord(
        {.x = 10, .y = 10, .width = 3, .height = 3, .font = 0x21, .string = "AB"},
        {.layer = test_support::ElementLayer});
    const int32_t source = Add(text);
    const int32_t copy = AddCopy(text);
    model::FeedbackPlacement& placement = State().feedbackPlacement;
    // Mode 24 takes its pairs from the text entries and their own count.
    placement.textEntries = {source, copy};
    placement.textCount = 2;
    State().document.rubberBandPoints[0] = {100, 100};
    Preview({160, 120}, 24);
    ElementRecord stored;
    ASSERT_EQ(model::ReadElement(List(), copy, stored), model::ListDone);
    EXPECT_EQ(stored.state, model::StateDeleted);
    EXPECT_EQ(stored.text.font, 0x21);
}

} // namespace
} // namespace display

namespace display {
namespace {

// Copies are drawn together when their numbers follow each other; a source that is one of them
// is still read as the list holds it.
TEST_F(RubberBandPreviewTest, SourcesAmongTheCopiesAreReadAsTheListHoldsThem) {
    const int32_t first = Add(Line(10, 10, 20, 10));
    const int32_t second = AddCopy(Line(10, 50, 20, 50));
    const int32_t third = AddCopy(Line(10, 50, 20, 50));
    // The second record is the copy of the first pair and the source of the next. Read after the
    // first pair had overwritten it, it would hold (20, 10) to (30, 10) and the second line would
    // come out at y 10 instead of 50.
    Place({first, second, second, third});
    State().feedbackPlacement.baseX = 0;
    State().feedbackPlacement.baseY = 0;
    Preview({10, 0}, 20);
    EXPECT_EQ(Polylines(),
              (std::vector<std::vector<DevicePoint>>{{{20, 10}, {30, 10}}, {{20, 50}, {30, 50}}}));
}

} // namespace
} // namespace display
