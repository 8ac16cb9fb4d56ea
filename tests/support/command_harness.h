#pragma once
// Runs the interactive commands as the view would, without windows: a fresh drawing (an empty A3
// sheet) in one view, the drawing commands bound to the command tables, and a call of the
// running command's routine with a step counter and an input event at a cursor point. It records
// what a command shows (the prompt panes, the selection modes it offers, the rubber-band mode
// and anchor, the marked points), answers the dialogs from a script, and lets a test read the
// element log and undo.

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "cam/path/cut_order.h"
#include "engine/commands/drawing_commands.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/cursor_marks.h"
#include "engine/input/command_dialogs.h"
#include "engine/input/command_host.h"
#include "engine/input/command_tables.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/editing_steps.h"
#include "tests/engine/model/drawing_test_support.h"

namespace test_support {

// The dialogs answered in the order the answers were queued; a dialog without an answer is
// cancelled. What each dialog was offered is kept.
class ScriptedCommandDialogs : public input::CommandDialogs {
public:
    // nullopt cancels.
    std::deque<std::optional<double>> angleAnswers;
    std::deque<std::optional<input::ArcCenterRadiusValues>> arcAnswers;
    std::deque<int> confirmAnswers;

    std::vector<double> anglesOffered;
    std::vector<input::ArcCenterRadiusValues> arcsOffered;
    struct Info {
        int titleId = 0;
        std::array<int, 2> labelIds{};
        std::array<std::string, 2> values;
    };
    std::vector<Info> infos;
    std::vector<std::vector<std::pair<std::string, std::string>>> infoTables;

