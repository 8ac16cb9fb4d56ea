/*
 * Serves as snap host and cursor mark host in one object, so a single log keeps the order of what
 * both were asked. A test fills answers and, where needed, repair before it runs a snap, then
 * reads calls and the shown tables. Cursor mark and repaint requests leave no trace.
 */
#pragma once
// An object-snap host for the display's tests: it writes down beeps, clicks, path repairs and
// the windows it was asked to show, and answers the questions from a script (yes when the
// script runs out).

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/cursor_marks.h"
#include "engine/display/element_info.h"
#include "engine/display/object_snap.h"
#include "engine/model/document_context.h"
#include "tests/engine/model/drawing_test_support.h"

namespace test_support {

class FakeObjectSnapHost : public display::ObjectSnapHost, public display::CursorMarkHost {
public:
    explicit FakeObjectSnapHost(model::testing::FakeDocument* document) : view(document) {}

    void MessageBeep() override { calls.push_back("beep"); }
    void InvalidateActiveView(bool) override {}
    void HideCursorMarkInAllViews() override {}
    void ShowCursorMarkInAllViews() override {}
    void EraseCursorMarkInOtherViews() override {}
    display::CursorMarkHost& Marks() override { return *this; }
    // Declines and leaves the caller's coordinates untouched.
    bool AskCoordinates(std::span<double, 2>) override { return false; }
    void CloseToolTip() override {}
    // Runs the callback at once, so its drawing is done before the caller goes on.
    void DrawOnActiveView(const std::function<void()>& draw) override { draw(); }
    void RunClickStepAtCursor() override { calls.push_back("click"); }
    void SendMarkHint(int) override {}

    void SaveActiveContext() override {}
    void RepairMachiningPaths(model::ElementList& list) override {
        calls.push_back("repair");
        // Calling an empty std::function throws, so the hook is tested first. The log entry is
        // made with or without a hook.
        if (repair) {
            repair(list);
        }
    }
    int ConfirmPickedElement() override {
        calls.push_back("confirm");
        return NextAnswer();
    }
    int AskDeleteElement() override {
        calls.push_back("ask");
        return NextAnswer();
    }
    // Stores the table without a log entry; an empty optional means that no dialog was requested.
    void ShowInfoDialog(const display::ElementInfoTable& table) override { shownTable = table; }
    void ShowTextInfoDialog(const display::TextInfoDialogModel& model) override {
        shownText = model;
    }

    model::DrawingView* ActiveMarkView() override { return &view; }
    void ApplyCursorMark(model::DrawingView&, display::CursorMarkOperation) override {}
    void SendCursorMarkHint(model::DrawingView&, int, const model::DrawingPoint&) override {}

    // Both questions draw on this one queue, so the script must list its answers in the order the
    // questions come. Code that asks more often than scripted goes on with yes, which deletes or
    // picks further elements.
    int NextAnswer() {
        if (answers.empty()) {
            return 1;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    model::testing::FakeView view;
    std::vector<std::string> calls;
    std::deque<int> answers;
    std::function<void(model::ElementList&)> repair;
    std::optional<display::ElementInfoTable> shownTable;
    std::optional<display::TextInfoDialogModel> shownText;
};

} // namespace test_support
