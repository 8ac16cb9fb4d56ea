/*
 * Drives commit, undo, redo and revert on the fixture's element list and checks what they leave in
 * the records and what they draw. A step is the run of records behind a boundary marker; undo and
 * redo don't remove records but rewrite the states of elements and the kinds of markers, so a
 * rendered list shows the whole outcome. Most tests run a short script and compare that text, or
 * the calls recorded by the view sink. The later tests cover how new and imported elements are
 * adjusted before they are stored.
 */
#include "engine/model/editing_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/model/drawing_test_support.h"

namespace model {
namespace {

using testing::DrawingStateFixture;
using testing::MakeLine;
using testing::MakeText;
using testing::ViewCall;

// Every record of the list: "e<state>" for an element, "m<kind>/<state>" for a step marker.
std::string Render(const ElementList& list) {
    // A marker keeps its kind in the layer word, which is why Layer() is printed for it. Kind 0 is
    // a step boundary and 1 an undone one, 2 separates groups, 100 names a deleted element and 50
    // is the same once undone.
    std::ostringstream out;
    CElementIterator it(list);
    for (int32_t n = 0; n < list.recordCount; ++n) {
        StoredElementRecord record = it.GetRecord(n);
        out << (n == 0 ? "" : " ");
        if (IsStepMarker(record)) {
            out << "m" << record.Layer() << "/" << record.State();
        } else {
            out << "e" << record.State();
        }
    }
    return out.str();
}

class EditingStepsTest : public DrawingStateFixture {
protected:
    void AddLine() {
        ElementRecord line = MakeLine(10, 10, 20, 20);
        // ASSERT leaves only this helper, so a script carries on after a failed add and the
        // rendered list then differs as well.
        ASSERT_EQ(AddElement(line), ListDone);
    }

    // A command's delete: erase, rewrite with state 2, and name the element in a marker.
    void Delete(int32_t n) {
        // ReplaceElement writes a whole record, so the stored one is read first and only its state
        // is changed.
        ElementRecord record;
        ASSERT_EQ(ReadElement(List(), n, record), ListDone);
        record.state = StateDeleted;
        ASSERT_EQ(ReplaceElement(List(), n, record), ListDone);
        // The deleted element may lie far before the open step; the marker, which lies inside the
        // step, is what leads undo back to it.
        AppendStepMarker(StepMarkerKind::Reference, n);
    }

