/*
 * Runs the commands that optimise, reverse and change the order of cuts through a command harness,
 * with fake hosts in place of dialogs, picks and view routing. A test draws cuts into the element
 * list, starts a command, feeds it clicks, and then gathers the machining path from the list again
 * to compare it with the expected one. Answers, held keys and the cancel flag are fields of the
 * fakes and must be set before the call that uses them. What the commands ask of the hosts is
 * collected in vectors on the same fakes. The fixture also touches program-wide display settings,
 * so it resets them on both sides of a test.
 */
#include "cam/cut_order_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cam/path/cut_order.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/object_snap.h"
#include "engine/input/busy_dialogs.h"
#include "engine/input/command_dispatcher.h"
#include "engine/model/document_context.h"
#include "tests/engine/display/fake_object_snap_host.h"
#include "tests/support/command_harness.h"

namespace cam {
namespace {

using model::ElementRecord;

// A busy dialog whose Cancel the test presses before the search starts.
class FakeBusy : public input::BusyDialogs {
public:
    void ShowBusyDialog() override { ++m_shown; }
    void ShowFileReadBusyDialog() override {}
    void ShowPlotterOutputDialog(std::string_view) override {}
    void SetBusyDialogText(std::string_view) override {}
    // The two results are opposites: with m_cancel set this returns 1 while BusyNotCancelled
    // returns 0, and the yield calls below follow BusyNotCancelled.
    int EndBusyDialog() override { return m_cancel ? 1 : 0; }
    int BusyNotCancelled() const override { return m_cancel ? 0 : 1; }
    int YieldToMessages() override { return BusyNotCancelled(); }
    int YieldToMessagesKeepView(model::DrawingView*) override { return BusyNotCancelled(); }
    int YieldToMessagesKeepDocument(model::DrawingDocument*) override {
        return BusyNotCancelled();
    }
    void DrawProgressBar(int64_t, int64_t) override {}
    bool m_cancel = false;
    int m_shown = 0;
};

// Stands in for the user and the message boxes: it replies with preset values and keeps the text
// and caption ids in the order they were asked for, so a test can check both which messages came
// and how many.
class FakeCutOrderHost : public CutOrderHost {
public:
    bool AskYesNo(int textId, int captionId) override {
        m_questions.push_back({textId, captionId});
        return m_answer;
    }
    void ShowMessage(int textId, int captionId) override {
        m_messages.push_back({textId, captionId});
    }
    void ShowWaitCursor() override {}
    void RestoreCursor() override {}
    input::BusyDialogs& Busy() override { return m_busy; }
    // Goes through the busy dialog, so setting m_busy.m_cancel is enough to make this false as
    // well.
    bool KeepWorking() override { return m_busy.YieldToMessages() == 1; }
    int16_t HeldKey() override { return m_key; }
    // Keeps the last step alone. As the field starts at 0, a test can take 0 to mean that no pick
    // has been accepted yet.
    void SetInputEndStep(int16_t step) override { m_inputEndStep = step; }
    void SwitchDetailDisplayOn() override { m_detail = true; }
    void EndCommandInOtherViews(int) override {}

    std::vector<std::pair<int, int>> m_questions;
    std::vector<std::pair<int, int>> m_messages;
    bool m_answer = true;
    int16_t m_key = 0;
    int16_t m_inputEndStep = 0;
    bool m_detail = false;
    FakeBusy m_busy;
};

// Routing as the harness has it, with the zooms and the repaint request at each refresh written
// down.
class RecordingRouting : public test_support::HarnessHost {
public:
    using HarnessHost::HarnessHost;
    // Records the code without passing it on to the harness, so no zoom is carried out and the
    // drawing window set in SetUp stays in force.
    void ApplyZoom(double code) override { zooms.push_back(code); }
    void RefreshAllViews() override {
        // The flag is stored before the base routine runs, so the entry is the value the command
        // left behind, whatever the base routine does with it.
        repaintAtRefresh.push_back(model::GlobalDrawingState().repaintFlag);
        HarnessHost::RefreshAllViews();
    }
    void RedrawAllViews() override {
        // Goes into the same vector as a refresh. The vector therefore tells how many repaints
        // there were and with which flag, but not which of the two calls made them.
        repaintAtRefresh.push_back(model::GlobalDrawingState().repaintFlag);
        HarnessHost::RedrawAllViews();
    }

