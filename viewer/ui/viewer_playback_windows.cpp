#include "viewer/ui/viewer_playback_windows.h"

#include <QAction>
#include <QApplication>
#include <array>

#include "engine/input/prompt_bar_state.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "platform/profile.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/prompt_bar_widget.h"
#include "shell/ui/tool_bar_windows.h"
#include "viewer/ui/projection_frame.h"
#include "viewer/ui/projection_view.h"
#include "viewer/ui/viewer_main_window.h"
#include "viewer/ui/viewer_playback_dialog.h"
#include "viewer/viewer_save.h"

namespace viewer {

namespace {

// A file written from the narrowed list would lose the rest of the path.
constexpr std::array<int, 2> SaveCommands = {SaveCommand, SaveAsCommand};

void EnableSaveCommands(ViewerMainWindow& window, bool enable) {
    for (int command : SaveCommands) {
        if (QAction* action = window.FindCommand(command)) {
            action->setEnabled(enable);
        }
    }
}

} // namespace

ViewerPlaybackWindows::ViewerPlaybackWindows(ViewerMainWindow& window,
                                             ProjectionWindows& projections,
                                             shell::Document* document)
    : m_window(window), m_projections(projections), m_document(document),
      m_view(projections.ActiveProjectionView()) {}

// The bar's button 1612 is pressed while the playback runs; its menu item is greyed meanwhile.
void ViewerPlaybackWindows::SetCommandButtonsPressed(int first, int last, int commandId) {
    m_window.ToolBars()->Buttons().SetCommandButtonsPressed(first, last, commandId);
    if (QAction* action = m_window.FindCommand(PlaybackCommandId)) {
        action->setEnabled(commandId != PlaybackCommandId);
    }
}

void ViewerPlaybackWindows::SendPromptMessage(int message, long argument) {
    m_window.PromptBar()->SendMessage(message, argument, 0);
}

void ViewerPlaybackWindows::ShowWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void ViewerPlaybackWindows::RestoreCursor() {
    QApplication::restoreOverrideCursor();
}

cam::ReplayScreen* ViewerPlaybackWindows::Screen() {
    return m_view != nullptr && m_document != nullptr ? this : nullptr;
}

void ViewerPlaybackWindows::RunPlaybackDialog(ViewerPlaybackDialogModel& model) {
    EnableSaveCommands(m_window, false);
    // The playback shows itself: the wait cursor is for the work before it.
    QApplication::restoreOverrideCursor();
    ViewerPlaybackDialog dialog(model, &m_window);
    shell::PlaceDialog(&dialog, 0);
    shell::RunModalDialog(dialog, m_view);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EnableSaveCommands(m_window, true);
}

int ViewerPlaybackWindows::SpeedLimit() {
    return platform::ProfileGetInt("Condition", "SPEEDLIMIT", DefaultSpeedLimit);
}

void ViewerPlaybackWindows::RefreshAllViews() {
    m_window.PromptBar()->SendMessage(input::SetPromptCommand, 0, 0);
    m_window.PromptBar()->SendMessage(input::SetPromptText, 0, 0);
    for (ProjectionView* view : m_projections.ViewsOf(m_document)) {
        view->Invalidate();
    }
}

// The projection views draw every hint as a whole new picture of their document.
void ViewerPlaybackWindows::UpdateViews(int) {
    for (ProjectionView* view : m_projections.ViewsOf(m_document)) {
        view->Invalidate();
    }
}

model::ElementList& ViewerPlaybackWindows::LoadReplayContext() {
    model::LoadDocumentContext(m_view);
    return *model::GlobalDrawingState().currentElementList;
}

void ViewerPlaybackWindows::SaveReplayContext() {
    model::SaveDocumentContext(m_view);
}

void ViewerPlaybackWindows::Show(const cam::ReplayStep& step) {
    for (ProjectionView* view : m_projections.ViewsOf(m_document)) {
        if (step.repaint == cam::ReplayRepaint::Full) {
            view->Invalidate();
        } else if (step.repaint == cam::ReplayRepaint::NewRecords && step.lastNew >= 0) {
            // The viewer's loop draws a vertex's segment from its predecessor when it draws one
            // record alone; the records passed over on the way show nothing.
            view->DrawRecords(step.lastNew, step.lastNew);
        }
    }
}

void RunPlaybackCommand(ViewerMainWindow& window, ProjectionWindows& projections,
                        shell::Document* document) {
    ViewerPlaybackWindows windows(window, projections, document);
    ViewerPlaybackCommand(windows);
}

} // namespace viewer