    // Runs a script of space-separated operations: A add a line, C commit, Dn delete element n,
    // G group separator, U undo, R redo, V revert the open step, H hide the main layer.
    void Run(const std::string& script) {
        // An ASSERT or FAIL raised in here doesn't stop the calling test; its comparison of the
        // records still runs.
        std::istringstream ops(script);
        std::string op;
        while (ops >> op) {
            switch (op[0]) {
            case 'A':
                AddLine();
                break;
            case 'C':
                CommitStep(List());
                break;
            case 'D':
                // The number counts every record, markers included: after "C A C" the line is
                // record 1, because record 0 is the first boundary.
                Delete(std::stoi(op.substr(1)));
                break;
            case 'G':
                AppendStepMarker(StepMarkerKind::GroupSeparator, 0);
                break;
            case 'U':
                UndoStep(List());
                break;
            case 'R':
                RedoStep(List());
                break;
            case 'V':
                RevertCurrentStep(List());
                break;
            case 'H':
                // Clears just the shown bit and keeps the layer's other flags.
                State().document.layerDisplay.layerFlags[MainLayer] &= ~LayerShown;
                break;
            default:
                FAIL() << "unknown operation " << op;
            }
        }
    }
};

// One scripted run and its expected end. Element states read as follows: 1 is added or revived in
// the open step, 0 is settled, 3 is taken back but can still return, 2 is deleted. A commit turns
// 1 into 0 and 3 into 2.
struct Script {
    const char* behaviour;
    // True lets undo go back step after step; false makes a second undo redo the first.
    bool multiLevel;
    const char* ops;
    const char* records;
    // Becomes 1 while a toggle undo stands and 0 again once it is redone; it stays 0 in the
    // multi-level scripts.
    int16_t undoneFlag;
};

// Commands commit before they change anything, so most scripts read "C A" per command.
const Script Scripts[] = {
    {"a commit right after a commit writes no second boundary", true, "A C C", "e0 m0/0", 0},
    {"a step without a boundary is undone as far as the first record", true, "A A U", "e3 e3", 0},
    {"undo of a delete revives the element", true, "C A C D1 C U", "m0/0 e1 m1/0 m50/3 m1/1", 0},
    {"redo of a delete deletes the element again", true, "C A C D1 C U R",
     "m0/0 e2 m0/0 m100/0 m1/1", 0},
    {"three undos undo three steps", true, "C A C A C A C U U U", "m1/0 e3 m1/0 e3 m1/0 e3 m1/1",
     0},
    {"one redo after three undos redoes the first step", true, "C A C A C A C U U U R",
     "m0/0 e1 m1/0 e3 m1/0 e3 m1/1", 0},
    {"three redos redo the three steps in order", true, "C A C A C A C U U U R R R",
     "m0/0 e0 m0/0 e0 m0/0 e1 m1/1", 0},
    {"a step committed after an undo leaves nothing to redo", true, "C A C A C U C A C R",
     "m0/0 e0 m0/0 e2 m0/0 e0 m0/1", 0},
    {"undo and redo pass over group separators", true, "C A G A C U", "m1/0 e3 m2/0 e3 m1/1", 0},
    {"redo brings back both groups of a step", true, "C A G A C U R", "m0/0 e1 m2/0 e1 m1/1", 0},
    {"a boundary is written while the main layer is hidden", true, "H C A C", "m0/0 e0 m0/1", 0},
    {"revert hides the open step's additions", true, "C A A V", "m0/1 e3 e3", 0},
    {"revert twice restores the open step", true, "C A A V V", "m0/1 e1 e1", 0},
    {"toggle: an undo undoes the last step", false, "C A C A C U", "m0/0 e0 m1/0 e3 m1/1", 1},
    {"toggle: a second undo redoes it", false, "C A C A C U U", "m0/0 e0 m0/0 e1 m1/1", 0},
    {"toggle: a third undo undoes it again", false, "C A C A C U U U", "m0/0 e0 m1/0 e3 m1/1", 1},
    {"toggle: redo without an undo does nothing", false, "C A C R", "m0/0 e0 m0/1", 0},
    {"toggle: a commit after an undo ends the toggle", false, "C A C U C U", "m1/0 e2 m1/0", 1},
};

// Trace of "C A C D1 C U": before the undo the records are boundary, deleted line, boundary,
// reference to record 1, boundary. Undo follows the reference and sets the line to state 1, turns
// the reference from 100 into 50 with state 3, and marks the boundaries on both sides of the step
// as kind 1. The boundary at record 0 belongs to an earlier step and stays 0.
TEST_F(EditingStepsTest, ScriptsLeaveEveryRecordInItsState) {
    for (const Script& script : Scripts) {
        SCOPED_TRACE(script.behaviour);
        // The fixture is taken down and set up by hand so that each script meets an empty list.
        // The calls stay paired with the framework's own, which wrap the whole loop.
        TearDown();
        SetUp();
        // Must come after SetUp, which resets the global state and with it the options.
        State().editingOptions.multiLevelUndo = script.multiLevel;
        Run(script.ops);
        EXPECT_EQ(Render(List()), script.records) << script.ops;
        EXPECT_EQ(State().undoneFlag, script.undoneFlag) << script.ops;
    }
}

// A boundary has 0 in its layer word, the main layer's number, and an append to a hidden main
// layer is turned away. The commit must get its marker in all the same and leave the layer hidden
// afterwards.
TEST_F(EditingStepsTest, HiddenMainLayerStaysHiddenAfterTheBoundary) {
    Run("H C");
    EXPECT_EQ(Render(List()), "m0/1");
    EXPECT_FALSE(State().document.layerDisplay.IsLayerShown(MainLayer));
}

TEST_F(EditingStepsTest, ReferenceMarkerNamesTheDeletedElement) {
    // Records 0 and 5 are boundaries and 1 to 4 are lines, so D3 deletes the third line and its
    // marker becomes record 6.
    Run("C A A A A C D3");
    ElementRecord marker;
    ASSERT_EQ(ReadElement(List(), List().recordCount - 1, marker), ListDone);
    EXPECT_TRUE(IsStepMarker(marker));
    EXPECT_EQ(marker.type, ElementType::Auxiliary);
    EXPECT_EQ(marker.pen, 0);
    EXPECT_EQ(marker.lineType, 0);
    EXPECT_EQ(marker.layer, 100);
    EXPECT_EQ(marker.cutOrder, -1);
    EXPECT_EQ(marker.work, 0);
    // The marker is stored as an auxiliary line, and the number of the element it names travels in
    // both x coordinates.
    EXPECT_EQ(marker.line.x1, 3.0);
    EXPECT_EQ(marker.line.x2, 3.0);
    EXPECT_EQ(marker.line.y1, 0.0);
    EXPECT_EQ(marker.line.y2, 0.0);
    EXPECT_EQ(marker.line.pitch, 0.0);
}

TEST_F(EditingStepsTest, UndoErasesTheStepAndRedrawsTheViews) {
    Run("C A A C");
    // Drops the calls made while the script ran, so that only those of the undo are compared.
    m_views.m_calls.clear();
    UndoStep(List());
    // The step holds records 1 and 2. They are erased from the last to the first, the range from
    // boundary to boundary is drawn as a step, then the list is drawn in full and the selection
    // marks come back on top. The wait cursor encloses the whole sequence.
    std::vector<ViewCall> expected = {
        {"wait"},
        {"draw", 2, 2, PenModeErase},
        {"draw", 1, 1, PenModeErase},
        {"step", 0, 3, 0},
        {"draw", 0, 3, 0},
        {"marks"},
        {"restore"},
    };
    EXPECT_EQ(m_views.m_calls, expected);
    EXPECT_TRUE(m_document.m_modified);
}

TEST_F(EditingStepsTest, UndoRepaintsWhenTheRendererAsksForIt) {
    Run("C A C");
    // The recording sink now raises repaintFlag on an erasing draw, as text erasure can do in the
    // renderer.
    m_views.m_requestRepaintOnErase = true;
    m_views.m_calls.clear();
    UndoStep(List());
    // The repaint is third from the end, ahead of the marks and the cursor's return, because marks
    // drawn earlier would be painted over. The flag is then cleared, so the next undo doesn't
    // repaint again.
    EXPECT_EQ(m_views.m_calls[m_views.m_calls.size() - 3], ViewCall{"repaint"});
    EXPECT_EQ(State().repaintFlag, 0);
}

TEST_F(EditingStepsTest, UndoWithoutCleanRedrawDrawsOnlyTheStep) {
    State().editingOptions.cleanRedraw = false;
    Run("C A C");
    m_views.m_calls.clear();
    UndoStep(List());
    // Compared with the clean redraw, the full draw of records 0 to 2 is left out.
    std::vector<ViewCall> expected = {
        {"wait"}, {"draw", 1, 1, PenModeErase}, {"step", 0, 2, 0}, {"marks"}, {"restore"}};
    EXPECT_EQ(m_views.m_calls, expected);
}

TEST_F(EditingStepsTest, BatchCollectionBlocksUndoAndRedo) {
    Run("C A C");
    // While a batch is being collected both calls must return without touching a record, so the
    // list still reads as it did after the last commit.
    State().batchCollecting = 1;
    UndoStep(List());
    RedoStep(List());
    EXPECT_EQ(Render(List()), "m0/0 e0 m0/1");
}

TEST_F(EditingStepsTest, CommitWithoutMarkerKeepsTheUndoneFlag) {
    State().editingOptions.multiLevelUndo = false;
    // Before the call the list reads "m0/0 e0 m1/0 e3 m1/1 e1". The commit settles it: the undone
    // line goes from 3 to 2, the new line and the last marker from 1 to 0, and no boundary is
    // appended.
    Run("C A C A C U A");
    CommitStepNoMarker(List());
    EXPECT_EQ(Render(List()), "m0/0 e0 m1/0 e2 m1/0 e0");
    EXPECT_EQ(State().undoneFlag, 1);
}

// A pen above the type's limit is stored as the limit, 12 for lines and 13 for auxiliary lines,
// and the layer word takes the original pen less one: pen 15 on a line becomes pen 12 with layer
// 14. A pen at the limit leaves the layer alone.
struct PenClamp {
    ElementType type;
    uint8_t pen;
    uint8_t storedPen;
    uint16_t storedLayer;
};

TEST_F(EditingStepsTest, AddElementClampsPensIntoTheLayerWord) {
    const PenClamp cases[] = {
        {ElementType::Line, 15, 12, 14},
        {ElementType::Line, 12, 12, 1},
        {ElementType::Auxiliary, 13, 13, 1},
        {ElementType::Auxiliary, 20, 13, 19},
    };
    for (const PenClamp& c : cases) {
        ElementRecord record = MakeLine(0, 0, 5, 5);
        record.type = c.type;
        record.pen = c.pen;
        // A leftover value, to show that adding resets the work field to 0.
        record.work = 7;
        ASSERT_EQ(AddElement(record), ListDone);
        ElementRecord stored;
        ASSERT_EQ(ReadElement(List(), List().recordCount - 1, stored), ListDone);
        EXPECT_EQ(stored.pen, c.storedPen) << int(c.pen);
        EXPECT_EQ(stored.layer, c.storedLayer) << int(c.pen);
        EXPECT_EQ(stored.state, StateAdded);
        EXPECT_EQ(stored.work, 0);
    }
    // AddElement only stores; drawing is left to AddElementAndDraw.
    EXPECT_TRUE(m_views.m_calls.empty());
}

TEST_F(EditingStepsTest, AddElementAndDrawShowsAHiddenPenForTheDraw) {
    LayerDisplayTable& display = State().document.layerDisplay;
    // The flags are indexed from 0 while pens count from 1, so entry 2 belongs to pen 3.
    display.penFlags[2] &= ~PenShown;
    ElementRecord record = MakeLine(0, 0, 5, 5);
    record.pen = 3;
    bool shownWhileDrawn = false;
    // Looks at the pen's visibility during the draw itself, as the flag is already put back when
    // AddElementAndDraw returns. It then passes the call on so that it is recorded as usual.
    struct PenWatcher : testing::RecordingViewUpdates {
        bool* shown;
        void DrawAndUpdateViews(ElementList& list, int32_t first, int32_t last,
                                const DrawRequest& request) override {
            *shown = GlobalDrawingState().document.layerDisplay.IsPenShown(3);
            RecordingViewUpdates::DrawAndUpdateViews(list, first, last, request);
        }
    } watcher;
    watcher.shown = &shownWhileDrawn;
    InstallViewUpdateSink(&watcher);
    ASSERT_EQ(AddElementAndDraw(record), ListDone);
    EXPECT_EQ(watcher.m_calls, std::vector<ViewCall>({{"draw", 0, 0, 0}}));
    EXPECT_TRUE(shownWhileDrawn);
    EXPECT_FALSE(display.IsPenShown(3));
}

TEST_F(EditingStepsTest, RefusedElementIsNotDrawn) {
    ElementRecord blank = MakeText("   ", 0);
    // A blank text is refused, yet the result is ListDone. The count is what tells whether a
    // record was stored, and without one there must be no draw.
    ASSERT_EQ(AddElementAndDraw(blank), ListDone);
    EXPECT_EQ(List().recordCount, 0);
    EXPECT_TRUE(m_views.m_calls.empty());
}

TEST_F(EditingStepsTest, AddElementOnCurrentLayerTakesTheCurrentLayer) {
    State().currentAttributes.layer = 9;
    ElementRecord record = MakeLine(0, 0, 5, 5, 3);
    ASSERT_EQ(AddElementOnCurrentLayer(record), ListDone);
    ElementRecord stored;
    ReadElement(List(), 0, stored);
    EXPECT_EQ(stored.layer, 9);
    EXPECT_EQ(stored.state, StateAdded);
}

// Width 10 exceeds twice the height, 2 * 3 = 6, so it is cut to 6 and the 4 taken off is added to
// the spacing, 1 + 4 = 5. The advance per character, 11, stays the same.
TEST_F(EditingStepsTest, TransformedTextKeepsItsWidthWithinTwiceTheHeight) {
    ElementRecord text = MakeText("AB", 0x13);
    text.text.width = 10;
    text.text.height = 3;
    text.text.spacing = 1;
    ASSERT_EQ(AddTransformedElement(text), ListDone);
    ElementRecord stored;
    ReadElement(List(), 0, stored);
    EXPECT_DOUBLE_EQ(stored.text.width, 6);
    EXPECT_DOUBLE_EQ(stored.text.spacing, 5);
    EXPECT_EQ(stored.text.font, 0);
}

TEST_F(EditingStepsTest, TransformedElementsAreScaledRotatedAndMoved) {
    // Offset (100, 50), scale 2, rotation 90 degrees, applied as scale, then turn, then move. The
    // line's end (1, 3) becomes (2, 6), then (-6, 2), then (94, 52).
    State().importPlacement = {100, 50, 2, 90, 0};
    ElementRecord line = MakeLine(1, 0, 1, 3);
    ElementRecord arc;
    arc.type = ElementType::Arc;
    arc.pen = 2;
    arc.arc.cx = 1;
    arc.arc.cy = 1;
    arc.arc.ra = 3;
    arc.arc.rb = 2;
    arc.arc.sweep = 90;
    arc.arc.rotation = 10;
    ElementRecord vertical = MakeText("AB", 0);
    // Vertical text is exempt from the width limit: the width doubles to 20 and stays there,
    // although twice the scaled height is only 12.
    vertical.lineType = TextVerticalFlag;
    vertical.text.width = 10;
    vertical.text.height = 3;
    ASSERT_EQ(AddTransformedElement(line), ListDone);
    ASSERT_EQ(AddTransformedElement(arc), ListDone);
    ASSERT_EQ(AddTransformedElement(vertical), ListDone);
    ElementRecord stored;
    ReadElement(List(), 0, stored);
    EXPECT_NEAR(stored.line.x1, 100, 1e-9);
    EXPECT_NEAR(stored.line.y1, 52, 1e-9);
    EXPECT_NEAR(stored.line.x2, 94, 1e-9);
    EXPECT_NEAR(stored.line.y2, 52, 1e-9);
    ReadElement(List(), 1, stored);
    EXPECT_NEAR(stored.arc.cx, 98, 1e-9);
    EXPECT_NEAR(stored.arc.cy, 52, 1e-9);
    EXPECT_DOUBLE_EQ(stored.arc.ra, 6);
    EXPECT_DOUBLE_EQ(stored.arc.rb, 4);
    EXPECT_DOUBLE_EQ(stored.arc.rotation, 100);
    ReadElement(List(), 2, stored);
    EXPECT_DOUBLE_EQ(stored.text.width, 20);
    EXPECT_DOUBLE_EQ(stored.text.direction, 90);
}

// Pen rules for imported elements. Unlike AddElement, a pen that is too high doesn't spill into
// the layer word: line pen 15 becomes 12 and the layer stays 1. A line with pen 0 also gets 12,
// and upToSix lowers the limit for lines to 6 but leaves 13 for auxiliary lines. With
// onCurrentLayer the line moves to layer 7, while the auxiliary line keeps its own layer and its
// pen 0.
struct ImportedPen {
    ElementType type;
    uint8_t pen;
    bool upToSix;
    int32_t onCurrentLayer;
    uint8_t storedPen;
    uint16_t storedLayer;
};

TEST_F(EditingStepsTest, TransformedElementsGetImportPens) {
    const ImportedPen cases[] = {
        {ElementType::Line, 0, false, 0, 12, 1},     {ElementType::Line, 9, true, 0, 6, 1},
        {ElementType::Line, 15, false, 0, 12, 1},    {ElementType::Auxiliary, 15, true, 0, 13, 1},
        {ElementType::Auxiliary, 0, false, 1, 0, 1}, {ElementType::Line, 3, false, 1, 3, 7},
    };
    State().currentAttributes.layer = 7;
    for (const ImportedPen& c : cases) {
        State().editingOptions.importPensUpToSix = c.upToSix;
        State().importPlacement.onCurrentLayer = c.onCurrentLayer;
        ElementRecord record = MakeLine(0, 0, 5, 5);
        record.type = c.type;
        record.pen = c.pen;
        ASSERT_EQ(AddTransformedElement(record), ListDone);
        ElementRecord stored;
        ReadElement(List(), List().recordCount - 1, stored);
        EXPECT_EQ(stored.pen, c.storedPen) << int(c.pen);
        EXPECT_EQ(stored.layer, c.storedLayer) << int(c.pen);
    }
}

// An imported bitmap is dropped without an error: the call returns 0 and the list stays empty.
TEST_F(EditingStepsTest, TransformedBitmapIsNotAdded) {
    ElementRecord bitmap;
    bitmap.type = ElementType::Bitmap;
    bitmap.bitmap = {0, 0, 10, 10, 0, 0};
    EXPECT_EQ(AddTransformedElement(bitmap), 0);
    EXPECT_EQ(List().recordCount, 0);
}

} // namespace
} // namespace model
