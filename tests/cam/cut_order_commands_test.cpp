#include "cam/cut_order_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cam/path/cut_order.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/input/busy_dialogs.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_tables.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/editing_steps.h"
#include "tests/engine/model/drawing_test_support.h"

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

class FakeHost : public CutOrderHost {
public:
    void SendPromptMessage(int message, long argument) override {
        if (message == input::SetPromptText && argument != 0) {
            m_prompts.push_back(static_cast<int>(argument));
        }
    }
    void SetCommandButtonsPressed(int, int, int) override {}
    bool AskYesNo(int textId, int captionId) override {
        m_questions.push_back({textId, captionId});
        return m_answer;
    }
    void ShowMessage(int textId, int captionId) override {
        m_messages.push_back({textId, captionId});
    }
    void ShowWaitCursor() override {}
    void RestoreCursor() override {}
    void RefreshAllViews() override { model::GlobalDrawingState().view.runningCommand.commandId = 0; }
    void ApplyZoom(double) override {}
    input::BusyDialogs& Busy() override { return m_busy; }
    bool KeepWorking() override { return m_busy.YieldToMessages() == 1; }
    int16_t HeldKey() override { return m_key; }
    void SetInputEndStep(int16_t step) override { m_inputEndStep = step; }
    void SwitchDetailDisplayOn() override { m_detail = true; }
    void EndCommandInOtherViews(int) override {}

    std::vector<int> m_prompts;
    std::vector<std::pair<int, int>> m_questions;
    std::vector<std::pair<int, int>> m_messages;
    bool m_answer = true;
    int16_t m_key = 0;
    int16_t m_inputEndStep = 0;
    bool m_detail = false;
    FakeBusy m_busy;
};

// One element of the machining path as the tests compare it.
struct PathEntry {
    double x1;
    double y1;
    double x2;
    double y2;
    uint8_t pen;
    int32_t cutSequence;

    bool operator==(const PathEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PathEntry& e) {
    return out << "(" << e.x1 << "," << e.y1 << ")-(" << e.x2 << "," << e.y2 << ") pen "
               << int(e.pen) << " seq " << e.cutSequence;
}

class CutOrderCommandsTest : public model::testing::DrawingStateFixture {
protected:
    model::ElementList& L() { return List(); }

    // Appends the cuts as a drawing command would, with connecting lines, as one committed step.
    void Draw(const std::vector<ElementRecord>& cuts) {
        for (ElementRecord cut : cuts) {
            cut.state = model::StateAdded;
            AppendWithCutOrder(L(), cut);
        }
        model::CommitStep(L());
    }

    std::vector<PathEntry> Path() {
        CToolPath path;
        GatherPathElements(L(), path);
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
        for (PathEntry e : Path()) {
            if (e.pen <= 4) {
                e.cutSequence = 0;
                cuts.push_back(e);
            }
        }
        return cuts;
    }

    // One call of the command with the step and click code, as the dispatcher makes it.
    void Call(int (*command)(CutOrderCommandState&, CutOrderHost&), int16_t step,
              int16_t clickCode) {
        model::RunningCommand& running = State().view.runningCommand;
        running.step = step;
        running.subState = clickCode;
        running.step = static_cast<int16_t>(command(m_state, m_host));
    }

    void ClickAt(int (*command)(CutOrderCommandState&, CutOrderHost&), double x, double y,
                 int16_t key = 0) {
        State().view.workPoint = {x, y};
        m_host.m_key = key;
        Call(command, State().view.runningCommand.step, 0);
    }

