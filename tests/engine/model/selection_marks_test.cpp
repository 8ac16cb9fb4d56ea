/*
 * Checks the list of selected elements and the drawing that goes with it, then the cutting and
 * copying of elements by a rectangle. Two fakes stand in for the display and the view updates, and
 * both append to one vector through g_draws, so a test sees the draws of both in the order they
 * were made. Each draw also records the end-arrow display and line-width flag of that moment,
 * because the marking code changes them for a draw and puts them back. The cut tests reuse this
 * fixture, and there the fake display finds the elements in the window by walking the current
 * element list.
 */
#include "engine/model/selection_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/model/editing_steps.h"
#include "engine/model/window_clip.h"
#include "tests/engine/model/drawing_test_support.h"

namespace model {
namespace {

// One draw, with the end-arrow display and line-width flag it was made with.
struct MarkDraw {
    std::string where; // "views" or "view"
    int32_t element = 0;
    int penMode = 0;
    int32_t endArrows = 0;
    bool lineWidths = false;

    // Lets a whole vector of draws be compared at once, so order, number and settings all have to
    // match.
    bool operator==(const MarkDraw&) const = default;
};

// GoogleTest prints a mismatching draw through this operator, which it finds because it is in the
// same namespace as MarkDraw.
std::ostream& operator<<(std::ostream& out, const MarkDraw& d) {
    return out << d.where << " " << d.element << " pen mode " << d.penMode << " arrows "
               << d.endArrows << " widths " << d.lineWidths;
}

// Points at the running fixture's m_draws from SetUp to TearDown and is null otherwise, so neither
// fake may draw outside that span.
std::vector<MarkDraw>* g_draws = nullptr;

class FakeSelectionDisplay : public SelectionDisplay {
public:
    bool HighlightInOwnColours() const override { return m_dispMode; }
    bool LineWidthDisplay() const override { return m_lineWidths; }
    void SetLineWidthDisplay(bool on) override { m_lineWidths = on; }
    void DrawElementRange(ElementList&, int32_t first, int32_t, const DrawRequest& r) override {
        // The end-arrow display is read here, at the time of the draw; after the call under test
        // it has already been restored.
        g_draws->push_back({"view", first, r.penMode, GlobalDrawingState().document.endArrowDisplay,
                            m_lineWidths});
    }
    // The element walk over the window: live elements that are not step markers.
    int32_t FindElementInWindow(int32_t first, int32_t last, WindowSearch search) override {
        ElementList& list = *GlobalDrawingState().currentElementList;
        for (int32_t n = first; n <= last; ++n) {
            ElementRecord r;
            ReadElement(list, n, r);
            // Passing a marker of layer 0 is noted in the document state, and the flag is only
            // ever set here, not cleared. GroupSeparatorFollowsAPassedStepBoundary depends on it.
            if (IsStepMarker(r)) {
                GlobalDrawingState().document.stepBoundaryPassed |= r.layer == 0;
                continue;
            }
            if ((r.state & StateDeletedBit) != 0) {
                continue;
            }
            const int where = ClassifyElementInWindow(r, m_window);
            // Class 0 matches either kind of search, class 1 only a Touching one. The window is
            // m_window, not an argument, so a test must set it to the rectangle it cuts with.
            if (where == 0 || (where == 1 && search == WindowSearch::Touching)) {
                return n;
            }
        }
        return -1;
    }