    std::vector<double> zooms;
    std::vector<int16_t> repaintAtRefresh;
};

// One element of the machining path as the tests compare it.
struct PathEntry {
    double x1;
    double y1;
    double x2;
    double y2;
    uint8_t pen;
    int32_t cutSequence;

    // Compares the doubles exactly. That works because the expected paths use small whole
    // coordinates that are taken over from the drawn cuts and not computed.
    bool operator==(const PathEntry&) const = default;
};

// Lets a failed comparison print readable entries. The pen is a uint8_t and would come out as a
// character without the cast to int.
std::ostream& operator<<(std::ostream& out, const PathEntry& e) {
    return out << "(" << e.x1 << "," << e.y1 << ")-(" << e.x2 << "," << e.y2 << ") pen "
               << int(e.pen) << " seq " << e.cutSequence;
}

// Pens up to 4 count as cutting in these tests, so the default pen 1 gives a cut, while a test
// that wants a connecting line of its own passes 5 or 6.
ElementRecord Cut(double x1, double y1, double x2, double y2, uint8_t pen = 1) {
    return test_support::LineRecord(x1, y1, x2, y2, {.pen = pen});
}

using Messages = std::vector<std::pair<int, int>>;

// The sheet fills a drawing window of one pixel per millimetre, so that a pick reaches 4 mm.
class CutOrderCommandsTest : public test_support::CommandHarness {
protected:
    // The order matters. The windows are set before the view transform is taken from the state,
    // the mapping is recomputed before the display layer is prepared with it, and the context is
    // saved last so that it is taken from the finished setup.
    void SetUp() override {
        CommandHarness::SetUp();
        display::ProgramObjectSnapSettings() = {};
        model::DrawingState& state = State();
        const model::WindowLimits paper = state.document.paperLimits;
        state.view.worldWindow = paper;
        const auto width = static_cast<int16_t>(paper.width);
        const auto height = static_cast<int16_t>(paper.height);
        state.view.drawingWindow = {0, 0, width, height, width, height};
        display::ViewTransform view = display::ViewTransformOf(state);
        display::RecomputeMapping(view);
        display::PrepareDisplayLayer(state, view);
        BindCutOrderCommands(m_tables, m_state, {m_routing, m_picks, m_cutOrderHost});
        model::SaveDocumentContext(&m_view);
    }
    // The snap settings and the display layer outlive the fixture, so they are put back to
    // defaults here; otherwise a test that turns confirmation on would affect the ones after it.
    void TearDown() override {
        display::ProgramObjectSnapSettings() = {};
        display::Layer() = display::DisplayLayer{};
        CommandHarness::TearDown();
    }

    // Appends the cuts as a drawing command would, with connecting lines, as one committed step.
    void Draw(const std::vector<ElementRecord>& cuts) {
        // Iterates by value because the state is changed for the append, while the caller's
        // records stay as they were and can be used again afterwards.
        for (ElementRecord cut : cuts) {
            cut.state = model::StateAdded;
            AppendWithCutOrder(List(), cut);
        }
        model::CommitStep(List());
    }

    // Gathers from the list on each call, so the result is a snapshot in path order that can be
    // held and compared after later commands or an undo.
    std::vector<PathEntry> Path() {
        CToolPath path;
        GatherPathElements(List(), path);
        std::vector<PathEntry> entries;
        for (int i = 0; i < path.GetCount(); ++i) {
            PathEntry e{};
            path.GetStartPointAt(i, e.x1, e.y1);
            path.GetEndPointAt(i, e.x2, e.y2);
            e.pen = path.GetElementAt(i)->pen;
            e.cutSequence = path.GetElementAt(i)->cutSequence;
            entries.push_back(e);
        }
        return entries;
    }

    // The path's cutting elements only.
    std::vector<PathEntry> Cuts() {
        std::vector<PathEntry> cuts;
        // Works on a copy of the entry so that the sequence number can be cleared, which leaves
        // position, direction and pen to compare.
        for (PathEntry e : Path()) {
            if (e.pen <= 4) {
                e.cutSequence = 0;
                cuts.push_back(e);
            }
        }
        return cuts;
    }

