/*
 * Lets a test run a parameter command without a view or real dialogs. Setup binds the commands to
 * the harness windows, a pick host that accepts what it is offered, and a dialog host fed from
 * queues. Tests put answers into the queues first, then start and click; the dialog host logs what
 * was opened. The drawing helpers commit their own steps, so an undo after a command takes back
 * the command and not the drawing.
 */
#pragma once
// The parameter commands (5101, 5102, 1590) run by the command harness: the element picking of
// the view, the dialogs answered from a script, and the machining path of the drawing.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cam/cam_output_params.h"
#include "cam/parameter_change_commands.h"
#include "cam/path/cut_order.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/commands/element_param_dialog.h"
#include "engine/commands/parameter_list_model.h"
#include "engine/display/object_snap.h"
#include "tests/support/command_harness.h"
#include "tests/support/element_records.h"

namespace cam {

// The element picking of the view, confirming every element it offers.
class PickHost : public display::ObjectSnapHost {
public:
    explicit PickHost(test_support::HarnessHost& windows) : m_windows(windows) {}
    void MessageBeep() override {}
    void InvalidateActiveView(bool) override {}
    void HideCursorMarkInAllViews() override {}
    void ShowCursorMarkInAllViews() override {}
    void EraseCursorMarkInOtherViews() override {}
    // Cursor marks go to the harness windows, which this host only refers to and does not own.
    display::CursorMarkHost& Marks() override { return m_windows; }
    bool AskCoordinates(std::span<double, 2>) override { return false; }
    void CloseToolTip() override {}
    // Draws at once, so the effect of a drawing call is complete when the call returns.
    void DrawOnActiveView(const std::function<void()>& draw) override { draw(); }
    void RunClickStepAtCursor() override {}
    void SendMarkHint(int) override {}
    void SaveActiveContext() override {}
    // Does nothing, so connecting lines repaired in a test were not repaired through this host.
    void RepairMachiningPaths(model::ElementList&) override {}
    int ConfirmPickedElement() override { return 1; }
    int AskDeleteElement() override { return 0; }
    void ShowInfoDialog(const display::ElementInfoTable&) override {}
    void ShowTextInfoDialog(const display::TextInfoDialogModel&) override {}

private:
    test_support::HarnessHost& m_windows;
};

// Each dialog runs the next scripted answer; without one it is cancelled.
class ScriptedParameterDialogs : public ParameterCommandHost {
public:
    using Answer = std::function<bool(commands::CElementParamDialog&)>;
    // Used from the front, one per dialog. An answer left over would go to the next dialog opened.
    std::deque<Answer> answers;
    struct Opened {
        int captionId = 0;
        std::vector<model::ElementRecord> copies;
    };
    // An entry is added before an answer is looked for, so cancelled dialogs are counted too.
    std::vector<Opened> opened;
    int16_t inputEndStep = 0;
    using ListAnswer = std::function<bool(commands::ParameterListModel&)>;
    std::deque<ListAnswer> listAnswers;
    // Holds the rows as they stood when each list opened, before the answer edits them.
    std::vector<std::vector<commands::ParameterRow>> listsOpened;
    CamOutputParams camParams = CamOutputParams::ConstructorDefaults();

    bool RunElementParamDialog(commands::CElementParamDialog& dialog) override {
        opened.push_back({dialog.CaptionId(), {}});
        if (answers.empty()) {
            return false;
        }
        // The answer leaves the queue before it runs, so it is spent even when it returns false.
        Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer(dialog);
    }
    bool RunParameterListDialog(commands::ParameterListModel& model) override {
        listsOpened.push_back(model.Rows());
        if (listAnswers.empty()) {
            return false;
        }
        ListAnswer answer = std::move(listAnswers.front());
        listAnswers.pop_front();
        return answer(model);
    }
    CamOutputParams DocumentCamParams() override { return camParams; }
    void SetInputEndStep(int16_t step) override { inputEndStep = step; }
    void ShowWaitCursor() override {}
    void RestoreCursor() override {}
};

// An answer that types into the fields and presses OK.
inline ScriptedParameterDialogs::Answer
Typing(std::vector<std::pair<int, std::string>> edits,
       commands::ElementMoveMode mode = commands::ElementMoveMode::XYOffset) {
    // The lambda owns its texts and can wait in the queue after the caller's list is gone. The
    // move mode is chosen first, then the texts are typed in the order given.
    return [edits = std::move(edits), mode](commands::CElementParamDialog& dialog) {
        dialog.SelectMoveMode(mode);
        for (const auto& [edit, text] : edits) {
            dialog.EditText(edit, text);
        }
        // The result of OK becomes the result of the dialog, so a refused input reaches the
        // command as a cancel.
        return dialog.Accept();
    };
}

inline model::ElementRecord Cut(double x1, double y1, double x2, double y2) {
    return test_support::LineRecord(x1, y1, x2, y2);
}

// One element of the machining path as the tests compare it.
struct PathEntry {
    double x1;
    double y1;
    double x2;
    double y2;
    uint8_t pen;
    // Compares coordinates exactly, so expected paths need values that come out without rounding.
    bool operator==(const PathEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PathEntry& e) {
    // The pen is a uint8_t and would print as a character without the conversion.
    return out << "(" << e.x1 << "," << e.y1 << ")-(" << e.x2 << "," << e.y2 << ") pen "
               << int(e.pen);
}

class ParameterCommandFixture : public test_support::CommandHarness {
protected:
    void SetUp() override {
        // The base setup comes first, since the binding below uses the harness's tables.
        CommandHarness::SetUp();
        BindParameterCommands(m_tables, {m_windows, m_pick, m_parameterDialogs});
    }

    // The cuts appended as a drawing command appends them, with connecting lines, committed.
    void Draw(const std::vector<model::ElementRecord>& cuts) {
        // Works on a copy, so the state can be set without touching the caller's records.
        for (model::ElementRecord cut : cuts) {
            cut.state = model::StateAdded;
            // Adds the connecting line where a cut does not start at the end of the previous one:
            // two separate cuts give three elements.
            AppendWithCutOrder(List(), cut);
        }
        // One commit after the loop makes the whole drawing a single undo step.
        model::CommitStep(List());
    }
    // Appends the record as it is, with no connecting line, and commits it as a step of its own.
    void Append(model::ElementRecord record) {
        record.state = model::StateAdded;
        model::AppendElement(List(), record);
        model::CommitStep(List());
    }

    std::vector<PathEntry> Path() {
        CToolPath path;
        // Gathers the path afresh from the element list on each call, so it shows the state after
        // the latest change or undo.
        GatherPathElements(List(), path);
        std::vector<PathEntry> entries;
        for (int i = 0; i < path.GetCount(); ++i) {
            PathEntry e{};
            path.GetStartPointAt(i, e.x1, e.y1);
            path.GetEndPointAt(i, e.x2, e.y2);
            e.pen = path.GetElementAt(i)->pen;
            entries.push_back(e);
        }
        return entries;
    }
    std::vector<int32_t> Marks() const {
        const model::SelectionMarkList& marks = State().selectionMarks;
        // Only the first count entries are valid; whatever lies behind them in the array is
        // ignored.
        return {marks.elements.begin(), marks.elements.begin() + marks.count};
    }

    PickHost m_pick{m_windows};
    ScriptedParameterDialogs m_parameterDialogs;
};

} // namespace cam
