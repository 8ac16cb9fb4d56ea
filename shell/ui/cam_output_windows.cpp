/*
 * Connects the CAM output command to the running shell by answering its requests with the shell's
 * router, settings, host and callbacks. The constructor binds the command to the dispatcher's
 * tables, and the methods then look up the active view at each call, so their target follows the
 * user's switch of windows. Parameters are copied out of the current document and back into it,
 * while the directory settings are handed out by reference. Dialogs and the wait cursor end by
 * giving the focus back to the drawing.
 */
#include "shell/ui/cam_output_windows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "cam/cam_texts.h"
#include "cam/ui/cam_output_dialog.h"
#include "engine/commands/attribute_settings.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_host.h"
#include "engine/settings/shell_settings.h"
#include "shell/shell_document.h"
#include "shell/ui/command_router.h"
#include "shell/ui/corvex_application.h"
#include "shell/ui/progress_adapters.h"

namespace shell {

CamOutputWindows::CamOutputWindows(CamOutputParts parts) : m_parts(std::move(parts)) {
    // Uses m_parts because parts has already been moved from.
    cam::BindCamOutputCommand(m_parts.router.Dispatcher().Tables(), m_command);
}

CamOutputWindows::~CamOutputWindows() = default;

Document* CamOutputWindows::CurrentDocument() {
    model::DrawingView* view = m_parts.router.ActiveView();
    auto* widget = dynamic_cast<display::DrawingViewWidget*>(view);
    // Null when there is no active view or it is not a DrawingViewWidget; dynamic_cast passes a
    // null view through.
    return widget != nullptr ? DocumentOfView(*widget) : nullptr;
}

void CamOutputWindows::SetCommandButtonsPressed(int first, int last, int commandId) {
    m_parts.router.SetCommandButtonsPressed(first, last, commandId);
}

void CamOutputWindows::SendPromptMessage(int message, long argument) {
    m_parts.router.SendPromptMessage(message, argument);
}

void CamOutputWindows::ShowWaitCursor() {
    // Qt stacks override cursors, so each call needs its own RestoreCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CamOutputWindows::RestoreCursor() {
    QApplication::restoreOverrideCursor();
    FocusActiveView();
}

void CamOutputWindows::FocusActiveView() {
    auto* view = dynamic_cast<display::DrawingViewWidget*>(m_parts.router.ActiveView());
    if (view == nullptr) {
        return;
    }
    // Climbs to the nearest MDI frame and makes it the active one before the focus is set. A view
    // without such a frame skips this and still gets the focus.
    for (QWidget* parent = view->parentWidget(); parent != nullptr;
         parent = parent->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parent)) {
            if (frame->mdiArea() != nullptr) {
                frame->mdiArea()->setActiveSubWindow(frame);
            }
            break;
        }
    }
    view->activateWindow();
    // The focus goes to the canvas inside the view, not to the view widget.
    view->Canvas()->setFocus(Qt::OtherFocusReason);
}

void CamOutputWindows::AutoSaveDocuments() {
    // The callback is optional; without one, the request does nothing.
    if (m_parts.autoSave) {
        model::KeptViewContext kept(m_parts.router.ActiveView());
        m_parts.autoSave();
    }
}

// The shell keeps the block in its own struct of the same two arrays.
cam::CamOutputParams CamOutputWindows::DocumentParams() {
    // Without a current document the caller gets this default-constructed block. The copies run
    // over the length of the document's arrays, so the arrays in params must be at least as long.
    cam::CamOutputParams params;
    if (Document* document = CurrentDocument()) {
        std::copy(document->Cam().reals.begin(), document->Cam().reals.end(), params.reals.begin());
        std::copy(document->Cam().integers.begin(), document->Cam().integers.end(),
                  params.ints.begin());
    }
    return params;
}

void CamOutputWindows::StoreDocumentParams(const cam::CamOutputParams& params) {
    if (Document* document = CurrentDocument()) {
        std::copy(params.reals.begin(), params.reals.end(), document->Cam().reals.begin());
        std::copy(params.ints.begin(), params.ints.end(), document->Cam().integers.begin());
        // Marks the document as modified even when the stored values equal the old ones. Without a
        // document the values are dropped.
        document->SetModified();
    }
}

bool CamOutputWindows::ShowOutputDialog(cam::CamOutputDialogModel& model) {
    // Declared before the dialog, so it is destroyed after it and spans the whole modal loop.
    model::KeptViewContext kept(m_parts.router.ActiveView());
    cam::CamOutputDialog dialog(
        model, [this](const std::string& text) { m_parts.showMessage(text); }, m_parts.window);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Runs after Cancel as well as OK, so the drawing gets the focus back either way.
    FocusActiveView();
    return accepted;
}

void CamOutputWindows::SaveDocumentContext() {
    // The model:: prefix is needed, as the bare name would find this method and not the function.
    model::SaveDocumentContext(m_parts.router.ActiveView());
}

void CamOutputWindows::LoadDocumentContext() {
    model::LoadDocumentContext(m_parts.router.ActiveView());
}

cam::CamProgress& CamOutputWindows::Progress() {
    // Each call replaces the previous object, so a reference from an earlier call is no longer
    // valid. The document is the one current at this moment, and may be null.
    m_progress = std::make_unique<BusyCamProgress>(
        m_parts.busy, [](int id) { return std::string(cam::CamText(id)); },
        m_parts.settings.directories.pctName, CurrentDocument());
    return *m_progress;
}

settings::DirectorySettings& CamOutputWindows::Directories() {
    // A reference to the shell's own settings: what the command writes here changes them directly,
    // unlike the paths below, which are returned as copies.
    return m_parts.settings.directories;
}

std::filesystem::path CamOutputWindows::DataFolder() {
    return m_parts.settings.dataFolder;
}

std::filesystem::path CamOutputWindows::MachineFile() {
    return m_parts.settings.machineListFile;
}

double CamOutputWindows::FindErrorArea() {
    // The tolerance is read at each call from the global attribute settings, not from the
    // document's CAM parameters.
    return commands::GlobalAttributeSettings().chainTolerance;
}

void CamOutputWindows::ShowErrorCode(int code) {
    m_parts.host.ShowErrorCode(code);
}

void CamOutputWindows::ShowMessage(const cam::CamMessage& message) {
    // A nonzero id wins over the text: id 12 shows CamText(12) even if text is filled, and id 0
    // shows text as it stands.
    m_parts.showMessage(message.stringId != 0 ? std::string(cam::CamText(message.stringId))
                                              : message.text);
}

} // namespace shell