    bool m_dispMode = false;
    bool m_lineWidths = false;
    WindowRect m_window;
};

class ArrowRecordingViews : public testing::RecordingViewUpdates {
public:
    void DrawAndUpdateViews(ElementList&, int32_t first, int32_t, const DrawRequest& r) override {
        g_draws->push_back({"views", first, r.penMode,
                            GlobalDrawingState().document.endArrowDisplay,
                            m_display->m_lineWidths});
    }
    // Must be set before the first draw, since the line-width flag is read through it; SetUp does
    // so before installing the sink.
    FakeSelectionDisplay* m_display = nullptr;
};

class SelectionMarksTest : public testing::DrawingStateFixture {
protected:
    void SetUp() override {
        // The base fixture goes first because the fakes are installed on top of the state it
        // prepares; TearDown undoes this in the reverse order.
        DrawingStateFixture::SetUp();
        g_draws = &m_draws;
        m_arrowViews.m_display = &m_display;
        InstallViewUpdateSink(&m_arrowViews);
        InstallSelectionDisplay(&m_display);
    }
    void TearDown() override {
        InstallSelectionDisplay(nullptr);
        g_draws = nullptr;
        DrawingStateFixture::TearDown();
    }

    std::vector<int32_t> Marked() const {
        // Only the first count entries are marks; the array behind them has a fixed size and may
        // hold old numbers.
        const SelectionMarkList& marks = State().selectionMarks;
        return {marks.elements.begin(), marks.elements.begin() + marks.count};
    }
    ElementRecord Read(int32_t n) {
        ElementRecord r;
        EXPECT_EQ(ReadElement(List(), n, r), ListDone);
        return r;
    }
    int32_t Store(ElementRecord r) {
        EXPECT_EQ(AppendElement(List(), r), ListDone);
        // Records are numbered from 0 and appended at the end, so the new one has the number
        // recordCount - 1.
        return List().recordCount - 1;
    }

    std::vector<MarkDraw> m_draws;
    FakeSelectionDisplay m_display;
    ArrowRecordingViews m_arrowViews;
};

TEST_F(SelectionMarksTest, MarkingTwiceKeepsOneEntry) {
    UpdateSelectionMarks(4, MarksAdd);
    UpdateSelectionMarks(4, MarksAdd);
    // Neither the repeated 4 nor the negative number may add an entry or a draw, so only the erase
    // and highlight of the first call remain.
    UpdateSelectionMarks(-1, MarksAdd);
    EXPECT_EQ(Marked(), std::vector<int32_t>{4});
    const std::vector<MarkDraw> draws = {{"views", 4, PenModeErase},
                                         {"views", 4, PenModeHighlight}};
    EXPECT_EQ(m_draws, draws);
    EXPECT_EQ(State().defaultDrawRequest.penMode, PenModeNormal);
}

TEST_F(SelectionMarksTest, UnmarkingKeepsTheOrderOfTheRest) {
    for (int32_t n : {5, 8, 9}) {
        UpdateSelectionMarks(n, MarksAdd);
    }
    m_draws.clear();
    UpdateSelectionMarks(8, MarksRemove);
    // Element 7 was never marked, so this call must change nothing; both recorded draws belong to
    // 8.
    UpdateSelectionMarks(7, MarksRemove);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{5, 9}));
    const std::vector<MarkDraw> draws = {{"views", 8, PenModeErase}, {"views", 8, PenModeNormal}};
    EXPECT_EQ(m_draws, draws);
}

TEST_F(SelectionMarksTest, DroppingTheLastMark) {
    // Dropping from an empty list is allowed and draws nothing. The element argument plays no part
    // in this operation: 0 is passed below as well, and 6 is dropped.
    UpdateSelectionMarks(0, MarksDropLast);
    EXPECT_TRUE(m_draws.empty());
    UpdateSelectionMarks(3, MarksAdd);
    UpdateSelectionMarks(6, MarksAdd);
    m_draws.clear();
    UpdateSelectionMarks(0, MarksDropLast);
    EXPECT_EQ(Marked(), std::vector<int32_t>{3});
    const std::vector<MarkDraw> draws = {{"views", 6, PenModeErase}, {"views", 6, PenModeNormal}};
    EXPECT_EQ(m_draws, draws);
}

