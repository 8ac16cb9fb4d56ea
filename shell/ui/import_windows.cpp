/*
 * Binds the Import command to the router and answers its requests for dialogs, each run over the
 * main window with the router's active view at that moment. The command sees this class only as
 * ImportDialogs, so the Qt side stays here.
 */
#include "shell/ui/import_windows.h"

#include "engine/commands/ui/import_orientation_window.h"
#include "exchange/gerber/nkl_import.h"
#include "shell/ui/command_router.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/file_dialog_runs.h"

namespace shell {

// The parts move into m_parts first, as the first member declared; the boxes and the Gerber dialog
// then read the window from there, since the argument is already emptied.
ImportWindows::ImportWindows(ImportParts parts)
    : m_parts(std::move(parts)), m_boxes(m_parts.window), m_gerber(&m_boxes, m_parts.window) {
    BindImportCommand(m_parts.router.Dispatcher().Tables(),
                      {m_parts.router, m_parts.router, *this, m_parts.busy, m_parts.settings,
                       exchange::ImportNklFile, m_parts.programs});
}

std::optional<ImportFileChoice>
ImportWindows::ChooseImportFile(const std::string& caption, const std::string& folder,
                                const files::FileDialogFilter& filter, int type) {
    return RunImportDialog(m_parts.window, caption, folder, filter, type,
                           m_parts.router.ActiveView());
}

bool ImportWindows::ChooseOrientation(commands::ImportOrientationModel& model) {
    model::DrawingView* view = m_parts.router.ActiveView();
    commands::ImportOrientationWindow window(model, view, m_parts.window);
    // Placed at its laid-out size, so that the placement keeps all of it on the screen.
    window.adjustSize();
    PlaceDialog(&window, 1);
    return RunModalDialog(window, view) == QDialog::Accepted;
}

} // namespace shell
