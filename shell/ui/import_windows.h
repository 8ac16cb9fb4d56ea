#pragma once
// The Import command in the running program: its dialogs over the main window (the read dialog,
// the Gerber settings, the layer and orientation dialog) and the command bound to its row.

#include <functional>
#include <string>
#include <string_view>

#include "platform/program_launcher.h"
#include "shell/import_command.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/gerber_settings_dialog.h"

class QWidget;

namespace input {
class BusyDialogs;
}
namespace settings {
struct ShellSettings;
}

namespace shell {

class CommandRouter;

// What the application lends the command.
struct ImportParts {
    CommandRouter& router;
    QWidget* window;
    input::BusyDialogs& busy;
    settings::ShellSettings& settings;
    std::function<void(const std::string&)> showMessage;
    platform::OutsidePrograms programs; // the image converter's install
};

class ImportWindows final : public ImportDialogs {
public:
    // Binds command 1003 in the router's tables.
    explicit ImportWindows(ImportParts parts);

    std::optional<ImportFileChoice> ChooseImportFile(const std::string& caption,
                                                     const std::string& folder,
                                                     const files::FileDialogFilter& filter,
                                                     int type) override;
    GerberSettingsDialog& GerberSettings() override { return m_gerber; }
    bool ChooseOrientation(commands::ImportOrientationModel& model) override;
    void ShowMessage(std::string_view text) override { m_parts.showMessage(std::string(text)); }

private:
    ImportParts m_parts;
    QtMessageBoxes m_boxes; // the Gerber dialog's refusals
    QtGerberSettingsDialog m_gerber;
};

} // namespace shell