    CutOrderCommandState m_state;
    FakeHost m_host;
};

ElementRecord Cut(double x1, double y1, double x2, double y2, uint8_t pen = 1) {
    return test_support::LineRecord(x1, y1, x2, y2, {.pen = pen});
}

TEST_F(CutOrderCommandsTest, OptimiseRebuildsThePathFromTheStartPointAndUndoTakesItBack) {
    Draw({Cut(0, 0, 10, 0), Cut(100, 0, 110, 0), Cut(30, 0, 20, 0)});
    const std::vector<PathEntry> before = Path();
    Call(OptimizeCutOrderCommand, 0, 0);
    EXPECT_EQ(m_host.m_prompts.back(), 22122);
    ClickAt(OptimizeCutOrderCommand, 111, 0);
    const std::vector<PathEntry> expected = {
        {110, 0, 100, 0, 1, 1}, {100, 0, 30, 0, 7, 0}, {30, 0, 20, 0, 1, 2},
        {20, 0, 10, 0, 7, 0},   {10, 0, 0, 0, 1, 3},
    };
    EXPECT_EQ(Path(), expected);
    EXPECT_EQ(m_host.m_messages, (std::vector<std::pair<int, int>>{{26545, 0}}));

    model::UndoStep(L());
    EXPECT_EQ(Path(), before);
}

TEST_F(CutOrderCommandsTest, OptimiseKeepsThePathOnLayerZeroWhateverTheCurrentLayer) {
    Draw({Cut(0, 0, 10, 0), Cut(30, 0, 20, 0)});
    State().currentAttributes.layer = 5;
    Call(OptimizeCutOrderCommand, 0, 0);
    ClickAt(OptimizeCutOrderCommand, 0, 0);
    EXPECT_EQ(Cuts().size(), 2u);
}

TEST_F(CutOrderCommandsTest, OptimiseOfAnEmptyPathStillReportsTheEnd) {
    Call(OptimizeCutOrderCommand, 0, 0);
    ClickAt(OptimizeCutOrderCommand, 0, 0);
    EXPECT_EQ(L().recordCount, 0);
    EXPECT_EQ(m_host.m_messages, (std::vector<std::pair<int, int>>{{26545, 0}}));
}

TEST_F(CutOrderCommandsTest, OptimiseSaysWhenTheSearchRanOutOfItsBudget) {
    std::vector<ElementRecord> cuts;
    for (int i = 0; i < 13; ++i) {
        cuts.push_back(Cut(i * 37 % 101, i * 53 % 89, i * 17 % 97, i * 29 % 83 + 1));
    }
    Draw(cuts);
    const auto greedy = [&] {
        CCutOrderOptimizer optimizer({.searchNodes = 1, .heuristicWork = 1});
        for (int i = 0; i < 13; ++i) {
            optimizer.AddSegment(cuts[i].line.x1, cuts[i].line.y1, cuts[i].line.x2,
                                 cuts[i].line.y2, i);
        }
        optimizer.Solve(0, 0);
        return optimizer.BestCost();
    }();
    m_state.limits.searchNodes = 50;
    Call(OptimizeCutOrderCommand, 0, 0);
    ClickAt(OptimizeCutOrderCommand, 0, 0);
    EXPECT_EQ(m_host.m_messages, (std::vector<std::pair<int, int>>{{26546, 0}}));
    double travel = 0;
    for (const PathEntry& e : Path()) {
        if (e.pen > 4) {
            travel += std::hypot(e.x2 - e.x1, e.y2 - e.y1);
        }
    }
    EXPECT_LE(travel, greedy + 1e-9);
}

TEST_F(CutOrderCommandsTest, CancelledOptimisationChangesNothing) {
    Draw({Cut(0, 0, 10, 0), Cut(100, 0, 110, 0), Cut(30, 0, 20, 0)});
    const int32_t records = L().recordCount;
    m_host.m_busy.m_cancel = true;
    Call(OptimizeCutOrderCommand, 0, 0);
    ClickAt(OptimizeCutOrderCommand, 111, 0);
    EXPECT_EQ(L().recordCount, records);
    EXPECT_TRUE(m_host.m_messages.empty());
}

TEST_F(CutOrderCommandsTest, ReverseAsksFirstAndTwiceRestoresTheCuts) {
    ElementRecord connecting = Cut(10, 0, 20, 0, 6);
    connecting.line.depth = 3.5;
    Draw({Cut(0, 0, 10, 0), connecting, Cut(20, 0, 30, 5, 2)});
    const std::vector<PathEntry> before = Path();

    m_host.m_answer = false;
    Call(ReverseCutOrderCommand, 0, 0);
    EXPECT_EQ(m_host.m_questions, (std::vector<std::pair<int, int>>{{26543, 26544}}));
    EXPECT_EQ(Path(), before);

    m_host.m_answer = true;
    Call(ReverseCutOrderCommand, 0, 0);
    const std::vector<PathEntry> reversed = {
        {30, 5, 20, 0, 2, 1}, {20, 0, 10, 0, 6, 0}, {10, 0, 0, 0, 1, 2}};
    EXPECT_EQ(Path(), reversed);

    Call(ReverseCutOrderCommand, 0, 0);
    EXPECT_EQ(Path(), before);
    model::UndoStep(L());
    EXPECT_EQ(Path(), reversed);
}

TEST_F(CutOrderCommandsTest, ChangeTakesTheClickedOrderAndKeepsMatchingConnectingLines) {
    ElementRecord connecting = Cut(10, 0, 20, 0, 5);
    connecting.line.depth = 2.0;
    connecting.line.cutSpeed = 40;
    // 0: (0,0)-(10,0), 1: (20,0)-(30,0), 2: (30,0)-(40,0) touching 1.
    Draw({Cut(0, 0, 10, 0), connecting, Cut(20, 0, 30, 0), Cut(30, 0, 40, 0)});
    const std::vector<PathEntry> before = Path();
    const int32_t records = L().recordCount;

    Call(ChangeCutOrderCommand, 0, 0);
    EXPECT_TRUE(m_host.m_detail);
    EXPECT_EQ(m_host.m_prompts.back(), 22219);
    // Undo is refused while the command runs.
    const int32_t during = L().recordCount;
    model::UndoStep(L());
    EXPECT_EQ(L().recordCount, during);
    EXPECT_EQ(Cuts().size(), 3u);

    // Ctrl on the first cut makes the next plain click give number 1; Alt reverses the last.
    ClickAt(ChangeCutOrderCommand, 5, 0, SetNextNumberKey);
    ClickAt(ChangeCutOrderCommand, 35, 0, ReverseElementKey);
    EXPECT_EQ(m_host.m_inputEndStep, 1);
    EXPECT_EQ(m_host.m_prompts.back(), 22220);
    ClickAt(ChangeCutOrderCommand, 35, 0);
    ClickAt(ChangeCutOrderCommand, 25, 0);
    EXPECT_EQ(State().view.runningCommand.step, 1);
    ClickAt(ChangeCutOrderCommand, 500, 500); // nothing there

    Call(ChangeCutOrderCommand, 1, 1); // the end of input
    EXPECT_EQ(State().undoLock, 0);
    const std::vector<PathEntry> expected = {
        {0, 0, 10, 0, 1, 1},  {10, 0, 40, 0, 7, 0}, {40, 0, 30, 0, 1, 2},
        {30, 0, 20, 0, 7, 0}, {20, 0, 30, 0, 1, 3},
    };
    EXPECT_EQ(Path(), expected);

    model::UndoStep(L());
    EXPECT_EQ(Path(), before);
    EXPECT_GT(L().recordCount, records);
}

TEST_F(CutOrderCommandsTest, ChangeKeepsTheConnectingLineBetweenTheSamePoints) {
    ElementRecord connecting = Cut(10, 0, 20, 0, 5);
    connecting.line.depth = 2.0;
    connecting.line.cutSpeed = 40;
    Draw({Cut(0, 0, 10, 0), connecting, Cut(20, 0, 30, 0)});
    Call(ChangeCutOrderCommand, 0, 0);
    ClickAt(ChangeCutOrderCommand, 5, 0);
    ClickAt(ChangeCutOrderCommand, 25, 0);
    Call(ChangeCutOrderCommand, 1, 1);
    CToolPath path;
    GatherPathElements(L(), path);
    ASSERT_EQ(path.GetCount(), 3);
    const ElementRecord& line = *path.GetElementAt(1);
    EXPECT_EQ(line.pen, 5);
    EXPECT_EQ(line.line.depth, 2.0);
    EXPECT_EQ(line.line.cutSpeed, 40);
    EXPECT_EQ(line.lineType, ConnectingLineType);
}

TEST_F(CutOrderCommandsTest, ChangeEndedWithoutInputLeavesThePathAsItWas) {
    Draw({Cut(0, 0, 10, 0), Cut(20, 0, 30, 0)});
    const std::vector<PathEntry> before = Path();
    Call(ChangeCutOrderCommand, 0, 0);
    ClickAt(ChangeCutOrderCommand, 25, 0);
    Call(ChangeCutOrderCommand, 1, -3);
    EXPECT_EQ(State().undoLock, 0);
    EXPECT_EQ(Path(), before);
    // A later end call from another view finds nothing to take back.
    Call(ChangeCutOrderCommand, input::EndCallStep, 0);
    EXPECT_EQ(Path(), before);
}

TEST_F(CutOrderCommandsTest, ChangeOnAnEmptyPathSaysSo) {
    Call(ChangeCutOrderCommand, 0, 0);
    EXPECT_EQ(m_host.m_messages, (std::vector<std::pair<int, int>>{{26541, 26542}}));
    EXPECT_EQ(State().undoLock, 0);
}

TEST_F(CutOrderCommandsTest, CommandsAreBoundToTheirRows) {
    input::CommandTables tables;
    BindCutOrderCommands(tables, m_state, m_host);
    for (const uint16_t id : {4206, 4207, 4208}) {
        EXPECT_TRUE(tables.HasRoutine(id)) << id;
    }
}

} // namespace
} // namespace cam