TEST_F(SelectionMarksTest, FullListRefusesAnotherMark) {
    // The list is filled directly, without draws, so that any draw recorded afterwards comes from
    // the two refused calls.
    SelectionMarkList& marks = State().selectionMarks;
    for (int32_t i = 0; i < SelectionMarkCapacity; ++i) {
        marks.elements[static_cast<size_t>(i)] = i;
    }
    marks.count = SelectionMarkCapacity;
    UpdateSelectionMarks(SelectionMarkCapacity, MarksAdd);
    UpdateSelectionMarksInView(SelectionMarkCapacity, MarksAdd);
    EXPECT_EQ(marks.count, SelectionMarkCapacity);
    EXPECT_TRUE(m_draws.empty());
}

TEST_F(SelectionMarksTest, ArrowMarksAndClearingRestoreTheEndArrowDisplay) {
    // An unusual value, so that a draw made with the user's setting stands apart from those made
    // with 0 or 1.
    State().document.endArrowDisplay = 7;
    UpdateSelectionMarks(2, MarksAdd);
    UpdateSelectionMarks(3, MarksAddWithArrows);
    EXPECT_EQ(State().document.endArrowDisplay, 7);
    EXPECT_EQ(State().selectionMarks.arrowValues[1], 1);
    UpdateSelectionMarks(0, MarksClear);
    // Adding erases with the current setting 7, and only the mark with arrows is highlighted with
    // 1. Clearing erases each mark with its stored arrow value, 0 for element 2 and 1 for element
    // 3, so the erase matches the arrows of the mark, and then redraws it normally with 0.
    const std::vector<MarkDraw> draws = {
        {"views", 2, PenModeErase, 7}, {"views", 2, PenModeHighlight, 7},
        {"views", 3, PenModeErase, 7}, {"views", 3, PenModeHighlight, 1},
        {"views", 2, PenModeErase, 0}, {"views", 2, PenModeNormal, 0},
        {"views", 3, PenModeErase, 1}, {"views", 3, PenModeNormal, 0},
    };
    EXPECT_EQ(m_draws, draws);
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(State().document.endArrowDisplay, 7);
    EXPECT_EQ(State().selectionMarks.arrowValues[1], 0);
}

TEST_F(SelectionMarksTest, DispModeHighlightsInOwnColoursWithLineWidths) {
    m_display.m_dispMode = true;
    UpdateSelectionMarks(2, MarksAdd);
    m_draws.clear();
    UpdateSelectionMarks(0, MarksRedraw);
    // Redrawing here takes one draw per mark, without an erase. Line widths are on for that draw
    // and off again afterwards, as they were before.
    const std::vector<MarkDraw> draws = {{"views", 2, PenModeHighlightOwnColours, 0, true}};
    EXPECT_EQ(m_draws, draws);
    EXPECT_FALSE(m_display.m_lineWidths);
}

TEST_F(SelectionMarksTest, InViewRedrawDrawsOnTheCurrentDeviceOnly) {
    Store(testing::MakeLine(0, 0, 1, 1));
    UpdateSelectionMarksInView(0, MarksAdd);
    // Element 1 is not in the list; that does no harm, as the fakes record the number without
    // reading the element.
    UpdateSelectionMarks(1, MarksAddWithArrows);
    m_draws.clear();
    m_display.m_lineWidths = true;
    UpdateSelectionMarksInView(0, MarksRedraw);
    // Own colours are used although m_dispMode is off, unlike in the views. Each mark is erased
    // and highlighted, and one more draw in normal mode, starting at element 0, follows the last
    // mark.
    const std::vector<MarkDraw> draws = {
        {"view", 0, PenModeErase, 0, true},  {"view", 0, PenModeHighlightOwnColours, 0, true},
        {"view", 1, PenModeErase, 0, true},  {"view", 1, PenModeHighlightOwnColours, 1, true},
        {"view", 0, PenModeNormal, 0, true},
    };
    EXPECT_EQ(m_draws, draws);
    m_draws.clear();
    UpdateSelectionMarksInView(0, MarksClear);
    EXPECT_TRUE(Marked().empty());
    // Two draws for each of the two marks.
    EXPECT_EQ(m_draws.size(), 4u);
}

