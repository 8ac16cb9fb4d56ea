/*
 * Stands between the commands and the drawing windows. The constructor binds the command groups
 * into the dispatcher's tables with the router as their host; Dispatch sends an id to the
 * dispatcher, and the routines call back here for views, prompts, dialogs, redraws and cursor
 * marks. A stack of views being drawn decides where marks go, with the active view as the
 * fallback. The main window and the application's actions may be absent, so their uses are guarded
 * or have a substitute. Several steps that open a dialog or reach other views hold a guard that
 * keeps the running step's drawing context.
 */
#include "shell/ui/command_router.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "cam/copy_command.h"
#include "cam/cut_extend_segment_command.h"
#include "cam/delete_command.h"
#include "cam/extend_shorten_command.h"
#include "cam/move_command.h"
#include "cam/offset_chain_commands.h"
#include "cam/path/cut_order.h"
#include "cam/path/path_write_back.h"
#include "cam/polyline_commands.h"
#include "cam/ui/extend_shorten_window.h"
#include "engine/commands/ui/element_param_window.h"
#include "engine/commands/ui/parameter_list_window.h"
#include "engine/display/display_layer.h"
#include "engine/display/element_info.h"
#include "engine/display/ui/text_info_dialog.h"
#include "engine/display/ui/zoom_magnification_dialog.h"
#include "engine/display/update_hints.h"
#include "engine/display/view_commands.h"
#include "engine/files/stock_file.h"
#include "engine/input/dialog_inputs.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/command_texts.h"
#include "engine/settings/settings_registry.h"
#include "engine/settings/shell_texts.h"
#include "platform/profile.h"
#include "shell/shell_document.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/dialog_inputs.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/main_window.h"
#include "shell/ui/prompt_bar_widget.h"
#include "shell/ui/tool_bar_windows.h"

