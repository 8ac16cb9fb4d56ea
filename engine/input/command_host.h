#pragma once
// What command routing asks of the windows: the views and which one is active, their devices and
// cursor marks, the prompt bar, the command buttons and menu items, and the few commands that
// open something outside the drawing (help, about box, home page). The user interface implements
// it; tests record the calls.

#include <array>
#include <cstdint>
#include <vector>

namespace model {
class DrawingView;
}

namespace input {

class CommandHost {
public:
    virtual ~CommandHost() = default;

    // True while a drawing window is open.
    virtual bool HasDrawingWindow() const = 0;
    // Null when no view is active.
    virtual model::DrawingView* ActiveView() = 0;
    virtual void SetActiveView(model::DrawingView* view) = 0;
    // Every view of every document.
    virtual std::vector<model::DrawingView*> Views() = 0;
    // The view's device becomes the current drawing device, with a transparent background,
    // until EndViewDrawing.
    virtual void BeginViewDrawing(model::DrawingView& view) = 0;
    virtual void EndViewDrawing(model::DrawingView& view) = 0;
    virtual void HideCursorMarkInAllViews() = 0;
    virtual void ShowCursorMarkInAllViews() = 0;

    virtual void SendPromptMessage(int message, long argument) = 0;
    // The command name id the prompt bar shows.
    virtual int16_t PromptCommandNameId() const = 0;

    virtual void SetCommandButtonsPressed(int first, int last, int commandId) = 0;
    virtual void SetMenuItemChecked(int itemId, bool checked) = 0;
    virtual void SetMenuItemEnabled(int itemId, bool enabled) = 0;

    // Queues a command for the active view's own handler, or runs one through the main window.
    virtual void PostViewCommand(int commandId) = 0;
    virtual void SendMainWindowCommand(int commandId) = 0;

    // Scroll offsets from the world window of the loaded context, then the view's scroll bars.
    virtual void UpdateScrollBars(model::DrawingView& view) = 0;
    // Erases and invalidates the view.
    virtual void RedrawView(model::DrawingView& view) = 0;
    // The zoom of the active view by code (a scale, or a code of SetViewScale), then its repaint
    // and scroll bars; and the zoom about the centre of its world window.
    virtual void ApplyZoom(double code) = 0;
    virtual void ZoomAboutCentre(double scale) = 0;
    // After a display switch changed: recompute the mapping and repaint the active document's
    // views with the switches given.
    virtual void RefreshDisplaySwitches(bool detailDisplay, bool lineWidthDisplay) = 0;

    virtual void OpenHelpFile() = 0;
    virtual void ShowHelpTopics() = 0;
    virtual void ShowAboutBox() = 0;
    virtual void OpenHomePage() = 0;
    virtual void OpenUtilityProgram() = 0;
    virtual void FocusMainWindow() = 0;
    // Saves the modified documents to their backups when auto-save is on.
    virtual void AutoSaveBeforePrint() = 0;
    // A choice between two options: 1 or 2, 0 on Cancel.
    virtual int AskTwoWayChoice(int titleId, int firstChoiceId, int secondChoiceId, int preset) = 0;

    // What the interactive commands ask of routing while they run.
    // The target-element selection modes 1 to 7 a command offers (flag 1): their buttons are
    // enabled, the others greyed, and the current mode moves to the first one offered.
    virtual void SetSelectionModeAvailability(const std::array<int16_t, 7>& flags) = 0;
    // Adds delta to the running command's step counter and saves the active view's context.
    virtual void AdvanceCommandStep(int16_t delta) = 0;
    // Every view drops its running command and clears the prompt bar; the views are redrawn when
    // the display asked for a full repaint.
    virtual void RefreshAllViews() = 0;
    // The same for a command that goes on: the prompt bar is cleared and the views redrawn when
    // asked, but every view keeps its running command.
    virtual void RedrawAllViews() = 0;
};

// No selection mode offered: the drawing commands select no elements.
inline constexpr std::array<int16_t, 7> NoSelectionModes{};

} // namespace input
