/*
 * Exercises how a new line or arc is joined to the cutting path of a drawing. The tests append
 * records through AppendWithCutOrder, or through AddDrawnElement and AddDrawnElementAndDraw, and
 * then read the element list back. Two numbers are followed: cutOrder counts path elements from 0,
 * connecting ones included, while cutSequence counts cuts from 1 and is 0 on the connecting lines
 * checked here. A gap before a cut is bridged by a new connecting line, or by moving the one that
 * ends the path. The view calls recorded by the fixture show what was drawn.
 */
#include "cam/path/cut_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/model/editing_steps.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/element_records.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;
using model::testing::ViewCall;

ElementRecord PathLine(double x1, double y1, double x2, double y2, uint8_t pen = 1) {
    return test_support::LineRecord(x1, y1, x2, y2, {.pen = pen});
}

ElementRecord PathArc(double cx, double cy, double r, double start, double sweep, uint8_t pen = 1) {
    return test_support::ArcRecord(cx, cy, r, r, start, sweep, 0, {.pen = pen});
}

// Gives the tests short access to the element list. Records are addressed by number, and a deleted
// one keeps its number and its place, so tests can still read it afterwards.
class CutOrderTest : public model::testing::DrawingStateFixture {
protected:
    ElementRecord Read(int32_t n) {
        ElementRecord r;
        EXPECT_EQ(model::ReadElement(List(), n, r), model::ListDone) << n;
        return r;
    }
    // The newest record is not always the only new one: a connecting line added by the same call
    // sits just before it.
    ElementRecord Last() { return Read(List().recordCount - 1); }
    int32_t Count() { return List().recordCount; }

    // Appends directly, with the numbers given.
    int32_t Store(ElementRecord r) {
        // While this flag is set, the append leaves cutOrder and cutSequence as the record carries
        // them. It is cleared again straight away so that later appends in the test number
        // normally.
        State().keepCutOrderOnAppend = true;
        EXPECT_EQ(model::AppendElement(List(), r), model::ListDone);
        State().keepCutOrderOnAppend = false;
        return Count() - 1;
    }
};

TEST_F(CutOrderTest, FirstElementBeginsThePath) {
    ElementRecord line = PathLine(0, 0, 10, 0);
    // For the lines and arcs whose numbers are checked here, the result is one more than the
    // cutOrder given to the new element. 0 means that nothing was appended.
    EXPECT_EQ(AppendWithCutOrder(List(), line), 1);
    EXPECT_EQ(Last().cutOrder, 0);
    EXPECT_EQ(Last().cutSequence, 1);
    // The flag belongs to the shared drawing state, so the call must not leave it set for the next
    // append.
    EXPECT_FALSE(State().keepCutOrderOnAppend);
}

TEST_F(CutOrderTest, ElementStartingAtThePathEndFollowsIt) {
    ElementRecord first = PathLine(0, 0, 10, 0);
    ElementRecord second = PathLine(10, 0, 10, 10);
    AppendWithCutOrder(List(), first);
    const int32_t before = Count();
    EXPECT_EQ(AppendWithCutOrder(List(), second), 2);
    EXPECT_EQ(Count(), before + 1);
    EXPECT_EQ(Last().cutOrder, 1);
    EXPECT_EQ(Last().cutSequence, 2);
}

TEST_F(CutOrderTest, GapGetsAConnectingLine) {
    ElementRecord first = PathLine(0, 0, 10, 0);
    ElementRecord second = PathLine(20, 0, 30, 0, 2);
    AppendWithCutOrder(List(), first);
    const int32_t before = Count();
    // Drops the calls made so far, so that the comparison below sees just those of the next
    // append.
    m_views.m_calls.clear();
    EXPECT_EQ(AddDrawnElement(second), 3);
    ASSERT_EQ(Count(), before + 2);
    const ElementRecord connecting = Read(before);
    EXPECT_EQ(connecting.type, ElementType::Line);
    EXPECT_EQ(connecting.state, model::StateAdded);
    // The connecting line has a pen of its own and does not take pen 2 from the element it leads
    // to.
    EXPECT_EQ(connecting.pen, 7);
    EXPECT_EQ(connecting.lineType, 1);
    EXPECT_EQ(connecting.line.pitch, 5.0);
    EXPECT_EQ(connecting.line.depth, HUGE_VAL);
    EXPECT_EQ(connecting.line.cutSpeed, 0);
    EXPECT_EQ(connecting.line.plungeSpeed, 0);
    EXPECT_EQ(connecting.line.x1, 10);
    EXPECT_EQ(connecting.line.x2, 20);
    EXPECT_EQ(connecting.cutOrder, 1);
    EXPECT_EQ(connecting.cutSequence, 0);
    EXPECT_EQ(Last().cutOrder, 2);
    // The connecting line uses up cutOrder 1 but no cutSequence, so the second cut is number 2 in
    // both its own count and this field.
    EXPECT_EQ(Last().cutSequence, 2);
    // One draw call covers the range of both new records.
    const std::vector<ViewCall> drawn = {{"draw", before, before + 1, 0}};
    EXPECT_EQ(m_views.m_calls, drawn);
}