namespace shell {

namespace {

// Gives null both for a null view and for a view that is not a widget, so a caller that uses the
// result must test it.
display::DrawingViewWidget* WidgetOf(model::DrawingView* view) {
    return dynamic_cast<display::DrawingViewWidget*>(view);
}

constexpr int DetailDisplayCommand = 11028;

// The length is passed along because a string_view need not end in a null character.
QString Text(int id) {
    const std::string_view text = settings::CommandText(id);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Dialog 859 of the extend-and-shorten command over the active view.
bool RunExtendShortenWindow(cam::CExtendShortenDialog& dialog, QWidget* window,
                            model::DrawingView* activeView) {
    QtMessageBoxes boxes(window);
    cam::ExtendShortenWindow extendShorten(dialog, boxes, window);
    PlaceDialog(&extendShorten, 1);
    return RunModalDialog(extendShorten, activeView) == QDialog::Accepted;
}

} // namespace

// The bound groups receive references to this router and closures over it, so it must stay at one
// address and outlive any run of its commands.
CommandRouter::CommandRouter(ViewDirectory& views, MainWindow* window,
                             const input::ViewInputSettings& settings, ApplicationActions actions)
    : m_views(views), m_window(window), m_settings(settings), m_actions(std::move(actions)),
      m_commandDialogs(window, views),
      m_drawingCommands({*this, m_commandDialogs, cam::AddDrawnElement}, *this),
      m_offsetFrame{*this, m_commandDialogs, cam::AddDrawnElement} {
    display::BindZoomCommands(m_dispatcher.Tables(), m_zoom, *this);
    display::BindViewCommands(m_dispatcher.Tables(), *this);
    m_drawingCommands.Bind(m_dispatcher.Tables());
    cam::BindCutOrderCommands(m_dispatcher.Tables(), m_cutOrder, {*this, *this, *this});
    cam::BindParameterCommands(m_dispatcher.Tables(), {*this, *this, *this});
    cam::BindDeleteCommand(m_dispatcher.Tables(), {*this, *this});
    BindPlacementCommands();
    commands::BindBulkDeleteCommands(m_dispatcher.Tables(), {*this, *this});
    cam::BindPolylineCommands(m_dispatcher.Tables(), {*this, *this});
    cam::BindCutExtendSegmentCommands(m_dispatcher.Tables(), {*this, *this});
    cam::BindExtendShortenCommand(m_dispatcher.Tables(),
                                  {*this, *this, [this](cam::CExtendShortenDialog& dialog) {
                                       // The active view is looked up when the command runs;
                                       // looked up at binding time it would be whatever view was
                                       // active at start-up, if there was one.
                                       return RunExtendShortenWindow(dialog, m_window,
                                                                     m_views.ActiveView());
                                   }});
    cam::BindOffsetCommand(m_dispatcher.Tables(), {m_offsetFrame, *this},
                           [this] { return m_dispatcher.Routing().selectionMode; });
    // The selection mode is likewise read through a closure, so the command sees the current mode
    // and not the one at binding time.
    display::BindCursorCommands(m_dispatcher.Tables(), *this);
    display::BindObjectSnapCommands(m_dispatcher.Tables(), *this);
    if (m_window != nullptr) {
        m_window->PromptBar()->SetTextLookup(settings::CommandPromptText);
    }
}

void CommandRouter::BindPlacementCommands() {
    const commands::PlacementCommandContext context{
        {*this, m_commandDialogs, cam::AddDrawnElement},
        *this,
        [this] {
            // An empty folder stays an empty path. Appending the file name to it would give a bare
            // relative name, which would be looked for in the current directory.
            const std::filesystem::path folder =
                m_actions.dataFolder ? m_actions.dataFolder() : std::filesystem::path();
            return folder.empty() ? folder : folder / files::StockFileName;
        },
        [this] { return m_dispatcher.Routing().specifiedLayer != 0; },
        [this](int commandId) { EndCommandInOtherViews(commandId); },
        [this] { m_dispatcher.RestartCommandInViews(1, commands::WindowFirstCornerPrompt); }};
    cam::BindCopyCommand(m_dispatcher.Tables(), context);
    cam::BindMoveCommands(m_dispatcher.Tables(), context);
}

// Hands the view the shared dispatcher and the present settings. Later changes reach it through
// PassSettingsToViews.
void CommandRouter::AttachView(display::DrawingViewWidget* view) {
    view->AttachInput(m_dispatcher, *this, m_settings);
}

int CommandRouter::Dispatch(int commandId) {
    // Negative ids stop here with result 1. Without the test the cast would turn -1 into
    // 4294967295 with a 32-bit unsigned and send that on as a command.
    if (commandId < 0) {
        return 1;
    }
    return m_dispatcher.DispatchViewCommand(static_cast<unsigned>(commandId));
}

void CommandRouter::RegisterSettings(settings::SettingsRegistry& registry) {
    // The recent and user command closures refer to the dispatcher's own state, so the registry
    // must not call them once the router is gone.
    input::CommandRoutingState& routing = m_dispatcher.Routing();
    registry.Register(
        settings::SettingsModule::RecentCommands,
        [&routing] { input::LoadRecentCommands(routing.recent); },
        [&routing] { input::SaveRecentCommands(routing.recent, routing.recordMode); });
    registry.Register(
        settings::SettingsModule::UserCommands,
        [&routing] { input::LoadUserCommands(routing.userSlots); },
        [&routing] { input::SaveUserCommands(routing.userSlots, routing.recordMode); });
    registry.Register(settings::SettingsModule::DirectKeys,
                      [this] {
                          // Starts at 1, so the function key stays on if the profile call leaves
                          // the variable alone. This entry registers an empty save function,
                          // unlike the two above.
                          int16_t on = 1;
                          platform::ProfileGetNotOff(on, "Directkey", "FunctionKey");
                          m_settings.functionKey = on != 0;
                          PassSettingsToViews();
                      },
                      {});
}

// The function key switch belongs to the DirectKeys load above. The value in the incoming settings
// is therefore dropped and the present one put back before the views are told.
void CommandRouter::SetSettings(const input::ViewInputSettings& settings) {
    const bool functionKey = m_settings.functionKey;
    m_settings = settings;
    m_settings.functionKey = functionKey;
    PassSettingsToViews();
}

void CommandRouter::PassSettingsToViews() {
    for (display::DrawingViewWidget* view : m_views.AllViews()) {
        // A view without an input object yet is skipped; it is given m_settings when AttachView
        // runs for it.
        if (view->Input() != nullptr) {
            view->Input()->SetSettings(m_settings);
        }
    }
}

void CommandRouter::Run(const std::function<void()>& action) {
    if (action) {
        action();
    }
}

bool CommandRouter::HasDrawingWindow() const {
    return !m_views.AllViews().empty();
}

model::DrawingView* CommandRouter::ActiveView() {
    return m_views.ActiveView();
}

// A view that is not a widget reaches the directory as null. Unlike MakeActive, this leaves the
// resting context alone, which suits a switch made only in passing.
void CommandRouter::SetActiveView(model::DrawingView* view) {
    m_views.SetActiveView(WidgetOf(view));
}

void CommandRouter::MakeActive(display::DrawingViewWidget* view) {
    m_views.SetActiveView(view);
    // Made active by the user's input in it, unlike the passing switches of a step run in every
    // view: its drawing is the one at rest from now on.
    model::ContextGuard::Rest(view);
}

std::vector<model::DrawingView*> CommandRouter::Views() {
    std::vector<model::DrawingView*> views;
    for (display::DrawingViewWidget* view : m_views.AllViews()) {
        views.push_back(view);
    }
    return views;
}

// Removes the newest entry without comparing it with the view passed in, so drawings must end in
// the reverse order of their start. With A and then B on the stack, ending B makes A the target
// for marks again.
void CommandRouter::EndViewDrawing(model::DrawingView& view) {
    if (!m_drawingViews.empty()) {
        m_drawingViews.pop_back();
    }
    if (display::DrawingViewWidget* widget = WidgetOf(&view)) {
        // update() only schedules a paint, so the drawing appears on the widget when the event
        // loop gets to it.
        widget->Canvas()->update();
    }
}

void CommandRouter::SendPromptMessage(int message, long argument) {
    if (m_window != nullptr) {
        // The bar paints at once, and the views whose images wait for a paint go with it, each
        // loading its own context: the running step's context is kept around them.
        model::KeptViewContext kept(m_views.ActiveView());
        m_window->PromptBar()->SendMessage(message, argument, 0);
    }
}

// Without a main window there is no prompt bar to ask, and the id is 0.
int16_t CommandRouter::PromptCommandNameId() const {
    return m_window != nullptr ? m_window->PromptBar()->State().Ids().mode : 0;
}

void CommandRouter::SetCommandButtonsPressed(int first, int last, int commandId) {
    if (m_window != nullptr) {
        m_window->ToolBars()->Buttons().SetCommandButtonsPressed(first, last, commandId);
    }
    constexpr int SnapSwitch = input::SnapSwitchButton;
    // A range that leaves out the snap switch does not touch its menu tick. A range that covers it
    // sets the tick if commandId is the switch itself and clears it for any other id.
    if (first <= SnapSwitch && SnapSwitch <= last) {
        SetMenuItemChecked(SnapSwitch, commandId == SnapSwitch);
    }
}

// The dispatcher is told first. The tool bar then answers with the selection mode to use from now
// on, which may differ from the one passed in, so it is written back to the routing state. Without
// a window the mode is not adjusted here.
void CommandRouter::SetSelectionModeAvailability(const std::array<int16_t, 7>& flags) {
    m_dispatcher.SetSelectionModeAvailability(flags);
    if (m_window != nullptr) {
        input::CommandRoutingState& routing = m_dispatcher.Routing();
        routing.selectionMode =
            static_cast<int16_t>(m_window->ToolBars()->Buttons().SetSelectionModeAvailability(
                model::GlobalDrawingState().selectionModeMask, routing.selectionMode));
    }
}

void CommandRouter::SetMenuItemChecked(int itemId, bool checked) {
    if (m_window != nullptr) {
        m_window->SetCommandChecked(itemId, checked);
    }
}

void CommandRouter::SetMenuItemEnabled(int itemId, bool enabled) {
    if (QAction* action = m_window != nullptr ? m_window->FindCommand(itemId) : nullptr) {
        action->setEnabled(enabled);
    }
}

// Queued, so the command runs from the event loop after the current step has returned. The view is
// fixed at posting time: activating another one meanwhile does not redirect the command, and Qt
// drops the call if the view is destroyed first.
void CommandRouter::PostViewCommand(int commandId) {
    display::DrawingViewWidget* view = m_views.ActiveView();
    if (view == nullptr || view->Input() == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        view, [view, commandId] { view->Input()->Command(commandId); }, Qt::QueuedConnection);
}

// The application's own handler takes precedence; the router's tables are used only when none was
// supplied.
void CommandRouter::SendMainWindowCommand(int commandId) {
    if (m_actions.mainWindowCommand) {
        m_actions.mainWindowCommand(commandId);
        return;
    }
    Dispatch(commandId);
}

// Scroll bars have no update of their own here. Invalidating the whole widget covers them, which
// is why RedrawView can simply call this.
void CommandRouter::UpdateScrollBars(model::DrawingView& view) {
    if (display::DrawingViewWidget* widget = WidgetOf(&view)) {
        widget->Invalidate();
    }
}

void CommandRouter::RedrawView(model::DrawingView& view) {
    UpdateScrollBars(view);
}

void CommandRouter::ApplyZoom(double code) {
    display::ApplyZoom(code, *this);
}

void CommandRouter::ZoomAboutCentre(double scale) {
    display::ZoomAboutCentre(scale, *this);
}

// Detail display is one switch on the shared layer, while line width is set on each view. Every
// view gets the line width, but only views of the active view's document are invalidated here, and
// none are when no view is active.
void CommandRouter::RefreshDisplaySwitches(bool detailDisplay, bool lineWidthDisplay) {
    display::Layer().detailDisplay = detailDisplay ? 1 : 0;
    display::DrawingViewWidget* active = m_views.ActiveView();
    for (display::DrawingViewWidget* view : m_views.AllViews()) {
        view->SetLineWidthDisplay(lineWidthDisplay);
        if (active != nullptr && view->Document() == active->Document()) {
            view->Invalidate();
        }
    }
}

void CommandRouter::FocusMainWindow() {
    if (m_window != nullptr) {
        m_window->activateWindow();
    }
}

// Returns 1 or 2 for the chosen button and 0 for Cancel or Escape. A preset of 1 makes the first
// button the default and any other value the second, so with preset 2 pressing Enter at once gives
// 2.
int CommandRouter::AskTwoWayChoice(int titleId, int firstChoiceId, int secondChoiceId, int preset) {
    QMessageBox box(m_window);
    box.setWindowTitle(Text(titleId));
    QPushButton* first = box.addButton(Text(firstChoiceId), QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(Text(secondChoiceId), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(preset == 1 ? first : second);
    box.exec();
    // Both choices share the accept role, so they can be told apart only by comparing the clicked
    // button itself.
    if (box.clickedButton() == first) {
        return 1;
    }
    return box.clickedButton() == second ? 2 : 0;
}

void CommandRouter::MessageBeep() {
    QApplication::beep();
}

// The flag is ignored: the whole view is invalidated either way.
void CommandRouter::InvalidateActiveView(bool) {
    if (display::DrawingViewWidget* view = m_views.ActiveView()) {
        view->Invalidate();
    }
}

void CommandRouter::SaveActiveContext() {
    model::SaveDocumentContext(m_views.ActiveView());
}

void CommandRouter::UpdateScrollBars() {
    InvalidateActiveView(false);
}

void CommandRouter::HideCursorMarkInAllViews() {
    display::CursorMarkInAllViews(*this, display::CursorMarkOperation::Hide);
}

void CommandRouter::ShowCursorMarkInAllViews() {
    display::CursorMarkInAllViews(*this, display::CursorMarkOperation::Show);
}

void CommandRouter::EraseCursorMarkInOtherViews() {
    display::CursorMarkInAllViews(*this, display::CursorMarkOperation::Erase);
}

// The view drawn most recently and not yet ended wins over the active one. While view B is being
// drawn with A active, marks, hints and queued clicks therefore go to B.
model::DrawingView* CommandRouter::ActiveMarkView() {
    if (!m_drawingViews.empty()) {
        return m_drawingViews.back();
    }
    return m_views.ActiveView();
}

void CommandRouter::ApplyCursorMark(model::DrawingView& view,
                                    display::CursorMarkOperation operation) {
    if (display::DrawingViewWidget* widget = WidgetOf(&view)) {
        widget->ApplyCursorMark(operation);
    }
}

// Reaches the other views on the sender's document and leaves out the sender. The work point is
// passed by address, so it is good only for the duration of the call.
void CommandRouter::SendCursorMarkHint(model::DrawingView& sender, int hint,
                                       const model::DrawingPoint& workPoint) {
    for (display::DrawingViewWidget* view : m_views.AllViews()) {
        if (view != &sender && view->Document() == sender.Document()) {
            view->HandleUpdateHint(hint, nullptr, &workPoint);
        }
    }
}

std::optional<double> CommandRouter::AskMagnification(double current) {
    // The dialog runs its own event loop, in which other views may paint and load their contexts.
    // The guard keeps the caller's context across it.
    model::KeptViewContext kept(m_views.ActiveView());
    return display::ZoomMagnificationDialog::Ask(current, m_window);
}

bool CommandRouter::IsWithoutRoutine(int commandId) {
    // The range is tested before the cast to 16 bits. Otherwise 65536 would wrap to 0 and the
    // answer would be for command 0.
    return commandId >= 0 && commandId <= 0xFFFF &&
           m_dispatcher.IsWithoutRoutine(static_cast<uint16_t>(commandId));
}

// Uses the two-value angle dialog with coordinate texts: values[0] goes with the X label and
// values[1] with the Y label. Any result other than OK counts as refused.
bool CommandRouter::AskCoordinates(std::span<double, 2> values) {
    QtMessageBoxes boxes(m_window);
    const DialogEnvironment environment{m_window, m_views.ActiveView(), &boxes};
    const std::array<std::string, 2> labels = {
        std::string(settings::CommandText(settings::CoordinateXLabelText)),
        std::string(settings::CommandText(settings::CoordinateYLabelText))};
    return AskElementAngle(environment,
                           std::string(settings::CommandText(settings::CoordinateInputTitleText)),
                           labels, values) == input::DialogOk;
}

void CommandRouter::CloseToolTip() {
    if (m_window != nullptr) {
        m_window->ToolBars()->CloseToolTip();
    }
}

void CommandRouter::CloseToolTipForPaint(const QRegion& painted) {
    if (m_window != nullptr) {
        m_window->ToolBars()->CloseToolTipForPaint(painted);
    }
}

// Draws on the backing of the view that ActiveMarkView picks, which need not be the active view.
// Without such a widget the drawing function is not called.
void CommandRouter::DrawOnActiveView(const std::function<void()>& draw) {
    if (display::DrawingViewWidget* view = WidgetOf(ActiveMarkView())) {
        view->DrawOnBacking(draw);
    }
}

void CommandRouter::RunClickStepAtCursor() {
    display::DrawingViewWidget* view = WidgetOf(ActiveMarkView());
    if (view == nullptr || view->Input() == nullptr) {
        return;
    }
    // Queued like PostViewCommand, so the click step starts only after the step that asked for it
    // has returned.
    QMetaObject::invokeMethod(
        view, [view] { view->Input()->ClickAtCursor(); }, Qt::QueuedConnection);
}

void CommandRouter::SendMarkHint(int hint) {
    model::DrawingView* sender = ActiveMarkView();
    if (sender == nullptr) {
        return;
    }
    // The loop hands the hint to several views, which may load their own contexts, so the sender's
    // is kept until it ends.
    model::KeptViewContext kept(sender);
    for (display::DrawingViewWidget* view : m_views.AllViews()) {
        // Views of other documents are passed over. The sender itself gets the hint only when
        // HintReachesSender says so for this hint.
        if (view->Document() == sender->Document() &&
            (view != sender || display::HintReachesSender(hint))) {
            view->HandleUpdateHint(hint, nullptr, nullptr);
        }
    }
}

// Anything but Yes counts as no.
bool CommandRouter::AskYesNo(int textId, int captionId) {
    model::KeptViewContext kept(m_views.ActiveView());
    return QMessageBox::information(m_window, Text(captionId), Text(textId),
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CommandRouter::ShowMessage(int textId, int captionId) {
    model::KeptViewContext kept(m_views.ActiveView());
    // The application's message action takes only the text, so the caption is used just for the
    // box below. There a captionId of 0 stands for the program title.
    if (m_actions.showMessage) {
        m_actions.showMessage(std::string(settings::CommandText(textId)));
        return;
    }
    const QString caption = captionId != 0 ? Text(captionId) : Text(settings::ProgramTitleText);
    QMessageBox::information(m_window, caption, Text(textId));
}

// Qt keeps override cursors on a stack, so each call needs its own RestoreCursor: after two calls,
// one restore still leaves the wait cursor showing.
void CommandRouter::ShowWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CommandRouter::RestoreCursor() {
    QApplication::restoreOverrideCursor();
}

bool CommandRouter::RunElementParamDialog(commands::CElementParamDialog& dialog) {
    commands::ElementParamWindow window(dialog, m_window);
    PlaceDialog(&window, 1);
    return RunModalDialog(window, m_views.ActiveView()) == QDialog::Accepted;
}

bool CommandRouter::RunParameterListDialog(commands::ParameterListModel& model) {
    commands::ParameterListWindow window(model, m_window);
    PlaceDialog(&window, 1);
    return RunModalDialog(window, m_views.ActiveView()) == QDialog::Accepted;
}

// Returns a copy, so changing the result does not alter the document. With no active view, or a
// view without a document, the constructor defaults are returned.
cam::CamOutputParams CommandRouter::DocumentCamParams() {
    display::DrawingViewWidget* view = m_views.ActiveView();
    Document* document = view != nullptr ? DocumentOfView(*view) : nullptr;
    if (document == nullptr) {
        return cam::CamOutputParams::ConstructorDefaults();
    }
    cam::CamOutputParams params;
    // std::copy does not check the target's size, so the arrays in params must be at least as long
    // as the document's.
    std::copy(document->Cam().reals.begin(), document->Cam().reals.end(), params.reals.begin());
    std::copy(document->Cam().integers.begin(), document->Cam().integers.end(),
              params.ints.begin());
    return params;
}

// Always gives a usable object: without the application's busy dialogs the router's own member
// takes their place, and callers need no null test.
input::BusyDialogs& CommandRouter::Busy() {
    return m_actions.busy != nullptr ? *m_actions.busy : m_silentBusy;
}

// Lets pending messages through during long work. Only a result of 1 means carry on; any other
// value tells the caller to stop.
bool CommandRouter::KeepWorking() {
    return Busy().YieldToMessagesKeepView(m_views.ActiveView()) == 1;
}

void CommandRouter::SwitchDetailDisplayOn() {
    input::CommandRoutingState& routing = m_dispatcher.Routing();
    // Already on: returning here avoids a needless redraw of the views.
    if (routing.detailDisplay != 0) {
        return;
    }
    routing.detailDisplay = 1;
    SetMenuItemChecked(DetailDisplayCommand, true);
    // The refresh sets both switches together, so the present line width setting is passed along
    // to keep it unchanged.
    RefreshDisplaySwitches(true, routing.lineWidthDisplay != 0);
}

void CommandRouter::EndCommandInOtherViews(int commandId) {
    // Ending the command takes the dispatcher into other views, so the active view's context is
    // kept around the walk.
    model::KeptViewContext kept(m_views.ActiveView());
    m_dispatcher.ForEachView(input::ViewOperation::SwitchWithoutStart, m_views.ActiveView(),
                             static_cast<uint32_t>(commandId));
}

void CommandRouter::RepairMachiningPaths(model::ElementList& list) {
    cam::RepairMachiningPaths(list);
}

int CommandRouter::ConfirmPickedElement() {
    QtMessageBoxes boxes(m_window);
    return Confirm({m_window, m_views.ActiveView(), &boxes}, Confirmation::PickedElement);
}

int CommandRouter::AskDeleteElement() {
    QtMessageBoxes boxes(m_window);
    return Confirm({m_window, m_views.ActiveView(), &boxes}, Confirmation::DeleteElement);
}

void CommandRouter::ShowInfoDialog(const display::ElementInfoTable& table) {
    QtMessageBoxes boxes(m_window);
    // The prefix picks the free function; the plain name would find this member instead.
    shell::ShowInfoDialog({m_window, m_views.ActiveView(), &boxes}, table.title, table.rows);
}

void CommandRouter::ShowTextInfoDialog(const display::TextInfoDialogModel& model) {
    display::TextInfoDialog dialog(model, m_window);
    PlaceDialog(&dialog, 1);
    // The result is dropped because the dialog only shows information and the caller has nothing
    // to decide.
    RunModalDialog(dialog, m_views.ActiveView());
}

} // namespace shell
