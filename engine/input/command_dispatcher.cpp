/*
 * Routes command ids to their routines and keeps the running commands of the views in step.
 * DispatchViewCommand tries the immediate commands, the view table, the interactive commands and
 * the output commands in that order; 0 means taken. An interactive command is one routine called
 * again for its steps: Running() holds its id and step in the global drawing state, which carries
 * one view's context at a time. Code that moves between views therefore stores that context before
 * and loads it after, and an old command gets its end call before the new one starts.
 */
#include "engine/input/command_dispatcher.h"

#include <array>
#include <utility>

#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/input/selection_modes.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "platform/profile.h"

namespace input {

namespace {

// A bit of the cursor's markFlags, set while a routine draws and cleared before the marks are
// shown again.
constexpr uint16_t CursorMarkSuppressed = 8;
constexpr int FirstChoiceText = 8085;
constexpr int SecondChoiceText = 8086;
// DispatchCommand lets this id past its drawing window check, though an active view is still
// required.
constexpr uint16_t NoInteractiveWindowCommand = 1021;
constexpr uint16_t KeepsSpecifiedLayerCommand = 7010;
// The five switch ids must stay consecutive: DisplaySwitchOf recognises them by the range from
// 11025 to 11029.
constexpr uint16_t MainLayerDisplay = 11025;
constexpr uint16_t SubLayerDisplay = 11026;
constexpr uint16_t SubLayerEdit = 11027;
constexpr uint16_t DetailDisplay = 11028;
constexpr uint16_t LineWidthDisplay = 11029;

// Ids that reach the dispatcher but run nothing of their own: the custom-menu setting, the line
// pitch, line-type pattern and pen-width settings, and what 9009, 9010, 9011 and 9014 send on.
constexpr std::array<uint16_t, 8> IdsWithoutRoutine = {1154, 6021,  6022,  6023,
                                                       5638, 11021, 11022, 11024};

// The zoom steps of table C and their scales; -1 centres on the work point.
constexpr std::array<std::pair<uint16_t, double>, 14> ZoomSteps = {{
    {8501, 1},
    {8502, 2.5},
    {8503, 5},
    {8504, 10},
    {8505, 20},
    {8506, 40},
    {8507, 80},
    {8508, -1},
    {8509, 25},
    {8510, 50},
    {8511, 100},
    {8512, 200},
    {8513, 400},
    {1101, 1},
}};

// The accelerator forms of the display switches and the ids the help menu's shortcuts send on.
uint16_t DisplaySwitchOf(unsigned commandId) {
    switch (commandId) {
    case 11013:
    case 1585:
        return MainLayerDisplay;
    case 1586:
        return SubLayerDisplay;
    case 1587:
        return SubLayerEdit;
    case 1588:
        return DetailDisplay;
    case 1591:
        return LineWidthDisplay;
    default:
        // A switch's own id stands for itself; 0 tells the callers that the id is no display
        // switch.
        return commandId >= MainLayerDisplay && commandId <= LineWidthDisplay
                   ? static_cast<uint16_t>(commandId)
                   : 0;
    }
}

// RunWindowlessCommand sends the result to the main window; 0 means the id is not forwarded.
uint16_t ForwardedCommandOf(unsigned commandId) {
    switch (commandId) {
    case 9009:
        return 11021;
    case 9010:
        return 11022;
    case 9011:
        return 5638;
    case 9014:
        return 11024;
    default:
        return 0;
    }
}

// RunImmediateCommand posts the result to the view instead of running it on the spot; 0 means the
// id is not one of these.
uint16_t PostedViewCommandOf(unsigned commandId) {
    switch (commandId) {
    case 1137:
        return UndoCommand;
    case 1138:
        return StepBackCommand;
    case 1139:
        return FinishInputCommand;
    case 1140:
        return RedoCommand;
    default:
        return 0;
    }
}

bool HelpMenuCommand(unsigned commandId) {
    return commandId >= 7051 && commandId <= 7057;
}

} // namespace

// The bound routines capture this, so the dispatcher must stay at one address for as long as its
// tables are in use.
CommandDispatcher::CommandDispatcher(CommandHost& host) : m_host(host) {
    for (const auto& [id, scale] : ZoomSteps) {
        m_tables.Bind(id, [this, code = scale] {
            m_host.ApplyZoom(code);
            return 0;
        });
    }
    for (uint16_t id : {uint16_t{1111}, uint16_t{1112}}) {
        m_tables.Bind(id, [this, factor = id == 1111 ? 2.0 : 0.5] {
            // The scale is changed in the loaded view state before the host zooms to it: from 10,
            // command 1111 gives 20 and 1112 gives 5.
            model::ViewState& view = model::GlobalDrawingState().view;
            view.zoomScale *= factor;
            m_host.ZoomAboutCentre(view.zoomScale);
            return 0;
        });
    }
    m_tables.Bind(1110, [this] {
        if (model::DrawingView* view = m_host.ActiveView()) {
            m_host.RedrawView(*view);
        }
        return 0;
    });
    for (uint16_t id : {UndoCommand, RedoCommand}) {
        m_tables.Bind(id, [this, undo = id == UndoCommand] {
            model::DrawingState& state = model::GlobalDrawingState();
            // Cleared first, so that a value found after the step was set during it. The second
            // clearing keeps the request from causing another redraw in RefreshAllViews.
            state.repaintFlag = 0;
            if (undo) {
                model::UndoStep(*state.currentElementList);
            } else {
                model::RedoStep(*state.currentElementList);
            }
            if (state.editingOptions.cleanRedraw && state.repaintFlag != 0) {
                m_host.ApplyZoom(-2);
            }
            state.repaintFlag = 0;
            return 0;
        });
    }
    m_tables.Bind(InputSwitchCommand, [this] {
        InputSwitchSettingCommand();
        return 0;
    });
}

// These three routines are held outside the tables, because they run through RunBracketed or
// RunPrintCommand. Other ids are ignored without notice.
void CommandDispatcher::BindImmediate(uint16_t commandId, CommandRoutine routine) {
    switch (commandId) {
    case EditLayerNamesCommand:
        m_editLayerNames = std::move(routine);
        return;
    case PenColorsCommand:
        m_penColors = std::move(routine);
        return;
    case SaveAsPdfCommandId:
        m_saveAsPdf = std::move(routine);
        return;
    default:
        return;
    }
}

bool CommandDispatcher::IsWithoutRoutine(uint16_t commandId) const {
    for (uint16_t id : IdsWithoutRoutine) {
        if (id == commandId) {
            return true;
        }
    }
    switch (commandId) {
    case EditLayerNamesCommand:
        return !m_editLayerNames;
    case PenColorsCommand:
        return !m_penColors;
    case SaveAsPdfCommandId:
        return !m_saveAsPdf;
    default:
        // An id without a row is unknown rather than without routine, and gives false.
        return m_tables.HasRow(commandId) && !m_tables.HasRoutine(commandId);
    }
}

// A reference into the global state, so it means the command of the view whose context is loaded
// at that moment. After another context is loaded the same call gives that view's command, and a
// change lasts only once the context is saved.
model::RunningCommand& CommandDispatcher::Running() {
    return model::GlobalDrawingState().view.runningCommand;
}

void CommandDispatcher::LoadActiveContext() {
    model::LoadDocumentContext(m_host.ActiveView());
}

void CommandDispatcher::SaveActiveContext() {
    model::SaveDocumentContext(m_host.ActiveView());
}

int CommandDispatcher::DispatchViewCommand(unsigned commandId) {
    if (commandId < FirstRoutedCommand || commandId > LastRoutedCommand) {
        return 1;
    }
    // Commands taken here return at once; the scroll bars are refreshed after interactive and
    // output commands.
    if (RunImmediateCommand(commandId) == 0 || DispatchViewTableCommand(commandId, true) == 0) {
        return 0;
    }
    if (DispatchCommand(commandId) != 0 && DispatchOutputCommand(commandId) != 0) {
        return 1;
    }
    if (model::DrawingView* view = m_host.ActiveView()) {
        model::ViewContextScope context(view);
        m_host.UpdateScrollBars(*view);
    }
    return 0;
}

void CommandDispatcher::RunBracketed(int nameId, uint16_t commandId,
                                     const CommandRoutine& routine) {
    ShowDialogPrompts(m_host, nameId);
    m_host.SetCommandButtonsPressed(FirstCommandButton, LastCommandButton, commandId);
    routine();
    // The routine may leave another context loaded. The active view's one is brought back before
    // Running() is read below, so that the buttons return to that view's own command.
    LoadActiveContext();
    RestorePrompts(m_host);
    m_host.SetCommandButtonsPressed(FirstCommandButton, LastCommandButton, Running().commandId);
}

void CommandDispatcher::RunHelpMenuCommand(unsigned commandId) {
    switch (commandId) {
    case 7051:
    case 7052:
        m_host.OpenHelpFile();
        return;
    case 7053:
        m_host.ShowHelpTopics();
        return;
    case 7054:
    case 7057:
        m_host.ShowAboutBox();
        return;
    case 7055:
        m_host.OpenHomePage();
        return;
    // HelpMenuCommand admits 7051 to 7057, so 7056 is the id that arrives here.
    default:
        m_host.OpenUtilityProgram();
        return;
    }
}

// Takes the commands that work with no drawing window open, which is why RunImmediateCommand calls
// it before its window check. True means the id is used up, and that holds for the layer name and
// pen colour commands even while no routine is bound to them.
bool CommandDispatcher::RunWindowlessCommand(unsigned commandId) {
    if (commandId == EditLayerNamesCommand || commandId == PenColorsCommand) {
        const CommandRoutine& routine =
            commandId == EditLayerNamesCommand ? m_editLayerNames : m_penColors;
        if (routine) {
            RunBracketed(static_cast<int>(commandId), static_cast<uint16_t>(commandId), routine);
        }
        return true;
    }
    if (const uint16_t forwarded = ForwardedCommandOf(commandId)) {
        m_host.SendMainWindowCommand(forwarded);
        return true;
    }
    // The range also spans 1589 and 1590, which are no switches and go on to the tests below. The
    // switches' own ids and 11013 are not taken here, so they need a drawing window.
    if (commandId >= 1585 && commandId <= 1591 && DisplaySwitchOf(commandId) != 0) {
        ToggleDisplaySwitch(commandId);
        return true;
    }
    if (!HelpMenuCommand(commandId)) {
        return false;
    }
    // The help file and its topics open without pressing a button.
    const bool pressed = commandId != 7052 && commandId != 7053;
    if (pressed) {
        m_host.SetCommandButtonsPressed(FirstCommandButton, LastCommandButton,
                                        static_cast<int>(commandId));
    }
    RunHelpMenuCommand(commandId);
    if (pressed) {
        LoadActiveContext();
        m_host.SetCommandButtonsPressed(FirstCommandButton, LastCommandButton, Running().commandId);
    }
    return true;
}

// Gives 0 when the command is done and 1 when the later tables should look at the id. The order
// matters: what follows the window check may rely on a drawing window.
int CommandDispatcher::RunImmediateCommand(unsigned commandId) {
    if (RunWindowlessCommand(commandId)) {
        return 0;
    }
    if (!m_host.HasDrawingWindow()) {
        return 1;
    }
    if (const uint16_t posted = PostedViewCommandOf(commandId)) {
        m_host.PostViewCommand(posted);
        return 0;
    }
    if (commandId >= FirstSelectionModeButton && commandId <= LastSelectionModeButton) {
        // Button 11001 + n stands for mode n, so 11003 gives mode 2; PressCommandButtons adds the
        // same 11001 to get back to the button.
        const int16_t mode = static_cast<int16_t>(commandId - 11001);
        // Choosing the mode already in force changes nothing and spares the running command a
        // restart, which would throw it back to its first step.
        if (mode != m_routing.selectionMode) {
            model::ViewContextScope context(m_host.ActiveView());
            m_routing.selectionMode = mode;
            m_host.SetCommandButtonsPressed(FirstSelectionModeButton, LastSelectionModeButton,
                                            static_cast<int>(commandId));
            RestartCurrentCommand();
        }
        return 0;
    }
    if (commandId == SpecifiedLayerButton || commandId == SnapSwitchButton) {
        model::ViewContextScope context(m_host.ActiveView());
        // Both buttons are plain on/off switches, so one reference serves for either flag. Passing
        // 0 as the pressed id releases the button.
        int16_t& on =
            commandId == SpecifiedLayerButton ? m_routing.specifiedLayer : m_routing.snapSwitch;
        on = on != 0 ? 0 : 1;
        m_host.SetCommandButtonsPressed(static_cast<int>(commandId), static_cast<int>(commandId),
                                        on != 0 ? static_cast<int>(commandId) : 0);
        return 0;
    }
    // Without a bound routine the id falls through and is reported as not taken.
    if (commandId == SaveAsPdfCommandId && m_saveAsPdf) {
        return RunPrintCommand(2) & 0xFFFF;
    }
    if (DisplaySwitchOf(commandId) != 0) {
        ToggleDisplaySwitch(commandId);
        return 0;
    }
    return 1;
}

void CommandDispatcher::ToggleDisplaySwitch(unsigned commandId) {
    const uint16_t which = DisplaySwitchOf(commandId);
    std::array<uint8_t, model::LayerCount>& flags =
        model::GlobalDrawingState().document.layerDisplay.layerFlags;
    const uint8_t both = model::LayerShown | model::LayerEditable;
    bool on = false;
    switch (which) {
    case MainLayerDisplay:
        // The new state is the opposite of the shown bit before the change. The main layer's two
        // bits move together, so it becomes shown and editable, or neither, whatever its editable
        // bit was.
        on = (flags[model::MainLayer] & model::LayerShown) == 0;
        flags[model::MainLayer] =
            on ? flags[model::MainLayer] | both : flags[model::MainLayer] & ~both;
        break;
    case SubLayerDisplay:
        on = (flags[model::SubLayer] & model::LayerShown) == 0;
        flags[model::SubLayer] ^= model::LayerShown;
        // A hidden sub layer may not stay editable, so hiding it also turns the edit switch off,
        // with its button and menu item. Showing it again does not bring editing back.
        if (!on) {
            flags[model::SubLayer] &= ~model::LayerEditable;
            m_host.SetCommandButtonsPressed(SubLayerEdit, SubLayerEdit, 0);
            m_host.SetMenuItemChecked(SubLayerEdit, false);
        }
        break;
    case SubLayerEdit: {
        const bool shown = (flags[model::SubLayer] & model::LayerShown) != 0;
        const bool editable = (flags[model::SubLayer] & model::LayerEditable) != 0;
        // Editing can be turned on only while the sub layer is shown, but can be turned off at any
        // time. On a hidden layer that is not editable the command changes nothing, and the state
        // is read back from the flags.
        if (editable || shown) {
            flags[model::SubLayer] ^= model::LayerEditable;
        }
        on = (flags[model::SubLayer] & model::LayerEditable) != 0;
        break;
    }
    case DetailDisplay:
        m_routing.detailDisplay = m_routing.detailDisplay != 0 ? 0 : 1;
        on = m_routing.detailDisplay != 0;
        break;
    default:
        m_routing.lineWidthDisplay = m_routing.lineWidthDisplay != 0 ? 0 : 1;
        on = m_routing.lineWidthDisplay != 0;
        break;
    }
    m_host.SetCommandButtonsPressed(which, which, on ? which : 0);
    m_host.SetMenuItemChecked(which, on);
    // The layer flags were changed in the global state; without saving, the next load of the
    // view's context would bring the old ones back.
    SaveActiveContext();
    m_host.RefreshDisplaySwitches(m_routing.detailDisplay != 0, m_routing.lineWidthDisplay != 0);
}

// Brings the buttons and menu checks in line with the current values without changing them. The
// layer states come from the global drawing state, so the context of the view concerned has to be
// loaded first.
void CommandDispatcher::ShowSwitchStates() {
    m_host.SetCommandButtonsPressed(SpecifiedLayerButton, SpecifiedLayerButton,
                                    m_routing.specifiedLayer != 0 ? SpecifiedLayerButton : 0);
    m_host.SetCommandButtonsPressed(SnapSwitchButton, SnapSwitchButton,
                                    m_routing.snapSwitch != 0 ? SnapSwitchButton : 0);
    const model::LayerDisplayTable& layers = model::GlobalDrawingState().document.layerDisplay;
    const std::array<std::pair<uint16_t, bool>, 5> switches = {{
        {MainLayerDisplay, (layers.layerFlags[model::MainLayer] & model::LayerShown) != 0},
        {SubLayerDisplay, (layers.layerFlags[model::SubLayer] & model::LayerShown) != 0},
        {SubLayerEdit, (layers.layerFlags[model::SubLayer] & model::LayerEditable) != 0},
        {DetailDisplay, m_routing.detailDisplay != 0},
        {LineWidthDisplay, m_routing.lineWidthDisplay != 0},
    }};
    for (const auto& [which, on] : switches) {
        m_host.SetCommandButtonsPressed(which, which, on ? which : 0);
        m_host.SetMenuItemChecked(which, on);
    }
}

void CommandDispatcher::ShowActivatedView(model::DrawingView& view) {
    m_host.SetCommandButtonsPressed(FirstUnheldButton, LastUnheldButton, 0);
    ShowSwitchStates();
    // The request stays for the other views: the next refresh of all views clears it.
    if (model::GlobalDrawingState().repaintFlag == 1) {
        m_host.RedrawView(view);
    }
}

// The result tells whether the id has a row in this table, not whether something ran: with run
// false, no routine or no active view it is still 0.
int CommandDispatcher::DispatchViewTableCommand(unsigned commandId, bool run) {
    const CommandEntry* entry =
        m_tables.Find(CommandTableKind::Transparent, static_cast<uint16_t>(commandId));
    if (entry == nullptr) {
        return 1;
    }
    model::DrawingView* view = m_host.ActiveView();
    if (!run || !entry->routine || view == nullptr) {
        return 0;
    }
    model::ViewContextScope context(view);
    model::CursorBlock& cursor = model::GlobalDrawingState().view.cursor;
    m_host.BeginViewDrawing(*view);
    m_host.HideCursorMarkInAllViews();
    cursor.markFlags |= CursorMarkSuppressed;
    entry->routine();
    // Stored with the marks still suppressed, as the routine left it.
    context.Store();
    model::GlobalDrawingState().view.cursor.markFlags &= ~CursorMarkSuppressed;
    m_host.ShowCursorMarkInAllViews();
    m_host.EndViewDrawing(*view);
    return 0;
}

// The row's mode is set before the call, so the routine already works under it. A value of 0
// leaves the user's choice alone.
void CommandDispatcher::CallRow(const CommandEntry& entry) {
    if (entry.forcedSelectionMode != 0) {
        m_routing.selectionMode = entry.forcedSelectionMode;
    }
    if (entry.routine) {
        entry.routine();
    }
}

void CommandDispatcher::PressCommandButtons() {
    m_host.SetCommandButtonsPressed(FirstCommandButton, LastCommandButton, Running().commandId);
    m_host.SetCommandButtonsPressed(FirstSelectionModeButton, LastSelectionModeButton,
                                    m_routing.selectionMode + 11001);
}

// Switches the interactive command in three phases: the old command's end call in the active view,
// the switch in the other views, then the start of the new command here. The id may equal the
// running one, which restarts it. A row without a routine counts as taken and leaves the running
// command untouched.
int CommandDispatcher::DispatchCommand(unsigned commandId) {
    if (commandId != NoInteractiveWindowCommand && !m_host.HasDrawingWindow()) {
        return 1;
    }
    const uint16_t id = static_cast<uint16_t>(commandId);
    const CommandEntry* entry = m_tables.Find(CommandTableKind::Interactive, id);
    model::DrawingView* view = m_host.ActiveView();
    if (entry == nullptr || view == nullptr) {
        return 1;
    }
    if (!entry->routine) {
        return 0;
    }
    m_routing.inputEndStep = 0;
    model::DrawingState& state = model::GlobalDrawingState();
    uint16_t oldId = 0;
    {
        model::ViewContextScope context(view);
        m_host.BeginViewDrawing(*view);
        // The work point takes the cursor position before the old command ends, so the end call
        // already finds it there.
        state.view.workPoint = {state.view.cursor.x, state.view.cursor.y};
        m_host.HideCursorMarkInAllViews();
        state.view.cursor.markFlags |= CursorMarkSuppressed;
        state.view.cursor.feedbackMode = 0;
        // The old command's end call may load the view's context again.
        context.Store();
        // A command learns that it is ending from its step: the same routine is called once more
        // with EndCallStep while its id is still in place.
        Running().subState = 0;
        Running().step = EndCallStep;
        RunCurrentCommandStep();
        // Read after the end call, which may have loaded the context again.
        oldId = Running().commandId;
    }
    // The other views load their own contexts: this view's is stored before and loaded after.
    ForEachView(ViewOperation::SwitchCommand, view, static_cast<uint32_t>(oldId) << 16 | id);
    {
        model::ViewContextScope context(view);
        // The new command starts from zero in this view, while RunInView gives the other views
        // StartInOtherViewStep.
        Running() = {id, 0, 0};
        CallRow(*entry);
        state.view.cursor.markFlags &= ~CursorMarkSuppressed;
        m_host.ShowCursorMarkInAllViews();
    }
    m_host.EndViewDrawing(*view);

    // With flashWriteLeya set, the specified layer does not outlast a change of command: the flag
    // goes off and its button is released, except when the new command is 7010.
    if (id != KeepsSpecifiedLayerCommand && m_routing.flashWriteLeya) {
        m_routing.specifiedLayer = 0;
        m_host.SetCommandButtonsPressed(SpecifiedLayerButton, SpecifiedLayerButton, 0);
    }
    PressCommandButtons();
    // A routine may have ended its command during the first call, leaving id 0, and then nothing
    // is recorded. The slot is cleared after use so that it does not count for the next command as
    // well.
    if (Running().commandId != 0) {
        RecordRecentCommand(
            m_routing.recent, m_routing.recentSlot,
            {m_host.PromptCommandNameId(), Running().commandId, m_routing.selectionMode});
        m_routing.recentSlot = 0;
    }
    return 0;
}

// Calls the routine for its current step, without the end call or the work in other views that
// DispatchCommand does. The caller must have loaded the right context and set the step.
int CommandDispatcher::DispatchTableCommand(unsigned commandId) {
    const CommandEntry* entry =
        m_tables.Find(CommandTableKind::Interactive, static_cast<uint16_t>(commandId));
    if (entry == nullptr) {
        return 1;
    }
    CallRow(*entry);
    m_host.SetCommandButtonsPressed(FirstCommandButton, LastCommandButton,
                                    static_cast<int>(commandId));
    return 0;
}

int CommandDispatcher::DispatchOutputCommand(unsigned commandId) {
    const CommandEntry* entry =
        m_tables.Find(CommandTableKind::Output, static_cast<uint16_t>(commandId));
    if (entry == nullptr) {
        return 1;
    }
    if (!entry->routine) {
        return 0;
    }
    // Printing and preview need the preparation in RunPrintCommand, so their routines are not
    // called directly.
    switch (commandId) {
    case PrintCommandId:
        return RunPrintCommand(0);
    case PrintPreviewCommandId:
        return RunPrintCommand(1);
    default:
        // The low 16 bits count as the result: a routine returning 0x10000 is reported as 0.
        return entry->routine() & 0xFFFF;
    }
}

void CommandDispatcher::RunCurrentCommandStep() {
    // Cleared before the call, so a value found afterwards belongs to this step.
    m_routing.deferredCommit = 0;
    DispatchTableCommand(Running().commandId);
}

void CommandDispatcher::RestartCurrentCommand() {
    // Passing the running id as the new one gives it an end call and then a fresh start at step 0.
    DispatchCommand(Running().commandId);
}

// The delta may be negative, so step 3 with -1 goes back to 2. The context is saved at once,
// because the next load would otherwise undo the change.
void CommandDispatcher::AdvanceCommandStep(int16_t delta) {
    Running().step = static_cast<int16_t>(Running().step + delta);
    SaveActiveContext();
}

// Entry i belongs to mode i + 1 and to bit i of the mask, and only the value 1 offers it: flags of
// 1, 0, 1 and then zeros give mask 5, modes 1 and 3. With nothing offered, the chosen mode and its
// button stay as they are.
void CommandDispatcher::SetSelectionModeAvailability(const std::array<int16_t, 7>& flags) {
    uint16_t mask = 0;
    for (size_t i = 0; i < flags.size(); ++i) {
        const bool offered = flags[i] == 1;
        m_host.SetMenuItemEnabled(FirstSelectionModeButton + static_cast<int>(i), offered);
        if (offered) {
            mask = static_cast<uint16_t>(mask | 1u << i);
        }
    }
    model::GlobalDrawingState().selectionModeMask = mask;
    if (mask != 0) {
        m_routing.selectionMode =
            static_cast<int16_t>(SelectionModeAfterOffer(mask, m_routing.selectionMode));
        m_host.SetCommandButtonsPressed(FirstSelectionModeButton, LastSelectionModeButton,
                                        FirstSelectionModeButton + m_routing.selectionMode - 1);
    }
}

// Carries an operation into one view under that view's own context. SetStep just moves the step
// and the prompt text; the other operations first give the view's command its end call.
void CommandDispatcher::RunInView(model::DrawingView& view, ViewOperation operation,
                                  uint32_t value) {
    model::ViewContextScope context(&view);
    model::DrawingState& state = model::GlobalDrawingState();
    m_host.BeginViewDrawing(view);
    // Remembered at the start, because the command steps below may change feedbackMode, and the
    // marks must be shown again exactly when they were hidden.
    const bool feedback = state.view.cursor.feedbackMode != 0;
    if (feedback) {
        state.view.workPoint = {state.view.cursor.x, state.view.cursor.y};
        m_host.HideCursorMarkInAllViews();
        state.view.cursor.markFlags |= CursorMarkSuppressed;
    }
    // The low half is the step for SetStep and the new command id otherwise; the high half is the
    // prompt text id for SetStep. Step 3 with text 500 arrives as 500 * 65536 + 3 = 32768003.
    const uint16_t low = static_cast<uint16_t>(value & 0xFFFF);
    if (operation == ViewOperation::SetStep) {
        Running().step = static_cast<int16_t>(low);
        m_host.SendPromptMessage(SetPromptText, static_cast<long>(value >> 16));
    } else {
        Running().subState = 0;
        Running().step = EndCallStep;
        // The steps run with the view active and may load its context again.
        context.Store();
        m_host.SetActiveView(&view);
        RunCurrentCommandStep();
        if (operation == ViewOperation::SwitchCommand) {
            // The new command gets one starting call in this view. The context is stored first so
            // that a step that loads it again finds the new id, not the old one.
            Running() = {low, 0, StartInOtherViewStep};
            context.Store();
            RunCurrentCommandStep();
        }
        // The view is left at step 1 of the new command, ready for its input, instead of at the
        // special step of the last call. For EndCommand, id and step stay as the end call left
        // them.
        if (operation != ViewOperation::EndCommand) {
            Running().commandId = low;
            Running().step = 1;
        }
    }
    if (feedback) {
        state.view.cursor.markFlags &= ~CursorMarkSuppressed;
        m_host.ShowCursorMarkInAllViews();
    }
    m_host.EndViewDrawing(view);
}

// Which views are passed over depends on the operation. SetStep leaves out the given view and
// those of the same document, EndCommand includes the given view, and the rest leave out just that
// view.
int CommandDispatcher::ForEachView(ViewOperation operation, model::DrawingView* view,
                                   uint32_t value) {
    model::DrawingView* active = m_host.ActiveView();
    model::DrawingDocument* skippedDocument = view != nullptr ? view->Document() : nullptr;
    for (model::DrawingView* each : m_host.Views()) {
        if (operation != ViewOperation::EndCommand && each == view) {
            continue;
        }
        if (operation == ViewOperation::SetStep && each->Document() == skippedDocument) {
            continue;
        }
        if (each == nullptr) {
            continue;
        }
        RunInView(*each, operation, value);
    }
    // RunInView makes the views active in turn, so the one that was active before is put back.
    m_host.SetActiveView(active);
    return 1;
}

int CommandDispatcher::RestartCommandInViews(int16_t step, int16_t promptTextId) {
    if (!m_host.HasDrawingWindow()) {
        return 1;
    }
    model::KeptViewContext kept(m_host.ActiveView());
    // The casts to 16 bits keep a negative step out of the text id: -1 becomes 0xFFFF in the low
    // half and turns back into -1 in RunInView.
    ForEachView(ViewOperation::SetStep, m_host.ActiveView(),
                static_cast<uint32_t>(static_cast<uint16_t>(promptTextId)) << 16 |
                    static_cast<uint16_t>(step));
    return 1;
}

// Does nothing unless the cut order change is the running command; then it ends the command in the
// active view too and empties the prompts. The kept context is released before RefreshAllViews
// keeps its own.
int CommandDispatcher::EndCutOrderChange() {
    if (Running().commandId != CutOrderChangeCommand) {
        return 1;
    }
    {
        model::KeptViewContext kept(m_host.ActiveView());
        ForEachView(ViewOperation::EndCommand, m_host.ActiveView(), 0);
    }
    for (int message : {SetPromptMode, SetPromptCommand, SetPromptText}) {
        m_host.SendPromptMessage(message, 0);
    }
    RefreshAllViews();
    return 1;
}

void CommandDispatcher::RefreshAllViews(RefreshKind kind) {
    model::KeptViewContext kept(m_host.ActiveView());
    model::DrawingState& state = model::GlobalDrawingState();
    // The request is program-wide: every view is redrawn for it before it is cleared.
    const bool redraw = state.repaintFlag == 1;
    for (model::DrawingView* view : m_host.Views()) {
        if (view == nullptr) {
            continue;
        }
        model::ViewContextScope context(view);
        // This drops the command without an end call, so a command that has to tidy up must have
        // had that call before.
        if (kind == EndCommands) {
            Running().commandId = 0;
        }
        for (int message : {SetPromptMode, SetPromptCommand, SetPromptText}) {
            m_host.SendPromptMessage(message, 0);
        }
        if (redraw) {
            m_host.RedrawView(*view);
        }
    }
    state.repaintFlag = 0;
}

// Slots count from 1, so slot 3 is recent[2], and an entry with id 0 is empty. The slot number is
// left set for DispatchCommand, which hands it to RecordRecentCommand.
void CommandDispatcher::SendRecentCommand() {
    const int16_t slot = m_routing.recentSlot;
    if (slot < 1 || slot > RecentCommandCount) {
        return;
    }
    const uint16_t id = m_routing.recent[slot - 1].commandId;
    if (id != 0) {
        m_host.SendMainWindowCommand(id);
    }
}

void CommandDispatcher::SendStoredCommand() {
    const int16_t index = m_routing.userSlotIndex;
    if (index < 1 || index > UserCommandCount) {
        return;
    }
    const UserCommand& slot = m_routing.userSlots[index - 1];
    // Set before the command is sent, so that it starts under the stored mode; a mode forced by
    // its table row still wins in CallRow. A slot holding a mode and no command changes the mode
    // alone.
    if (slot.selectionMode != 0) {
        m_routing.selectionMode = slot.selectionMode;
    }
    if (slot.commandId != 0) {
        m_host.SendMainWindowCommand(slot.commandId);
    }
}

void CommandDispatcher::InputSwitchSettingCommand() {
    ShowDialogPrompts(m_host, InputSwitchCommand);
    m_host.SetCommandButtonsPressed(FirstCommandButton, LastCommandButton, InputSwitchCommand);
    int16_t on = 0;
    platform::ProfileGetOnOff(on, "Condition", "Nyuuryoku");
    // The dialog opens on the choice stored in the profile, 1 for on and 2 for off. An answer of 0
    // leaves both the running setting and the profile as they were.
    const int choice = m_host.AskTwoWayChoice(InputSwitchCommand, FirstChoiceText, SecondChoiceText,
                                              on != 0 ? 1 : 2);
    if (choice != 0) {
        m_routing.inputSwitchOn = choice == 1;
        platform::ProfilePutOnOff(choice == 1 ? 1 : 0, "Condition", "Nyuuryoku");
    }
    RestorePrompts(m_host);
}

int CommandDispatcher::RunPrintCommand(int kind) {
    const uint16_t id = kind == 0   ? PrintCommandId
                        : kind == 1 ? PrintPreviewCommandId
                                    : SaveAsPdfCommandId;
    const CommandEntry* entry = m_tables.Find(CommandTableKind::Output, id);
    // The row is used for kinds 0 and 1, which DispatchOutputCommand passes after finding that
    // same row. The PDF routine lives outside the tables, so its kind does not depend on a row.
    const CommandRoutine& routine = kind == 0 || kind == 1 ? entry->routine : m_saveAsPdf;
    if (!routine) {
        return 0;
    }
    m_host.AutoSaveBeforePrint();
    // Loaded after the automatic save, so that the routine works on the active view's state
    // whatever the save left loaded.
    LoadActiveContext();
    ShowDialogPrompts(m_host, id);
    m_host.SetCommandButtonsPressed(FirstCommandButton, LastCommandButton, id);
    // Disabled while the routine runs, so that these menu items cannot start a second print in the
    // middle of the first; both are enabled again whatever the routine returns.
    m_host.SetMenuItemEnabled(PrintCommandId, false);
    m_host.SetMenuItemEnabled(1022, false);
    const int result = routine();
    m_host.SetMenuItemEnabled(PrintCommandId, true);
    m_host.SetMenuItemEnabled(1022, true);
    m_host.FocusMainWindow();
    RestorePrompts(m_host);
    m_host.SetCommandButtonsPressed(FirstCommandButton, LastCommandButton, Running().commandId);
    return result;
}

} // namespace input
