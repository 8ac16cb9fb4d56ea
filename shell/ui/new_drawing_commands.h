#pragma once
// The commands of new drawings and base layer names in the running program: New (1001) runs
// the work table's dialog before it opens the document, and "ベースレイヤ名の変更" (1164) runs
// dialog 254 as an immediate command of the routing.

#include <filesystem>
#include <functional>

#include "engine/settings/shell_texts.h"

class QWidget;

namespace shell {

class CommandRouter;
class Document;

// Runs the new drawing dialog from the work table under the command name titleId; once it is
// confirmed, opens the new document through openDocument and stores its sheet and author in the
// work table. The new document, null when the dialog was cancelled or nothing opened. The new
// symbol command runs it too.
Document* RunNewDrawingCommand(QWidget* window, CommandRouter& router,
                               const std::filesystem::path& machineFile,
                               const std::function<Document*()>& openDocument,
                               int titleId = settings::NewDrawingCommandText);

// Binds command 1164 in the router's immediate commands.
void BindLayerNameCommands(CommandRouter& router, QWidget* window);

} // namespace shell