    int ClickWith(double x, double y, int16_t key) {
        // The key has to be in place before the click, since the command asks the host for it
        // while handling the pick. It is cleared afterwards so that the next plain Click is not
        // taken as a modified one.
        m_cutOrderHost.m_key = key;
        const int step = Click(x, y);
        m_cutOrderHost.m_key = 0;
        return step;
    }

    // The draws of the whole list the commands asked of the views.
    int WholeListDraws() const {
        return static_cast<int>(std::count_if(
            m_views.m_calls.begin(), m_views.m_calls.end(), [this](const model::testing::ViewCall& c) {
                // Compares with the record count at the time of this call, not of the draw. Call
                // it before anything else appends records, or earlier whole-list draws no longer
                // match.
                return c.what == "draw" && c.first == 0 && c.last == List().recordCount - 1;
            }));
    }

    // The commands work on this object itself, so a test can still change its limits after SetUp
    // has bound them.
    CutOrderCommandState m_state;
    RecordingRouting m_routing{m_view};
    test_support::FakeObjectSnapHost m_picks{&m_document};
    FakeCutOrderHost m_cutOrderHost;
};

TEST_F(CutOrderCommandsTest, OptimiseRebuildsThePathFromTheStartPointAndUndoTakesItBack) {
    Draw({Cut(0, 0, 10, 0), Cut(100, 0, 110, 0), Cut(30, 0, 20, 0)});
    const std::vector<PathEntry> before = Path();
    EXPECT_EQ(Start(OptimizeCutOrderCommandId), 1);
    EXPECT_EQ(m_routing.panes, (test_support::PromptPanes{5499, 4208, 22122}));
    Click(111, 0);
    // From (111,0) the nearest end is (110,0), so that cut runs backwards. Then come (30,0)-(20,0)
    // as drawn and (0,0)-(10,0) reversed, joined by moves of 70 and 10. Cuts are numbered 1 to 3,
    // new connecting lines get pen 7 and number 0, and the gap of 1 between the click and the
    // first cut adds no element.
    const std::vector<PathEntry> expected = {
        {110, 0, 100, 0, 1, 1}, {100, 0, 30, 0, 7, 0}, {30, 0, 20, 0, 1, 2},
        {20, 0, 10, 0, 7, 0},   {10, 0, 0, 0, 1, 3},
    };
    EXPECT_EQ(Path(), expected);
    EXPECT_EQ(m_cutOrderHost.m_messages, (Messages{{26545, 0}}));

    Undo();
    EXPECT_EQ(Path(), before);
}

// After each optimisation the command waits for the next start point in every view.
TEST_F(CutOrderCommandsTest, OptimiseWaitsForTheNextStartPoint) {
    Draw({Cut(0, 0, 10, 0), Cut(100, 0, 110, 0), Cut(30, 0, 20, 0)});
    Start(OptimizeCutOrderCommandId);
    Click(111, 0);
    EXPECT_EQ(Running().commandId, OptimizeCutOrderCommandId);
    EXPECT_EQ(m_routing.panes, (test_support::PromptPanes{5499, 4208, 22122}));
    EXPECT_EQ(m_routing.refreshes, 0);
    // The second click works on the path the first one rebuilt. Starting from (0,0), the cut that
    // had ended up last and reversed comes first again in its drawn direction.
    Click(0, 0);
    EXPECT_EQ(Path().front(), (PathEntry{0, 0, 10, 0, 1, 1}));
    EXPECT_EQ(m_cutOrderHost.m_messages, (Messages{{26545, 0}, {26545, 0}}));
    StepBack();
    EXPECT_EQ(Running().commandId, 0);
}

TEST_F(CutOrderCommandsTest, OptimiseKeepsThePathOnLayerZeroWhateverTheCurrentLayer) {
    Draw({Cut(0, 0, 10, 0), Cut(30, 0, 20, 0)});
    // Set after drawing, so the cuts themselves are on the path's layer. Were the rebuilt elements
    // to take the current layer 5, the gathering would pass over them and the counts below would
    // drop.
    State().currentAttributes.layer = 5;
    Start(OptimizeCutOrderCommandId);
    Click(0, 0);
    EXPECT_EQ(Cuts().size(), 2u);
    // The connecting line between them is part of the path too.
    EXPECT_EQ(Path().size(), 3u);
}

TEST_F(CutOrderCommandsTest, OptimiseOfAnEmptyPathStillReportsTheEnd) {
    // No cuts means no search and no connecting line, so the list stays empty, yet the click still
    // ends with the same message as a finished search.
    Start(OptimizeCutOrderCommandId);
    Click(0, 0);
    EXPECT_EQ(List().recordCount, 0);
    EXPECT_EQ(m_cutOrderHost.m_messages, (Messages{{26545, 0}}));
}

// With the automatic redraw on, the views are re-zoomed only when the element drawing asked for
// a full repaint, else every element is drawn; nothing forces the refresh to repaint them again.
TEST_F(CutOrderCommandsTest, OptimiseReZoomsOnlyWhenTheDrawingAsksForIt) {
    struct Case {
        bool cleanRedraw;
        int16_t repaintRequest;
        std::vector<double> zooms;
        int draws;
    };
    // With the redraw on, a request of 0 gives one draw of the whole list and a request of 1 gives
    // one zoom with code -2.0 and no draw. With it off, neither happens, whatever the request.
    const Case cases[] = {
        {true, 0, {}, 1}, {true, 1, {-2.0}, 0}, {false, 1, {}, 0}, {false, 0, {}, 0}};
    Draw({Cut(0, 0, 10, 0), Cut(100, 0, 110, 0)});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cleanRedraw << " " << c.repaintRequest);
        State().editingOptions.cleanRedraw = c.cleanRedraw;
        // All four cases share one fixture, so the records of the previous case are cleared before
        // the next start.
        m_routing.zooms.clear();
        m_routing.repaintAtRefresh.clear();
        m_views.m_calls.clear();
        Start(OptimizeCutOrderCommandId);
        // Set between the start and the click, so that the optimisation itself meets the request
        // and nothing done at the start can overwrite it.
        State().repaintFlag = c.repaintRequest;
        Click(111, 0);
        EXPECT_EQ(m_routing.zooms, c.zooms);
        EXPECT_EQ(WholeListDraws(), c.draws);
        // One entry of 0 proves two things: there was a single refresh, and the request was
        // already cleared by then, even in the cases that set it to 1.
        EXPECT_EQ(m_routing.repaintAtRefresh, (std::vector<int16_t>{0}));
    }
}