TEST_F(CutOrderTest, EndPointToleranceIsStrict) {
    const struct {
        double offset;
        int32_t result;
    } cases[] = {{5e-8, 2}, {1e-7, 3}, {-9e-8, 2}};
    for (const auto& c : cases) {
        // Each case needs an empty drawing, so the fixture is taken down and set up again by hand
        // within the one test.
        TearDown();
        SetUp();
        ElementRecord first = PathLine(10, 10, 0, 0);
        ElementRecord second = PathLine(c.offset, c.offset, 20, 20);
        AppendWithCutOrder(List(), first);
        EXPECT_EQ(AppendWithCutOrder(List(), second), c.result) << c.offset;
    }
}

TEST_F(CutOrderTest, ArcsJoinAtTheirEndPoints) {
    ElementRecord arc = PathArc(0, 0, 10, 0, 90); // from (10, 0) to (0, 10)
    ElementRecord line = PathLine(0, 10, -5, 10);
    EXPECT_EQ(AppendWithCutOrder(List(), arc), 1);
    const int32_t before = Count();
    // The arc's end follows from its angles and may miss (0, 10) by rounding, which the tolerance
    // has to absorb.
    EXPECT_EQ(AppendWithCutOrder(List(), line), 2);
    EXPECT_EQ(Count(), before + 1);
}

TEST_F(CutOrderTest, LastConnectingElementIsMovedInsteadOfAddingAnother) {
    ElementRecord first = PathLine(0, 0, 10, 0);
    ElementRecord connecting = PathLine(10, 0, 20, 0, 5);
    ElementRecord next = PathLine(30, 30, 40, 30, 3);
    AppendWithCutOrder(List(), first);
    ASSERT_EQ(AppendWithCutOrder(List(), connecting), 2);
    const int32_t oldNumber = Count() - 1;
    // Closes the step here, so that the undo at the end takes back the move alone and not the
    // elements appended before it.
    model::CommitStep(List());
    m_views.m_calls.clear();
    EXPECT_EQ(AppendWithCutOrder(List(), next), 3);

    // Moving does not edit the old record. It is marked deleted and a changed copy is appended,
    // which is what lets the undo bring it back.
    EXPECT_EQ(Read(oldNumber).state, model::StateDeleted);
    const ElementRecord marker = Read(oldNumber + 2);
    EXPECT_TRUE(model::IsStepMarker(marker));
    EXPECT_EQ(marker.layer, 100);
    // The marker's x1 field holds the number of the deleted record, not a coordinate.
    EXPECT_EQ(marker.line.x1, oldNumber);
    const ElementRecord moved = Read(oldNumber + 3);
    EXPECT_EQ(moved.state, model::StateAdded);
    EXPECT_EQ(moved.pen, 5);
    EXPECT_EQ(moved.cutOrder, 1);
    // The copy still starts at the end of the first cut, (10, 0), and now ends where the next cut
    // starts, (30, 30). It also keeps its pen and its place 1 in the path.
    EXPECT_EQ(moved.line.x1, 10);
    EXPECT_EQ(moved.line.x2, 30);
    EXPECT_EQ(moved.line.y2, 30);
    EXPECT_EQ(Last().cutOrder, 2);
    EXPECT_EQ(Last().cutSequence, 2);
    // AppendWithCutOrder erases the old connecting line from the views but does not draw the new
    // records.
    const std::vector<ViewCall> erased = {{"draw", oldNumber, oldNumber, model::PenModeErase}};
    EXPECT_EQ(m_views.m_calls, erased);
    // The pen mode is shared state: left on erase, it would affect later drawing.
    EXPECT_EQ(State().pickDrawRequest.penMode, model::PenModeNormal);

    model::UndoStep(List());
    EXPECT_EQ(Read(oldNumber).state & model::StateDeletedBit, 0);
}