TEST_F(SelectionMarksTest, ClampRectToPaperOrdersAndCutsTheCorners) {
    const WindowLimits paper = State().document.paperLimits;
    WindowLimits world;
    IntWindow logical;
    // The corners come in the wrong order and stick out of the paper on both sides in x, so the
    // result has to be swapped and cut to the full paper width, while y is only swapped.
    ClampRectToPaper(paper.x1 + 80, 200, paper.x0 - 10, 100, world, logical);
    EXPECT_EQ(world.x0, paper.x0);
    EXPECT_EQ(world.x1, paper.x1);
    EXPECT_EQ(world.y0, 100);
    EXPECT_EQ(world.y1, 200);
    EXPECT_EQ(world.width, paper.width);
    EXPECT_EQ(world.height, 100);
    // Logical units per drawing unit times the height of 100, with the fraction dropped. On a
    // sheet 297 high with 21214 units that is 7142.8, so 7142. The same h serves as y1 and as
    // height because the logical rectangle starts at zero.
    const auto h =
        static_cast<int16_t>(std::trunc(100 * State().document.logicalExtentY / paper.height));
    const IntWindow expected{
        0, 0, State().document.logicalExtentX, h, State().document.logicalExtentX, h};
    EXPECT_EQ(logical.x1, expected.x1);
    EXPECT_EQ(logical.y1, expected.y1);
    EXPECT_EQ(logical.width, expected.width);
    EXPECT_EQ(logical.height, expected.height);
    EXPECT_EQ(logical.x0, 0);
}

class RectangleCutTest : public SelectionMarksTest {
protected:
    void SetUp() override {
        SelectionMarksTest::SetUp();
        // The same rectangle that Cut passes, because the fake search looks at m_window alone.
        m_display.m_window = {10, 10, 20, 20};
    }
    int32_t Cut(int16_t operation) {
        // The step is committed before the count is taken, so anything the commit appends lies
        // before m_firstNew and the tests see only what the cut itself added.
        CommitStep(List());
        m_firstNew = List().recordCount;
        return CutElementsByRectangle(0, m_firstNew, 10, 10, 20, 20, operation);
    }
    int32_t m_firstNew = 0;
};

TEST_F(RectangleCutTest, CopyOfACrossingLineAppendsItsPieces) {
    const int32_t line = Store(testing::MakeLine(0, 15, 30, 15));
    Cut(RectangleCopy);
    EXPECT_EQ(Read(line).state, StateLive);
    std::vector<double> starts;
    for (int32_t n = m_firstNew; n < List().recordCount; ++n) {
        const ElementRecord piece = Read(n);
        if (IsStepMarker(piece)) {
            continue;
        }
        EXPECT_EQ(piece.state, StateDeletedInStep);
        starts.push_back(piece.line.x1);
    }
    // The line from x = 0 to 30 is split where it meets the sides at 10 and 20, and the pieces
    // outside the rectangle are appended too: 0 to 10, 10 to 20 and 20 to 30.
    EXPECT_EQ(starts, (std::vector<double>{0, 10, 20}));
}