TEST_F(CutOrderCommandsTest, OptimiseSaysWhenTheSearchRanOutOfItsBudget) {
    std::vector<ElementRecord> cuts;
    for (int i = 0; i < 13; ++i) {
        // The remainders scatter the ends without random numbers, so each run has the same cuts; i
        // = 1 gives (37,53)-(17,30). The added 1 keeps the cut for i = 0 from shrinking to a
        // point: it becomes (0,0)-(0,1).
        cuts.push_back(Cut(i * 37 % 101, i * 53 % 89, i * 17 % 97, i * 29 % 83 + 1));
    }
    Draw(cuts);
    const auto greedy = [&] {
        // A budget of one unit for both limits gives a baseline cost with next to no searching,
        // for the same cuts and the same start point as the command gets below.
        CCutOrderOptimizer optimizer({.searchNodes = 1, .heuristicWork = 1});
        for (int i = 0; i < 13; ++i) {
            optimizer.AddSegment(cuts[i].line.x1, cuts[i].line.y1, cuts[i].line.x2,
                                 cuts[i].line.y2, i);
        }
        optimizer.Solve(0, 0);
        return optimizer.BestCost();
    }();
    // Fifty nodes are too few to finish the search over 13 cuts, which brings message 26546 in
    // place of 26545.
    m_state.limits.searchNodes = 50;
    Start(OptimizeCutOrderCommandId);
    Click(0, 0);
    EXPECT_EQ(m_cutOrderHost.m_messages, (Messages{{26546, 0}}));
    double travel = 0;
    for (const PathEntry& e : Path()) {
        if (e.pen > 4) {
            travel += std::hypot(e.x2 - e.x1, e.y2 - e.y1);
        }
    }
    // Running out of budget must still leave a path no worse than the baseline. The small margin
    // absorbs rounding from adding up the lengths.
    EXPECT_LE(travel, greedy + 1e-9);
}

