/*
 * Connects the data preview to the program's windows by acting as both its host and its replay
 * screen. Prompts, button states and view refreshes go on to the router, and message texts go to
 * the function supplied in the parts. Screen() has to be called before the context, drawing and
 * dialog calls, because it sets m_view, the view they all work on. While the modal dialog runs,
 * the save commands are disabled and the wait cursor is lifted; both are put back when it ends.
 */
#include "shell/ui/data_preview_windows.h"

#include <QAction>
#include <QApplication>
#include <array>

#include "cam/cam_texts.h"
#include "cam/ui/data_preview_dialog.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/display/update_hints.h"
#include "engine/input/dialog_inputs.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "shell/ui/command_router.h"
#include "shell/ui/dialog_inputs.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/main_window.h"

namespace shell {

namespace {

// A file written from the narrowed list would lose the rest of the drawing.
constexpr std::array<int, 4> SaveCommands = {SaveAsCommand, SaveCommand, ExportCommand,
                                             SaveCopyAsCommand};

// A null window, or a command for which FindCommand gives no action, is passed over without
// effect.
void EnableSaveCommands(MainWindow* window, bool enable) {
    for (int command : SaveCommands) {
        if (QAction* action = window != nullptr ? window->FindCommand(command) : nullptr) {
            action->setEnabled(enable);
        }
    }
}

std::string PreviewText(int id) {
    return std::string(cam::CamText(id));
}

} // namespace

DataPreviewWindows::DataPreviewWindows(DataPreviewParts parts) : m_parts(std::move(parts)) {
    cam::BindDataPreviewCommand(m_parts.router.Dispatcher().Tables(), *this);
}

void DataPreviewWindows::SetCommandButtonsPressed(int first, int last, int commandId) {
    m_parts.router.SetCommandButtonsPressed(first, last, commandId);
}

void DataPreviewWindows::SendPromptMessage(int message, long argument) {
    m_parts.router.SendPromptMessage(message, argument);
}

// Answers 0 when the dialog ends without OK, otherwise 1 for the first choice and 2 for the
// second.
int DataPreviewWindows::AskTwoWayChoice(int captionId, int firstId, int secondId) {
    // The message boxes stay null: only dialogs with numeric fields use them, for the calculator,
    // and this one has radio buttons.
    const DialogEnvironment environment{m_parts.window, m_parts.router.ActiveView(), nullptr};
    uint16_t state = 0;
    if (ShowTwoWayChoiceDialog(environment, PreviewText(captionId),
                               {PreviewText(firstId), PreviewText(secondId)}, state,
                               false) != input::DialogOk) {
        return 0;
    }
    return state == input::TwoWayChoiceState(false, true) ? 2 : 1;
}

void DataPreviewWindows::ShowWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void DataPreviewWindows::RestoreCursor() {
    QApplication::restoreOverrideCursor();
}

cam::ReplayScreen& DataPreviewWindows::Screen() {
    // The cast gives null when the active view is not a drawing widget; Show then draws nothing.
    m_view = dynamic_cast<display::DrawingViewWidget*>(m_parts.router.ActiveView());
    return *this;
}

void DataPreviewWindows::RunPreviewDialog(cam::DataPreviewDialogModel& model) {
    EnableSaveCommands(m_parts.window, false);
    // The replay shows itself: the wait cursor is for the work before it.
    QApplication::restoreOverrideCursor();
    cam::DataPreviewDialog dialog(model, m_parts.window);
    PlaceDialog(&dialog, 0);
    RunModalDialog(dialog, m_view);
    // Qt stacks override cursors, so the one popped before the dialog is pushed again. Without it,
    // the caller's next RestoreCursor would have no matching entry.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EnableSaveCommands(m_parts.window, true);
}

void DataPreviewWindows::ShowMessage(int textId, int captionId) {
    m_parts.showMessage(PreviewText(textId), PreviewText(captionId));
}

void DataPreviewWindows::RedrawAuxiliaryPoints() {
    display::RedrawAuxiliaryPoints(m_parts.router, 0);
}

void DataPreviewWindows::RedrawAllElements() {
    for (model::DrawingView* view : m_parts.router.Views()) {
        if (auto* widget = dynamic_cast<display::DrawingViewWidget*>(view)) {
            widget->Invalidate();
        }
    }
}

void DataPreviewWindows::RefreshAllViews() {
    m_parts.router.RefreshAllViews();
}

model::ElementList& DataPreviewWindows::LoadReplayContext() {
    // The load comes first, because the list returned is the one the global state points to
    // afterwards.
    model::LoadDocumentContext(m_view);
    return *model::GlobalDrawingState().currentElementList;
}

void DataPreviewWindows::SaveReplayContext() {
    model::SaveDocumentContext(m_view);
}

void DataPreviewWindows::Show(const cam::ReplayStep& step) {
    if (m_view == nullptr) {
        return;
    }
    if (step.repaint == cam::ReplayRepaint::Full) {
        m_view->Invalidate();
        return;
    }
    // Both ends of the range are included: 5 to 7 draws three records, 5 to 5 draws one, and 5 to
    // 4 is empty and draws nothing.
    if (step.repaint == cam::ReplayRepaint::NewRecords && step.lastNew >= step.firstNew) {
        // The scope is opened before the list and the draw request are read from the global state,
        // and it lasts until DrawRange has returned.
        model::ViewContextScope context(m_view);
        model::DrawingState& state = model::GlobalDrawingState();
        m_view->DrawRange(
            {state.currentElementList, step.firstNew, step.lastNew, state.defaultDrawRequest},
            false);
    }
}

} // namespace shell
