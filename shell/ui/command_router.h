#pragma once
// The windows' side of command routing: the command dispatcher with the zoom commands bound, the
// host through which it reaches the views, the prompt bar and the menus, and the input of every
// drawing window. The application owns one, gives it its views, and hands every command id of
// its menus, tool bars and accelerators to Dispatch before its own handlers.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cam/cut_order_commands.h"
#include "cam/parameter_change_commands.h"
#include "engine/commands/bulk_delete_commands.h"
#include "engine/commands/drawing_commands.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/object_snap.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/display/zoom_commands.h"
#include "engine/input/busy_dialogs.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/view_input.h"
#include "shell/ui/command_dialogs.h"

namespace settings {
class SettingsRegistry;
}

namespace shell {

class MainWindow;

// The views as the application keeps them.
class ViewDirectory {
public:
    virtual ~ViewDirectory() = default;
    virtual display::DrawingViewWidget* ActiveView() = 0;
    // Names the active view (its document the current one) without swapping contexts.
    virtual void SetActiveView(display::DrawingViewWidget* view) = 0;
    // Every view of every document.
    virtual std::vector<display::DrawingViewWidget*> AllViews() = 0;
};

// What the routed commands open outside the drawing; an empty entry does nothing.
struct ApplicationActions {
    std::function<void()> openHelp;
    std::function<void()> showHelpTopics;
    std::function<void()> showAbout;
    std::function<void()> openHomePage;
    std::function<void()> openUtilityProgram;
    std::function<void()> autoSave;
    // A command sent to the main window (recent and user slots, forwarded ids, shortcuts); empty:
    // Dispatch.
    std::function<void(int commandId)> mainWindowCommand;
    // A message with OK in the program's way; empty: a message box.
    std::function<void(const std::string& text)> showMessage;
    // The data folder, where copy and move keep their stock file; empty: none.
    std::function<std::filesystem::path()> dataFolder;
    // The busy dialogs of long commands; null: none shown and never cancelled.
    input::BusyDialogs* busy = nullptr;
};

class CommandRouter : public input::CommandHost,
                      public display::ZoomHost,
                      public display::ViewWindows,
                      public cam::CutOrderHost,
                      public cam::ParameterCommandHost,
                      public display::CursorMarkHost,
                      public display::ObjectSnapHost,
                      public commands::BulkDeleteQuestions {
public:
    // window may be null (no prompt bar or menus).
    CommandRouter(ViewDirectory& views, MainWindow* window,
                  const input::ViewInputSettings& settings, ApplicationActions actions = {});

    input::CommandDispatcher& Dispatcher() { return m_dispatcher; }
    // Gives the view its input.
    void AttachView(display::DrawingViewWidget* view);
    // 0 when the routing took the id, 1 when it goes on to the application.
    int Dispatch(int commandId);
    // The recent commands, the user command slots and the direct-key switch in their slots of
    // the settings order; the router must outlive the registry's use.
    void RegisterSettings(settings::SettingsRegistry& registry);
    // The views' input settings once the settings are loaded; the direct-key switch keeps what
    // its own slot loaded.
    void SetSettings(const input::ViewInputSettings& settings);

    // CommandHost.
    bool HasDrawingWindow() const override;
    model::DrawingView* ActiveView() override;
    void SetActiveView(model::DrawingView* view) override;
    std::vector<model::DrawingView*> Views() override;
    // The cursor-mark calls in between are for this view (its context is the one loaded).
    void BeginViewDrawing(model::DrawingView& view) override { m_drawingViews.push_back(&view); }
    void EndViewDrawing(model::DrawingView& view) override;
    void HideCursorMarkInAllViews() override;
    void ShowCursorMarkInAllViews() override;
    void SendPromptMessage(int message, long argument) override;
    int16_t PromptCommandNameId() const override;
    // The snap switch's menu item shows whether it is on.
    void SetCommandButtonsPressed(int first, int last, int commandId) override;
    void SetMenuItemChecked(int itemId, bool checked) override;
    void SetMenuItemEnabled(int itemId, bool enabled) override;
    void PostViewCommand(int commandId) override;
    void SendMainWindowCommand(int commandId) override;
    void UpdateScrollBars(model::DrawingView& view) override;
    void RedrawView(model::DrawingView& view) override;
    void ApplyZoom(double code) override;
    void ZoomAboutCentre(double scale) override;
    void RefreshDisplaySwitches(bool detailDisplay, bool lineWidthDisplay) override;
    void OpenHelpFile() override { Run(m_actions.openHelp); }
    void ShowHelpTopics() override { Run(m_actions.showHelpTopics); }
    void ShowAboutBox() override { Run(m_actions.showAbout); }
    void OpenHomePage() override { Run(m_actions.openHomePage); }
    void OpenUtilityProgram() override { Run(m_actions.openUtilityProgram); }
    void FocusMainWindow() override;
    void AutoSaveBeforePrint() override { Run(m_actions.autoSave); }
    int AskTwoWayChoice(int titleId, int firstChoiceId, int secondChoiceId, int preset) override;
    // The menus and the selection-mode buttons.
    void SetSelectionModeAvailability(const std::array<int16_t, 7>& flags) override;
    void AdvanceCommandStep(int16_t delta) override { m_dispatcher.AdvanceCommandStep(delta); }

    // display::ZoomHost.
    void MessageBeep() override;
    void InvalidateActiveView(bool eraseBackground) override;
    void EraseCursorMarkInOtherViews() override;
    void SaveActiveContext() override;
    void UpdateScrollBars() override;
    void SnapCursorToGrid() override {}
    std::optional<double> AskMagnification(double current) override;
    // Of both the zoom commands and the interactive commands.
    void RefreshAllViews() override { m_dispatcher.RefreshAllViews(); }
    void RedrawAllViews() override { m_dispatcher.RefreshAllViews(input::KeepCommands); }

    // display::ViewWindows.
    void MakeActive(display::DrawingViewWidget* view) override;
    display::ZoomHost& Zoom() override { return *this; }
    void RunMainWindowCommand(int commandId) override { SendMainWindowCommand(commandId); }
    void ShowHelp() override { OpenHelpFile(); }
    bool IsWithoutRoutine(int commandId) override;
    display::CursorMarkHost& Marks() override { return *this; }
    // Of the views' painting and of the cursor commands alike.
    void CloseToolTip() override;
    void CloseToolTipForPaint(const QRegion& painted) override;

    // display::CursorMarkHost.
    // The view being drawn in, else the active view.
    model::DrawingView* ActiveMarkView() override;
    void ApplyCursorMark(model::DrawingView& view, display::CursorMarkOperation operation) override;
    // To the other views of the sender's document.
    void SendCursorMarkHint(model::DrawingView& sender, int hint,
                            const model::DrawingPoint& workPoint) override;

    // display::CursorCommandHost.
    bool AskCoordinates(std::span<double, 2> values) override;
    void DrawOnActiveView(const std::function<void()>& draw) override;
    // Queued for the active view's event loop, as the click of a mouse button would be.
    void RunClickStepAtCursor() override;
    void SendMarkHint(int hint) override;

    // display::ObjectSnapHost.
    void RepairMachiningPaths(model::ElementList& list) override;
    int ConfirmPickedElement() override;
    int AskDeleteElement() override;
    void ShowInfoDialog(const display::ElementInfoTable& table) override;
    void ShowTextInfoDialog(const display::TextInfoDialogModel& model) override;

    // cam::CutOrderHost and commands::BulkDeleteQuestions.
    bool AskYesNo(int textId, int captionId) override;
    void ShowMessage(int textId, int captionId) override;
    void ShowWaitCursor() override;
    void RestoreCursor() override;
    input::BusyDialogs& Busy() override;
    bool KeepWorking() override;
    int16_t HeldKey() override { return m_dispatcher.Routing().heldKey; }
    void SetInputEndStep(int16_t step) override { m_dispatcher.Routing().inputEndStep = step; }
    void SwitchDetailDisplayOn() override;
    void EndCommandInOtherViews(int commandId) override;
    cam::CutOrderCommandState& CutOrder() { return m_cutOrder; }

    // cam::ParameterCommandHost (the input end and the cursors are those of 4206 above).
    bool RunElementParamDialog(commands::CElementParamDialog& dialog) override;
    bool RunParameterListDialog(commands::ParameterListModel& model) override;
    // Of the active view's document; the constructor's values without one.
    cam::CamOutputParams DocumentCamParams() override;

private:
    static void Run(const std::function<void()>& action);
    void PassSettingsToViews();
    void BindPlacementCommands();

    ViewDirectory& m_views;
    MainWindow* m_window;
    input::ViewInputSettings m_settings;
    ApplicationActions m_actions;
    input::CommandDispatcher m_dispatcher{*this};
    display::ZoomCommandState m_zoom;
    cam::CutOrderCommandState m_cutOrder;
    input::SilentBusyDialogs m_silentBusy;
    std::vector<model::DrawingView*> m_drawingViews;
    ShellCommandDialogs m_commandDialogs;
    commands::DrawingCommands m_drawingCommands;
    // The frame of the offset command, which outlives the tables' use like the drawing commands.
    input::CommandFrame m_offsetFrame;
};

} // namespace shell