TEST_F(CutOrderTest, ConnectingArcIsMovedAsALine) {
    ElementRecord connecting = PathArc(0, 0, 10, 0, 90, 6);
    ElementRecord next = PathLine(30, 30, 40, 30);
    AppendWithCutOrder(List(), connecting);
    EXPECT_EQ(AppendWithCutOrder(List(), next), 2);
    // The moved element lies just before the cut that was appended after it.
    const ElementRecord moved = Read(Count() - 2);
    EXPECT_EQ(moved.type, ElementType::Line);
    EXPECT_EQ(moved.pen, 6);
    EXPECT_EQ(moved.cutOrder, 0);
    // The arc's start is computed from its angle, so it is compared with a small allowance. Its
    // end, by contrast, is set from the next element's start.
    EXPECT_NEAR(moved.line.x1, 10, 1e-12);
    EXPECT_NEAR(moved.line.y1, 0, 1e-12);
    EXPECT_EQ(moved.line.x2, 30);
}

TEST_F(CutOrderTest, NewConnectingLineStartsAtThePathEnd) {
    const struct {
        double x2;
        double y2;
        int32_t result;
    } cases[] = {{20, 0, 2}, {10, 0, 0}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        ElementRecord first = PathLine(0, 0, 10, 0);
        // The start given, (50, 50), is far from the path and gets replaced by the path end (10,
        // 0). Just the end of the line as drawn counts.
        ElementRecord connecting = PathLine(50, 50, c.x2, c.y2, 5);
        AppendWithCutOrder(List(), first);
        const int32_t before = Count();
        EXPECT_EQ(AppendWithCutOrder(List(), connecting), c.result) << c.x2;
        if (c.result == 0) {
            // It would end where the path ends: nothing is appended.
            EXPECT_EQ(Count(), before);
            continue;
        }
        EXPECT_EQ(Count(), before + 1);
        EXPECT_EQ(Last().line.x1, 10);
        EXPECT_EQ(Last().line.y1, 0);
        EXPECT_EQ(Last().cutOrder, 1);
        EXPECT_EQ(Last().cutSequence, 0);
    }
}

TEST_F(CutOrderTest, OnlyLiveLayerZeroLinesAndArcsEndThePath) {
    ElementRecord p = PathLine(0, 0, 1, 0);
    p.cutOrder = 4;
    p.cutSequence = 7;
    const int32_t live = Store(p);
    ElementRecord twin = PathLine(5, 5, 6, 5);
    // Both records carry cutOrder 4. On such a tie the one with the higher record number is taken
    // as the last.
    twin.cutOrder = 4;
    const int32_t higher = Store(twin);
    ElementRecord deleted = PathLine(0, 0, 1, 0);
    // 9 is above the live 4, so this record and the others given 9 would win if their kind were
    // not passed over.
    deleted.cutOrder = 9;
    deleted.state = model::StateDeleted;
    Store(deleted);
    ElementRecord otherLayer = PathLine(0, 0, 1, 0);
    otherLayer.layer = 2;
    otherLayer.cutOrder = 9;
    Store(otherLayer);
    ElementRecord auxiliary = PathLine(0, 0, 1, 0);
    auxiliary.type = ElementType::Auxiliary;
    auxiliary.cutOrder = 9;
    Store(auxiliary);
    ElementRecord text = model::testing::MakeText("A", 0);
    text.layer = 0;
    text.cutOrder = 9;
    Store(text);
    ElementRecord connecting = PathLine(0, 0, 1, 0, 6);
    // A connecting pen is no cut, so its 30 must not be taken for the highest cutSequence.
    connecting.cutSequence = 30;
    Store(connecting);

    ElementRecord out;
    EXPECT_EQ(LastInCutOrder(List(), &out), higher);
    EXPECT_EQ(out.line.x1, 5);
    // The two functions return different things: LastInCutOrder the record number,
    // LastInCutSequence the highest sequence value itself.
    EXPECT_EQ(LastInCutSequence(List(), &out), 7);
    EXPECT_EQ(out.line.x1, 0);
    EXPECT_NE(live, higher);
}