TEST_F(CutOrderCommandsTest, CancelledOptimisationChangesNothing) {
    Draw({Cut(0, 0, 10, 0), Cut(100, 0, 110, 0), Cut(30, 0, 20, 0)});
    const int32_t records = List().recordCount;
    // Cancel is already pressed when the click starts the search, so the path must not be rebuilt
    // and neither end message may appear.
    m_cutOrderHost.m_busy.m_cancel = true;
    Start(OptimizeCutOrderCommandId);
    Click(111, 0);
    EXPECT_EQ(List().recordCount, records);
    EXPECT_TRUE(m_cutOrderHost.m_messages.empty());
}

TEST_F(CutOrderCommandsTest, ReverseAsksFirstAndTwiceRestoresTheCuts) {
    // Given explicitly so that the line has a pen of its own; the reversed path must carry pen 6
    // over and not put a new line with pen 7 in its place.
    ElementRecord connecting = Cut(10, 0, 20, 0, 6);
    connecting.line.depth = 3.5;
    Draw({Cut(0, 0, 10, 0), connecting, Cut(20, 0, 30, 5, 2)});
    const std::vector<PathEntry> before = Path();

    m_cutOrderHost.m_answer = false;
    Start(ReverseCutOrderCommandId);
    EXPECT_EQ(m_cutOrderHost.m_questions, (Messages{{26543, 26544}}));
    EXPECT_EQ(Path(), before);

    m_cutOrderHost.m_answer = true;
    Start(ReverseCutOrderCommandId);
    // Both the order and the ends are swapped: the last cut (20,0)-(30,5) becomes the first, as
    // (30,5)-(20,0). Numbers are given afresh along the new path, so pen 2 now has 1 and pen 1 has
    // 2, while the connecting line stays at 0.
    const std::vector<PathEntry> reversed = {
        {30, 5, 20, 0, 2, 1}, {20, 0, 10, 0, 6, 0}, {10, 0, 0, 0, 1, 2}};
    EXPECT_EQ(Path(), reversed);

    Start(ReverseCutOrderCommandId);
    EXPECT_EQ(Path(), before);
    // Each reversal is an undo step of its own, so one undo after two of them leads back to the
    // reversed path and not to the drawn one.
    Undo();
    EXPECT_EQ(Path(), reversed);
}

TEST_F(CutOrderCommandsTest, ChangeTakesTheClickedOrderAndKeepsMatchingConnectingLines) {
    ElementRecord connecting = Cut(10, 0, 20, 0, 5);
    connecting.line.depth = 2.0;
    connecting.line.cutSpeed = 40;
    // 0: (0,0)-(10,0), 1: (20,0)-(30,0), 2: (30,0)-(40,0) touching 1.
    Draw({Cut(0, 0, 10, 0), connecting, Cut(20, 0, 30, 0), Cut(30, 0, 40, 0)});
    const std::vector<PathEntry> before = Path();
    const int32_t records = List().recordCount;

    EXPECT_EQ(Start(ChangeCutOrderCommandId), 1);
    EXPECT_TRUE(m_cutOrderHost.m_detail);
    EXPECT_EQ(m_routing.panes, (test_support::PromptPanes{5499, 4206, 22219}));
    EXPECT_EQ(m_routing.selectionModes, (std::vector{input::NoSelectionModes}));
    // Undo is refused while the command runs.
    const int32_t during = List().recordCount;
    Undo();
    EXPECT_EQ(List().recordCount, during);
    EXPECT_EQ(Cuts().size(), 3u);

    // Ctrl on the first cut makes the next plain click give number 1; Alt reverses the last.
    ClickWith(5, 0, SetNextNumberKey);
    // Each pick shows the drawing again, re-zoomed while the start's full repaint is due.
    EXPECT_EQ(m_routing.zooms, (std::vector{-2.0}));
    ClickWith(35, 0, ReverseElementKey);
    // Still one draw after two picks, since the first was shown by the zoom above. By now the
    // start's repaint has been dealt with, so the second pick draws the list.
    EXPECT_EQ(WholeListDraws(), 1);
    EXPECT_EQ(m_cutOrderHost.m_inputEndStep, 1);
    EXPECT_EQ(m_routing.panes.prompt, 22220);
    Click(35, 0);
    EXPECT_EQ(Click(25, 0), 1);
    Click(200, 200); // nothing there

    Finish(0, 0);
    EXPECT_EQ(State().undoLock, 0);
    // Counting from 0 as above, cut 0 keeps its place, cut 2 gets 1 and cut 1 gets 2; cutSequence
    // is one higher. Cut 2 runs from 40 to 30 because of the Alt click. The gaps are now 10 to 40
    // and 30 to 20, and neither matches the drawn line from 10 to 20, so both get new lines with
    // pen 7.
    const std::vector<PathEntry> expected = {
        {0, 0, 10, 0, 1, 1},  {10, 0, 40, 0, 7, 0}, {40, 0, 30, 0, 1, 2},
        {30, 0, 20, 0, 7, 0}, {20, 0, 30, 0, 1, 3},
    };
    EXPECT_EQ(Path(), expected);

    Undo();
    EXPECT_EQ(Path(), before);
    // Undo brings back the path but does not shorten the list to its old length, so the record
    // count is no measure of whether something was undone.
    EXPECT_GT(List().recordCount, records);
}