    int AskAngle(int, int, double& value) override {
        anglesOffered.push_back(value);
        const std::optional<double> answer = Next(angleAnswers);
        if (!answer) {
            return 1;
        }
        value = *answer;
        return 0;
    }
    // Each answer replaces both values and presses OK; nullopt cancels, as does a missing one.
    std::deque<std::optional<std::array<double, 2>>> elementAngleAnswers;
    struct ElementAngleOffer {
        int titleId = 0;
        std::array<int, 2> labelIds{};
        std::array<double, 2> values{};
    };
    std::vector<ElementAngleOffer> elementAnglesOffered;
    int AskElementAngle(int titleId, const std::array<int, 2>& labelIds,
                        std::span<double, 2> values) override {
        elementAnglesOffered.push_back({titleId, labelIds, {values[0], values[1]}});
        const std::optional<std::array<double, 2>> answer = Next(elementAngleAnswers);
        if (!answer) {
            return 1;
        }
        values[0] = (*answer)[0];
        values[1] = (*answer)[1];
        return 0;
    }
    // Each answer is the dialog's result with the values it leaves; without one it is cancelled.
    struct BothSidesAnswer {
        int result = 1;
        std::array<double, 2> values{};
    };
    std::deque<BothSidesAnswer> bothSidesAnswers;
    std::vector<std::array<double, 2>> bothSidesOffered;
    int AskElementAngleBothSides(int, const std::array<int, 2>&,
                                 std::span<double, 2> values) override {
        bothSidesOffered.push_back({values[0], values[1]});
        if (bothSidesAnswers.empty()) {
            return 1;
        }
        const BothSidesAnswer answer = bothSidesAnswers.front();
        bothSidesAnswers.pop_front();
        values[0] = answer.values[0];
        values[1] = answer.values[1];
        return answer.result;
    }
    // With views given, how often their wait cursor was up as each question opened.
    const model::testing::RecordingViewUpdates* views = nullptr;
    std::vector<int> waitDepthsAtQuestions;
    int Confirm(input::ConfirmKind) override {
        if (views != nullptr) {
            waitDepthsAtQuestions.push_back(views->m_waitDepth);
        }
        if (confirmAnswers.empty()) {
            return 0;
        }
        const int answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    int ShowInfoDialog(int, const std::vector<std::pair<std::string, std::string>>& rows) override {
        infoTables.push_back(rows);
        return 0;
    }
    void ShowInfoDialog2(int titleId, const std::array<int, 2>& labelIds,
                         const std::array<std::string, 2>& values) override {
        infos.push_back({titleId, labelIds, values});
    }
    bool AskArcCenterRadius(input::ArcCenterRadiusValues& values) override {
        arcsOffered.push_back(values);
        const std::optional<input::ArcCenterRadiusValues> answer = Next(arcAnswers);
        if (!answer) {
            return false;
        }
        values = *answer;
        return true;
    }

private:
    template <typename T> static std::optional<T> Next(std::deque<std::optional<T>>& answers) {
        if (answers.empty()) {
            return std::nullopt;
        }
        std::optional<T> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The prompt bar's three panes by string id.
struct PromptPanes {
    long mode = 0;
    long command = 0;
    long prompt = 0;
    bool operator==(const PromptPanes&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PromptPanes& panes) {
    return out << panes.mode << " / " << panes.command << " / " << panes.prompt;
}

// The windows around the one view, as routing and the marked points see them.
class HarnessHost : public input::CommandHost,
                    public display::CursorCommandHost,
                    public display::CursorMarkHost {
public:
    explicit HarnessHost(model::DrawingView& view) : m_view(view) {}

    bool HasDrawingWindow() const override { return true; }
    model::DrawingView* ActiveView() override { return &m_view; }
    void SetActiveView(model::DrawingView*) override {}
    std::vector<model::DrawingView*> Views() override { return {&m_view}; }
    void BeginViewDrawing(model::DrawingView&) override {}
    void EndViewDrawing(model::DrawingView&) override {}
    void HideCursorMarkInAllViews() override {}
    void ShowCursorMarkInAllViews() override {}
    void SendPromptMessage(int message, long argument) override {
        switch (message) {
        case input::SetPromptMode:
            panes.mode = argument;
            break;
        case input::SetPromptCommand:
            panes.command = argument;
            break;
        case input::SetPromptText:
            panes.prompt = argument;
            break;
        case input::SavePromptState:
            savedPanes = panes;
            ++promptSaves;
            break;
        case input::RestorePromptState:
            panes = savedPanes;
            ++promptRestores;
            break;
        default:
            break;
        }
    }
    int16_t PromptCommandNameId() const override { return static_cast<int16_t>(panes.command); }
    void SetCommandButtonsPressed(int, int, int commandId) override {
        pressedButtons.push_back(commandId);
    }
    void SetMenuItemChecked(int, bool) override {}
    void SetMenuItemEnabled(int, bool) override {}
    void PostViewCommand(int) override {}
    void SendMainWindowCommand(int) override {}
    void UpdateScrollBars(model::DrawingView&) override {}
    void RedrawView(model::DrawingView&) override {}
    void ApplyZoom(double) override {}
    void ZoomAboutCentre(double) override {}
    void RefreshDisplaySwitches(bool, bool) override {}
    void OpenHelpFile() override {}
    void ShowHelpTopics() override {}
    void ShowAboutBox() override {}
    void OpenHomePage() override {}
    void OpenUtilityProgram() override {}
    void FocusMainWindow() override {}
    void AutoSaveBeforePrint() override {}
    int AskTwoWayChoice(int, int, int, int) override { return 0; }
    void SetSelectionModeAvailability(const std::array<int16_t, 7>& flags) override {
        selectionModes.push_back(flags);
    }
    void AdvanceCommandStep(int16_t delta) override {
        model::RunningCommand& running = model::GlobalDrawingState().view.runningCommand;
        running.step = static_cast<int16_t>(running.step + delta);
        model::SaveDocumentContext(&m_view);
    }
    void RefreshAllViews() override {
        model::GlobalDrawingState().view.runningCommand.commandId = 0;
        panes = {};
        ++refreshes;
    }
    void RedrawAllViews() override {
        panes = {};
        ++redraws;
    }

    // display::CursorCommandHost.
    void MessageBeep() override {}
    void InvalidateActiveView(bool) override {}
    void EraseCursorMarkInOtherViews() override {}
    display::CursorMarkHost& Marks() override { return *this; }
    bool AskCoordinates(std::span<double, 2>) override { return false; }
    void CloseToolTip() override {}
    void DrawOnActiveView(const std::function<void()>& draw) override { draw(); }
    void RunClickStepAtCursor() override {}
    void SendMarkHint(int hint) override { markHints.push_back(hint); }

    // display::CursorMarkHost.
    model::DrawingView* ActiveMarkView() override { return &m_view; }
    void ApplyCursorMark(model::DrawingView&, display::CursorMarkOperation) override {}
    void SendCursorMarkHint(model::DrawingView&, int, const model::DrawingPoint&) override {}

    PromptPanes panes;
    // What the bar remembered last, and how often it remembered and restored.
    PromptPanes savedPanes;
    int promptSaves = 0;
    int promptRestores = 0;
    std::vector<std::array<int16_t, 7>> selectionModes;
    std::vector<int> pressedButtons;
    std::vector<int> markHints;
    int refreshes = 0;
    int redraws = 0;

private:
    model::DrawingView& m_view;
};

class CommandHarness : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        display::ProgramCursorCommands() = {};
        m_commands.Bind(m_tables);
        model::SaveDocumentContext(&m_view);
    }
    void TearDown() override {
        display::ProgramCursorCommands() = {};
        DrawingStateFixture::TearDown();
    }

    static model::RunningCommand& Running() { return State().view.runningCommand; }

    // One call of the running command's routine at the cursor point; the new step counter.
    int Call(int16_t step, int16_t event, double x = 0, double y = 0) {
        Running().step = step;
        Running().subState = event;
        State().view.cursor.x = x;
        State().view.cursor.y = y;
        const input::CommandEntry* entry =
            m_tables.Find(input::CommandTableKind::Interactive, Running().commandId);
        EXPECT_TRUE(entry != nullptr && entry->routine) << Running().commandId;
        if (entry == nullptr || !entry->routine) {
            return step;
        }
        entry->routine();
        return Running().step;
    }
    // The command's first call, as the dispatcher makes it.
    int Start(uint16_t commandId) {
        Running() = {commandId, 0, 0};
        return Call(input::FirstCallStep, input::ClickEvent);
    }
    int StartInOtherView(uint16_t commandId) {
        Running() = {commandId, 0, input::StartInOtherViewStep};
        return Call(input::StartInOtherViewStep, input::ClickEvent);
    }
    int Click(double x, double y) { return Call(Running().step, input::ClickEvent, x, y); }
    // "指定終了" with the cursor at the last mouse position.
    int Finish(double x, double y) { return Call(Running().step, input::FinishEvent, x, y); }
    // "前戻り".
    int StepBack() {
        return Call(Running().step, input::StepBackEvent, State().view.cursor.x,
                    State().view.cursor.y);
    }
    // The final call when another command replaces this one.
    int End() { return Call(input::EndCallStep, input::ClickEvent); }

    uint16_t RubberBand() const { return State().view.cursor.feedbackMode; }
    model::DrawingPoint Anchor() const { return State().document.rubberBandPoints[0]; }
    int MarkedPoints() const { return State().document.markedPoints.count; }

    // Every record of the log, step markers included.
    std::vector<model::ElementRecord> Records() const {
        std::vector<model::ElementRecord> records;
        for (int32_t n = 0; n < List().recordCount; ++n) {
            model::ElementRecord record;
            EXPECT_EQ(model::ReadElement(List(), n, record), 0);
            records.push_back(record);
        }
        return records;
    }
    // The records that are neither step markers nor deleted, in list order.
    std::vector<model::ElementRecord> Live() const {
        const std::vector<model::ElementRecord> records = Records();
        std::vector<model::ElementRecord> live;
        for (const int32_t n : LiveIndexesFrom(0)) {
            live.push_back(records[static_cast<size_t>(n)]);
        }
        return live;
    }
    // The indexes of the records from first on that are neither step markers nor deleted.
    std::vector<int32_t> LiveIndexesFrom(int32_t first) const {
        const std::vector<model::ElementRecord> records = Records();
        std::vector<int32_t> live;
        for (int32_t n = first; n < static_cast<int32_t>(records.size()); ++n) {
            const model::ElementRecord& record = records[static_cast<size_t>(n)];
            if (!model::IsStepMarker(record) && (record.state & model::StateDeletedBit) == 0) {
                live.push_back(n);
            }
        }
        return live;
    }
    void Undo() { model::UndoStep(List()); }

    model::testing::FakeView m_view{&m_document};
    HarnessHost m_windows{m_view};
    ScriptedCommandDialogs m_dialogs;
    input::CommandTables m_tables;
    commands::DrawingCommands m_commands{
        input::CommandFrame{m_windows, m_dialogs, cam::AddDrawnElement}, m_windows};
};

} // namespace test_support