TEST_F(RectangleCutTest, OperationsOnAnElementInside) {
    const struct {
        int16_t operation;
        uint16_t state;
        bool marker;
        bool copy;
    } cases[] = {
        {RectangleDelete, StateAdded, true, false},
        {RectangleCopy, StateLive, false, true},
        {RectangleDeleteAndCopy, StateAdded, true, true},
        {RectangleHideInside, StateDeletedInStep, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // Running the fixture by hand gives each row an empty drawing; the last SetUp is matched
        // by the TearDown that GoogleTest calls.
        TearDown();
        SetUp();
        const int32_t inside = Store(testing::MakeLine(12, 12, 18, 18));
        Store(testing::MakeLine(50, 50, 60, 60)); // outside
        Cut(c.operation);
        EXPECT_EQ(Read(inside).state, c.state);
        int markers = 0;
        int copies = 0;
        for (int32_t n = m_firstNew; n < List().recordCount; ++n) {
            const ElementRecord r = Read(n);
            if (IsStepMarker(r) && r.layer == static_cast<uint16_t>(StepMarkerKind::Reference)) {
                // A reference marker carries the number of its element in line.x1, stored as a
                // coordinate.
                EXPECT_EQ(r.line.x1, inside);
                ++markers;
            } else if (!IsStepMarker(r)) {
                EXPECT_EQ(r.state, StateDeletedInStep);
                // A start of 12 shows that the copy comes from the inside line and not from the
                // one at 50.
                EXPECT_EQ(r.line.x1, 12);
                ++copies;
            }
        }
        EXPECT_EQ(markers, c.marker ? 1 : 0);
        EXPECT_EQ(copies, c.copy ? 1 : 0);
    }
}

TEST_F(RectangleCutTest, TextsAndConnectingLinesCrossingASideStayWhole) {
    ElementRecord text = testing::MakeText("ABCDEFGH", 0);
    text.text.x = 15;
    text.text.y = 15;
    const int32_t textNumber = Store(text);
    ElementRecord connecting = testing::MakeLine(0, 15, 30, 15, 0);
    // The pen makes this a connecting line. The same geometry was cut into three pieces in the
    // crossing-line test.
    connecting.pen = 7;
    const int32_t connectingNumber = Store(connecting);
    Cut(RectangleDelete);
    EXPECT_EQ(Read(textNumber).state, StateLive);
    EXPECT_EQ(Read(connectingNumber).state, StateLive);
    for (int32_t n = m_firstNew; n < List().recordCount; ++n) {
        EXPECT_TRUE(IsStepMarker(Read(n)));
    }
}

TEST_F(RectangleCutTest, CopiesKeepTheirCutOrderAndTheWalkReturnsWhereItStopped) {
    ElementRecord ordered = testing::MakeLine(12, 12, 18, 18, 0);
    ordered.cutOrder = 4;
    // Set only while storing, so that the append keeps cut order 4. The cut has to copy that order
    // with the flag off and leave it off.
    State().keepCutOrderOnAppend = true;
    const int32_t orderedNumber = Store(ordered);
    State().keepCutOrderOnAppend = false;
    Store(testing::MakeLine(50, 50, 60, 60));
    const int32_t end = Cut(RectangleCopy);
    // The only match is the first element, so the walk stops one past it and does not return the
    // end of the range.
    EXPECT_EQ(end, orderedNumber + 1);
    EXPECT_EQ(Read(List().recordCount - 1).cutOrder, 4);
    EXPECT_FALSE(State().keepCutOrderOnAppend);
    // With first and last equal there is nothing to walk, and the start number comes back.
    EXPECT_EQ(CutElementsByRectangle(5, 5, 0, 0, 1, 1, RectangleCopy), 5);
}

TEST_F(RectangleCutTest, GroupSeparatorFollowsAPassedStepBoundary) {
    for (bool commitBetween : {false, true}) {
        SCOPED_TRACE(commitBetween);
        TearDown();
        SetUp();
        Store(testing::MakeLine(12, 12, 18, 18));
        if (commitBetween) {
            CommitStep(List());
        }
        Store(testing::MakeLine(13, 13, 17, 17));
        Cut(RectangleCopy);
        std::string kinds;
        for (int32_t n = m_firstNew; n < List().recordCount; ++n) {
            const ElementRecord r = Read(n);
            // Spells the new records as letters: c for a copy, a bar for a group separator, m for
            // other markers. The separator belongs between copies whose originals lie in different
            // steps, so none follows the last copy.
            kinds += !IsStepMarker(r)                                                   ? "c"
                     : r.layer == static_cast<uint16_t>(StepMarkerKind::GroupSeparator) ? "|"
                                                                                        : "m";
        }
        EXPECT_EQ(kinds, commitBetween ? "c|c" : "cc");
    }
}

} // namespace
} // namespace model