TEST_F(CutOrderCommandsTest, ChangeKeepsTheConnectingLineBetweenTheSamePoints) {
    ElementRecord connecting = Cut(10, 0, 20, 0, 5);
    connecting.line.depth = 2.0;
    connecting.line.cutSpeed = 40;
    Draw({Cut(0, 0, 10, 0), connecting, Cut(20, 0, 30, 0)});
    Start(ChangeCutOrderCommandId);
    // Clicking in the drawn order leaves the gap from (10,0) to (20,0) as it was, which is the
    // condition for the drawn connecting line to be used again.
    Click(5, 0);
    Click(25, 0);
    Finish(0, 0);
    CToolPath path;
    GatherPathElements(List(), path);
    // Stops the test here on a wrong count, because the element at index 1 is used through a
    // reference below.
    ASSERT_EQ(path.GetCount(), 3);
    const ElementRecord& line = *path.GetElementAt(1);
    EXPECT_EQ(line.pen, 5);
    EXPECT_EQ(line.line.depth, 2.0);
    EXPECT_EQ(line.line.cutSpeed, 40);
    EXPECT_EQ(line.lineType, ConnectingLineType);
}

// The pick passes over elements off layer 0 and, with "ConfirmElement" on, asks before it takes
// one; Cancel changes nothing.
TEST_F(CutOrderCommandsTest, ChangePicksWithConfirmationAndOnlyOnLayerZero) {
    ElementRecord other = Cut(0, 21, 10, 21);
    other.layer = 2;
    // Appended directly and not through Draw, so that this element gets no connecting line.
    model::AppendElement(List(), other);
    Draw({Cut(0, 0, 10, 0), Cut(0, 20, 10, 20)});
    display::ProgramObjectSnapSettings().confirmElement = true;
    Start(ChangeCutOrderCommandId);

    m_picks.answers = {1, 0};
    // The point lies 0.5 from both the layer 2 element at y = 21 and the cut at y = 20, well
    // within the reach of 4, so distance alone would not decide between them. The second answer of
    // 0 refuses the pick, and no input is registered.
    Click(5, 20.5);
    EXPECT_EQ(m_cutOrderHost.m_inputEndStep, 0);
    m_picks.answers = {1, 1};
    Click(5, 20.5);
    EXPECT_EQ(std::count(m_picks.calls.begin(), m_picks.calls.end(), "confirm"), 4);
    EXPECT_EQ(m_cutOrderHost.m_inputEndStep, 1);

    Finish(0, 0);
    // The clicked cut gets 1 and the one that was not clicked follows as 2, in its drawn
    // direction. The layer 2 element has no part in the path.
    const std::vector<PathEntry> expected = {
        {0, 20, 10, 20, 1, 1}, {10, 20, 0, 0, 7, 0}, {0, 0, 10, 0, 1, 2}};
    EXPECT_EQ(Path(), expected);
}

