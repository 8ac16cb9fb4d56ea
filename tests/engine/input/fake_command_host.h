/*
 * Lets command routing run without windows. Queries answer from public fields that a test fills in
 * beforehand, and many requests are appended to one list of short strings in the order they
 * arrive, to be read afterwards. Some are kept as typed values, and a few leave no trace.
 */
#pragma once
// A command host over fake views that writes down what routing asked of the windows.

#include <array>
#include <string>
#include <vector>

#include "engine/input/command_host.h"
#include "engine/model/document_context.h"

namespace test_support {

// The views are borrowed: the host deletes none of them, so a test must keep them alive while
// routing uses them.
class FakeCommandHost : public input::CommandHost {
public:
    // Looks at views and not at active, so a test can have windows open with none of them active.
    bool HasDrawingWindow() const override { return !views.empty(); }
    model::DrawingView* ActiveView() override { return active; }
    void SetActiveView(model::DrawingView* view) override { active = view; }
    std::vector<model::DrawingView*> Views() override { return views; }
    // Begin and end move one counter for all views, so 0 afterwards means they balanced, and a
    // negative value means an end came without its begin.
    void BeginViewDrawing(model::DrawingView&) override { ++drawing; }
    void EndViewDrawing(model::DrawingView&) override { --drawing; }
    void HideCursorMarkInAllViews() override {}
    void ShowCursorMarkInAllViews() override {}
    void SendPromptMessage(int message, long argument) override {
        prompts.push_back({message, argument});
        // Message 1028 also sets the name id, so routing that reads it back sees what it just
        // sent: after 1028 with 2012, PromptCommandNameId returns 2012.
        if (message == 1028) {
            promptName = static_cast<int16_t>(argument);
        }
    }
    int16_t PromptCommandNameId() const override { return promptName; }
    void SetCommandButtonsPressed(int first, int, int commandId) override {
        // The second argument is not logged: first 3 and command 40 give "press 3 40".
        calls.push_back("press " + std::to_string(first) + " " + std::to_string(commandId));
    }
    void SetMenuItemChecked(int itemId, bool checked) override {
        calls.push_back("check " + std::to_string(itemId) + (checked ? " on" : " off"));
    }
    void SetMenuItemEnabled(int itemId, bool enabled) override {
        calls.push_back("menu " + std::to_string(itemId) + (enabled ? " on" : " off"));
    }
    void PostViewCommand(int commandId) override {
        calls.push_back("post " + std::to_string(commandId));
    }
    void SendMainWindowCommand(int commandId) override {
        calls.push_back("send " + std::to_string(commandId));
        // Kept twice: the string shows the order among other calls, the number allows comparison
        // without parsing.
        sent.push_back(commandId);
    }
    void UpdateScrollBars(model::DrawingView&) override { calls.push_back("scroll bars"); }
    void RedrawView(model::DrawingView&) override { calls.push_back("redraw"); }
    // std::to_string writes a double with six decimals, so a code of 2 is logged as "zoom
    // 2.000000".
    void ApplyZoom(double code) override { calls.push_back("zoom " + std::to_string(code)); }
    void ZoomAboutCentre(double scale) override {
        calls.push_back("zoom centre " + std::to_string(scale));
    }
    void RefreshDisplaySwitches(bool detail, bool lineWidth) override {
        // Both flags are joined without a space: detail on and line width off give "switches 10".
        calls.push_back(std::string("switches ") + (detail ? "1" : "0") + (lineWidth ? "1" : "0"));
    }
    void OpenHelpFile() override { calls.push_back("help"); }
    void ShowHelpTopics() override { calls.push_back("topics"); }
    void ShowAboutBox() override { calls.push_back("about"); }
    void OpenHomePage() override { calls.push_back("home page"); }
    void OpenUtilityProgram() override { calls.push_back("utility"); }
    void FocusMainWindow() override {}
    void AutoSaveBeforePrint() override { calls.push_back("auto-save"); }
    // Answers at once with the prepared choice and keeps only the preset of the latest question.
    int AskTwoWayChoice(int, int, int, int preset) override {
        presetChoice = preset;
        return choice;
    }

    void SetSelectionModeAvailability(const std::array<int16_t, 7>& flags) override {
        std::string call = "modes";
        for (int16_t flag : flags) {
            call += " " + std::to_string(flag);
        }
        calls.push_back(call);
    }
    void AdvanceCommandStep(int16_t delta) override {
        calls.push_back("advance " + std::to_string(delta));
    }
    void RefreshAllViews() override { calls.push_back("refresh all"); }
    void RedrawAllViews() override { calls.push_back("redraw all"); }

    // Needs the whole string to match and tells nothing of order or repeats; a test that cares
    // about those compares calls itself.
    bool Called(const std::string& call) const {
        for (const std::string& each : calls) {
            if (each == call) {
                return true;
            }
        }
        return false;
    }

    std::vector<model::DrawingView*> views;
    model::DrawingView* active = nullptr;
    int drawing = 0;
    int16_t promptName = 0;
    int choice = 0;
    int presetChoice = 0;
    std::vector<std::pair<int, long>> prompts;
    std::vector<std::string> calls;
    std::vector<int> sent;
};

} // namespace test_support
