#pragma once
// The CAM output command in the running program: its host over the application's windows,
// documents, settings, busy dialogs and program launcher, and the command bound to its row.

#include <functional>
#include <memory>
#include <string>

#include "cam/cam_output_command.h"
#include "cam/cam_output_ui.h"

namespace input {
class BusyDialogs;
}
namespace model {
class DrawingHost;
}
namespace settings {
struct ShellSettings;
}

namespace shell {

class CommandRouter;
class Document;

// What the application lends the command.
struct CamOutputParts {
    CommandRouter& router;
    QWidget* window;
    input::BusyDialogs& busy;
    model::DrawingHost& host; // error boxes
    settings::ShellSettings& settings;
    std::function<platform::ProgramLauncher&()> launcher;
    std::function<void()> autoSave; // the auto-save before output, which "Timer" allows
    std::function<void(const std::string&)> showMessage;
};

class CamOutputWindows final : public cam::CamOutputHost, public cam::CamMessageSink {
public:
    // Binds command 1030 in the router's tables.
    explicit CamOutputWindows(CamOutputParts parts);
    ~CamOutputWindows() override;

    cam::CamOutputCommand& Command() { return m_command; }

    // cam::CamOutputHost.
    void SetCommandButtonsPressed(int first, int last, int commandId) override;
    void SendPromptMessage(int message, long argument) override;
    void ShowWaitCursor() override;
    void RestoreCursor() override;
    void AutoSaveDocuments() override;
    cam::CamOutputParams DocumentParams() override;
    void StoreDocumentParams(const cam::CamOutputParams& params) override;
    bool ShowOutputDialog(cam::CamOutputDialogModel& model) override;
    void SaveDocumentContext() override;
    void LoadDocumentContext() override;
    cam::CamProgress& Progress() override;
    cam::CamMessageSink& Messages() override { return *this; }
    platform::ProgramLauncher& Launcher() override { return m_parts.launcher(); }
    settings::DirectorySettings& Directories() override;
    std::filesystem::path DataFolder() override;
    std::filesystem::path MachineFile() override;
    double FindErrorArea() override;

    // cam::CamMessageSink.
    void ShowErrorCode(int code) override;
    void ShowMessage(const cam::CamMessage& message) override;

private:
    // The busy dialog and the output dialog take the focus while they are up; when they close it
    // returns to the drawing the output runs on, which stays the active one.
    void FocusActiveView();

    Document* CurrentDocument();

    CamOutputParts m_parts;
    cam::CamOutputCommand m_command{*this};
    std::unique_ptr<cam::CamProgress> m_progress;
};

} // namespace shell