// The command starts in every view: another view builds the copy too (selection modes, context
// saved for the document's other views), without the lock or the detail display; a view of a
// document that has its copy already does not build a second one, so the end restores the path
// with its connecting lines and one undo takes the change back.
TEST_F(CutOrderCommandsTest, ChangeStartedInAnotherViewSharesOneCopyPerDocument) {
    ElementRecord connecting = Cut(10, 0, 20, 0, 5);
    connecting.line.depth = 2.0;
    Draw({Cut(0, 0, 10, 0), connecting, Cut(20, 0, 30, 0)});
    const std::vector<PathEntry> before = Path();

    StartInOtherView(ChangeCutOrderCommandId);
    EXPECT_EQ(m_routing.panes, (test_support::PromptPanes{5499, 4206, 22219}));
    EXPECT_EQ(m_routing.selectionModes, (std::vector{input::NoSelectionModes}));
    EXPECT_EQ(State().undoLock, 0);
    EXPECT_FALSE(m_cutOrderHost.m_detail);
    EXPECT_EQ(Cuts().size(), 2u);
    EXPECT_EQ(Path().size(), 2u); // the copies, without connecting elements
    const int32_t records = List().recordCount;
    EXPECT_EQ(m_document.Context().block.state.mainElementList.recordCount, records);

    Start(ChangeCutOrderCommandId);
    // The unchanged count shows that the second start added no further copy; what it does add is
    // the undo lock, which the start in the other view left open.
    EXPECT_EQ(List().recordCount, records);
    EXPECT_EQ(State().undoLock, 1);
    Click(25, 0);
    Finish(0, 0);
    // The clicked cut goes first and leaves a gap from 30 to 0. The pen 5 line from 10 to 20 does
    // not fit it, so the path gets a pen 7 line, and the undo below has to bring the old one back.
    const std::vector<PathEntry> expected = {
        {20, 0, 30, 0, 1, 1}, {30, 0, 0, 0, 7, 0}, {0, 0, 10, 0, 1, 2}};
    EXPECT_EQ(Path(), expected);
    Undo();
    EXPECT_EQ(Path(), before);
}

// A document closed while 4206 runs takes its copy's record with it.
TEST_F(CutOrderCommandsTest, ACopysRecordGoesWithItsDocument) {
    Draw({Cut(0, 0, 10, 0), Cut(20, 0, 30, 0)});
    StartInOtherView(ChangeCutOrderCommandId);
    ASSERT_EQ(m_state.numberings.size(), 1u);
    EXPECT_EQ(m_state.numberings[0].documentSerial, m_document.Serial());
    model::testing::FakeDocument other;
    // Records are matched by document serial, so forgetting a different document must leave this
    // one's entry alone.
    ForgetTemporaryNumbering(m_state, other);
    EXPECT_EQ(m_state.numberings.size(), 1u);
    ForgetTemporaryNumbering(m_state, m_document);
    EXPECT_TRUE(m_state.numberings.empty());
}

TEST_F(CutOrderCommandsTest, ChangeEndedWithoutInputLeavesThePathAsItWas) {
    Draw({Cut(0, 0, 10, 0), Cut(20, 0, 30, 0)});
    const std::vector<PathEntry> before = Path();
    Start(ChangeCutOrderCommandId);
    Click(25, 0);
    // Ends the command without accepting the input: the number given by the click is dropped, the
    // lock is released and the original path returns.
    Call(1, -3);
    EXPECT_EQ(State().undoLock, 0);
    EXPECT_EQ(Path(), before);
    // A later end call from another view finds nothing to take back.
    Running().commandId = ChangeCutOrderCommandId;
    End();
    EXPECT_EQ(Path(), before);
}

TEST_F(CutOrderCommandsTest, ChangeOnAnEmptyPathSaysSo) {
    Start(ChangeCutOrderCommandId);
    // Unlike optimising, changing refuses an empty path at the start: it shows the message, takes
    // no lock and does not stay running, so there is nothing to finish.
    EXPECT_EQ(m_cutOrderHost.m_messages, (Messages{{26541, 26542}}));
    EXPECT_EQ(State().undoLock, 0);
    EXPECT_EQ(Running().commandId, 0);
}

TEST_F(CutOrderCommandsTest, CommandsAreBoundToTheirRows) {
    // The ids are written as plain numbers, so the test also fails if the binding moves to other
    // rows; the streamed id tells which one is missing.
    for (const uint16_t id : {4206, 4207, 4208}) {
        EXPECT_TRUE(m_tables.HasRoutine(id)) << id;
    }
}

} // namespace
} // namespace cam
