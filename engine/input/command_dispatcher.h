#pragma once
// The road of every command id from the menus, accelerators, tool bars and context menus to its
// routine. The dispatcher tries, in order, the immediate commands (switches and small dialogs,
// done at once), table C (transparent commands that run inside the running command), table A
// (interactive commands, started here and then fed step by step) and table B (print, preview and
// settings). Ids it declines go on to the application's own handlers.
//
// The running interactive command of each view lives in the view's context (the drawing state's
// RunningCommand), so every view keeps its own step counter. Starting a command in one view
// ends the running command there and starts the new one in every other view as well.

#include <array>
#include <cstdint>

#include "engine/input/command_history.h"
#include "engine/input/command_tables.h"

namespace model {
class DrawingView;
struct RunningCommand;
} // namespace model

namespace input {

class CommandHost;

inline constexpr uint16_t FirstRoutedCommand = 999;
inline constexpr uint16_t LastRoutedCommand = 12001;
inline constexpr uint16_t FinishInputCommand = 8001;
inline constexpr uint16_t StepBackCommand = 8002;
inline constexpr uint16_t UndoCommand = 8125;
inline constexpr uint16_t RedoCommand = 8115;
inline constexpr uint16_t CutOrderChangeCommand = 4206;
inline constexpr uint16_t EditLayerNamesCommand = 1164;
inline constexpr uint16_t PenColorsCommand = 6031;
inline constexpr uint16_t InputSwitchCommand = 4078;
inline constexpr uint16_t PrintCommandId = 1020;
inline constexpr uint16_t PrintPreviewCommandId = 1036;
inline constexpr uint16_t SaveAsPdfCommandId = 1303;
// The buttons of the selection modes 1..8 and of the switches.
inline constexpr uint16_t FirstSelectionModeButton = 11002;
inline constexpr uint16_t LastSelectionModeButton = 11009;
inline constexpr uint16_t SpecifiedLayerButton = 11010;
inline constexpr uint16_t SnapSwitchButton = 11012;
// The range of buttons an interactive command shows pressed while it runs.
inline constexpr int FirstCommandButton = 999;
inline constexpr int LastCommandButton = 11000;
// Buttons 102 and 103, which no drawing window keeps pressed: each activation releases them.
inline constexpr int FirstUnheldButton = 102;
inline constexpr int LastUnheldButton = 103;

// Whether a refresh of all views ends their running commands.
enum class RefreshKind { EndCommands, KeepCommands };
inline constexpr RefreshKind EndCommands = RefreshKind::EndCommands;
inline constexpr RefreshKind KeepCommands = RefreshKind::KeepCommands;

// Per-view operations of ForEachView.
enum class ViewOperation { SwitchCommand = 1, SetStep = 2, SwitchWithoutStart = 3, EndCommand = 4 };

// The program-wide part of the command state: selection mode, switches, the recent list and the
// user command slots.
struct CommandRoutingState {
    int16_t selectionMode = 1;
    int16_t specifiedLayer = 0;
    int16_t snapSwitch = 0;
    int16_t detailDisplay = 0;
    int16_t lineWidthDisplay = 0;
    int16_t inputEndStep = 0;   // 1 while the running command offers finishing its input
    int16_t heldKey = 0;        // the key held at the last click: 17 Ctrl, 18 Alt, 0 none
    int16_t deferredCommit = 0; // while set, editing routines leave the step open
    bool recordMode = false;    // [Condition] "RecABCMode"
    bool flashWriteLeya = false;
    bool inputSwitchOn = false;
    int16_t recentSlot = 0;    // 1..12: the recent entry the next command starts from
    int16_t userSlotIndex = 0; // 1..24: the user slot last invoked
    RecentCommandList recent{};
    UserCommandSlots userSlots = DefaultUserCommands();
};

class CommandDispatcher {
public:
    explicit CommandDispatcher(CommandHost& host);

    CommandTables& Tables() { return m_tables; }
    CommandRoutingState& Routing() { return m_routing; }
    const CommandRoutingState& Routing() const { return m_routing; }

    // The routines of the immediate commands other modules carry: the layer names (1164), the
    // pen and background colours (6031) and the save as PDF (1303) that RunPrintCommand brackets
    // like the print and preview routines of table B.
    void BindImmediate(uint16_t commandId, CommandRoutine routine);

    // The menu's question: true when the id is one the routing knows and nothing would carry it
    // out yet (a table row or immediate command without a routine, or an id that reaches no
    // table at all). Ids the routing does not know are the application's: false.
    bool IsWithoutRoutine(uint16_t commandId) const;

    // 0 handled, 1 not handled (the id goes on to the application).
    int DispatchViewCommand(unsigned commandId);
    int RunImmediateCommand(unsigned commandId);
    int DispatchViewTableCommand(unsigned commandId, bool run);
    int DispatchCommand(unsigned commandId);
    int DispatchTableCommand(unsigned commandId);
    int DispatchOutputCommand(unsigned commandId);

    // One step of the running command in the loaded context.
    void RunCurrentCommandStep();
    void RestartCurrentCommand();
    // Adds to the step counter and saves the active view's context.
    void AdvanceCommandStep(int16_t delta);
    // Enables the buttons of the modes offered (flag 1) and greys the others, keeps the mask in
    // the drawing state; the current mode stays while offered, else the first offered one takes
    // over (SelectionModeAfterOffer).
    void SetSelectionModeAvailability(const std::array<int16_t, 7>& flags);
    int ForEachView(ViewOperation operation, model::DrawingView* view, uint32_t value);
    // The views of the other documents take the step counter and the prompt text.
    int RestartCommandInViews(int16_t step, int16_t promptTextId);
    int EndCutOrderChange();
    // Every view's prompt bar cleared and the view redrawn when the display asked for it; with
    // EndCommands every view also drops its running command.
    void RefreshAllViews(RefreshKind kind = EndCommands);
    // The pressed states of the snap and specified-layer switches and the pressed states and menu
    // check marks of the display switches, from the loaded drawing and the routing, as a view
    // that has just become active shows them.
    void ShowSwitchStates();
    // What a view that has just become active shows of its drawing, its own context loaded: the
    // buttons 102 and 103 released, the switches (ShowSwitchStates), and the view redrawn at once
    // when the display asked for a full repaint.
    void ShowActivatedView(model::DrawingView& view);

    // Starts the command of the recent entry (recent slot) or of the user slot (user slot index).
    void SendRecentCommand();
    void SendStoredCommand();

    void InputSwitchSettingCommand();
    int RunPrintCommand(int kind);

private:
    model::RunningCommand& Running();
    void LoadActiveContext();
    void SaveActiveContext();
    void CallRow(const CommandEntry& entry);
    void PressCommandButtons();
    void ToggleDisplaySwitch(unsigned commandId);
    bool RunWindowlessCommand(unsigned commandId);
    void RunHelpMenuCommand(unsigned commandId);
    void RunBracketed(int nameId, uint16_t commandId, const CommandRoutine& routine);
    void RunInView(model::DrawingView& view, ViewOperation operation, uint32_t value);

    CommandHost& m_host;
    CommandTables m_tables;
    CommandRoutingState m_routing;
    CommandRoutine m_editLayerNames;
    CommandRoutine m_penColors;
    CommandRoutine m_saveAsPdf;
};

} // namespace input