TEST_F(CutOrderTest, NoReadyListHasNoLastElement) {
    ElementRecord line = PathLine(0, 0, 1, 0);
    ASSERT_EQ(AppendWithCutOrder(List(), line), 1);
    State().document.elementListReady = false;
    EXPECT_EQ(LastInCutOrder(List(), nullptr), -1);
    EXPECT_EQ(LastInCutSequence(List(), nullptr), -1);
    // Restored before the fixture is taken down, which works on the same state.
    State().document.elementListReady = true;
}

TEST_F(CutOrderTest, NonFiniteCoordinatesChangeNothing) {
    ElementRecord first = PathLine(0, 0, 10, 0);
    AppendWithCutOrder(List(), first);
    const int32_t before = Count();
    ElementRecord bad = PathLine(20, 0, std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_EQ(AppendWithCutOrder(List(), bad), 0);
    ElementRecord badArc = PathArc(0, 0, HUGE_VAL, 0, 90);
    EXPECT_EQ(AppendWithCutOrder(List(), badArc), 0);
    // The bad line would also have left a gap from (10, 0) to (20, 0). An unchanged count shows
    // that no connecting line was appended ahead of the refusal.
    EXPECT_EQ(Count(), before);
}

TEST_F(CutOrderTest, RefusedRecordAddsNoConnectingLine) {
    ElementRecord first = PathLine(0, 0, 10, 0);
    AppendWithCutOrder(List(), first);
    const int32_t before = Count();
    m_views.m_calls.clear();
    // Hiding the main layer makes the append fail. The cast is needed because ~ widens the flag to
    // int.
    State().document.layerDisplay.layerFlags[model::MainLayer] &=
        static_cast<uint8_t>(~model::LayerShown);
    ElementRecord second = PathLine(20, 0, 30, 0);
    EXPECT_EQ(AddDrawnElement(second), 0);
    ElementRecord zeroRadius = PathArc(50, 50, 0, 0, 90);
    EXPECT_EQ(AppendWithCutOrder(List(), zeroRadius), 0);
    // Both records start away from the path end at (10, 0). The refusal therefore has to come
    // before the connecting line is written, or a line leading nowhere would remain.
    EXPECT_EQ(Count(), before);
    EXPECT_TRUE(m_views.m_calls.empty());
}

TEST_F(CutOrderTest, OtherTypesAreAppendedWithoutNumbers) {
    ElementRecord point = PathLine(3, 3, 3, 3);
    point.type = ElementType::Auxiliary;
    point.layer = 5;
    EXPECT_EQ(AppendWithCutOrder(List(), point), 1);
    // -1 marks an element that is not on the path.
    EXPECT_EQ(Last().cutOrder, -1);
    State().document.layerDisplay.layerFlags[model::MainLayer] &=
        static_cast<uint8_t>(~model::LayerShown);
    point.layer = 0;
    EXPECT_EQ(AppendWithCutOrder(List(), point), 0);
}

TEST_F(CutOrderTest, DrawnElementGoesOnTheCurrentLayerAndShowsAHiddenPen) {
    State().currentAttributes.layer = 0;
    // Pen numbers start at 1 and the flags at index 0, so index 2 belongs to pen 3.
    State().document.layerDisplay.penFlags[2] &= static_cast<uint8_t>(~model::PenShown);
    ElementRecord line = PathLine(0, 0, 10, 0, 3);
    line.layer = 9;
    line.work = 5;
    m_views.m_calls.clear();
    EXPECT_EQ(AddDrawnElementAndDraw(line), 1);
    EXPECT_EQ(Last().layer, 0);
    EXPECT_EQ(Last().work, 0);
    EXPECT_EQ(Last().state, model::StateAdded);
    // The element is drawn, as the single view call shows, yet the pen's flag in the table remains
    // cleared.
    EXPECT_FALSE(State().document.layerDisplay.IsPenShown(3));
    ASSERT_EQ(m_views.m_calls.size(), 1u);
    EXPECT_EQ(m_views.m_calls[0].last, Count() - 1);

    // A pen above 12 moves into the layer word.
    ElementRecord overPen = PathLine(10, 0, 20, 0, 15);
    AddDrawnElementAndDraw(overPen);
    EXPECT_EQ(Last().pen, 12);
    EXPECT_EQ(Last().layer, 14);
}

} // namespace
} // namespace cam
