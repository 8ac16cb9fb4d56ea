/*
 * Runs the new drawing dialog ahead of opening a document, and binds the layer name dialog to the
 * router. RunNewDrawingCommand hands the machine list and the Qt dialog to the engine's work table
 * routine and opens a document only when that returns 0. The work table sheet is stored last,
 * because the call needs the header of the document just opened.
 */
#include "shell/ui/new_drawing_commands.h"

#include "engine/commands/base_layer_names.h"
#include "engine/commands/work_table.h"
#include "engine/input/command_dispatcher.h"
#include "engine/settings/shell_texts.h"
#include "shell/new_drawing_machines.h"
#include "shell/shell_document.h"
#include "shell/ui/base_layer_names_dialog.h"
#include "shell/ui/command_router.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/new_drawing_dialog.h"

namespace shell {

Document* RunNewDrawingCommand(QWidget* window, CommandRouter& router,
                               const std::filesystem::path& machineFile,
                               const std::function<Document*()>& openDocument, int titleId) {
    MachineFileList machines(machineFile);
    QtNewDrawingDialog dialog(window, router.ActiveView());
    const std::string title = settings::CutAtParenthesis(settings::ShellText(titleId));
    if (commands::NewDrawingFromWorkTable(title, machines, dialog) != 0) {
        return nullptr;
    }
    Document* document = openDocument();
    if (document != nullptr) {
        commands::StoreWorkTableSheet(document->Context().block.state.header);
    }
    return document;
}

void BindLayerNameCommands(CommandRouter& router, QWidget* window) {
    router.Dispatcher().BindImmediate(input::EditLayerNamesCommand, [&router, window] {
        // The boxes and the dialog are built anew on each run, so they take the view that is
        // active then. The router is held by reference and must outlive this binding.
        QtMessageBoxes boxes(window);
        QtBaseLayerNamesDialog dialog(DialogEnvironment{window, router.ActiveView(), &boxes});
        return commands::EditLayerNamesCommand(dialog);
    });
}

} // namespace shell
