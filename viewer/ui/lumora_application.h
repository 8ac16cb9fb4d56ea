#pragma once
// The viewer program: its start-up in order, its documents and their windows, the open command
// with the file-type code that the open dialog leaves, the save command, and the end. Every
// preview starts a program of its own: the viewer takes no single-instance lock.

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/drawing_host.h"
#include "engine/model/view_update_sink.h"
#include "platform/app_folders.h"
#include "viewer/viewer_command_line.h"
#include "viewer/viewer_commands.h"
#include "viewer/viewer_tool_bar.h"

class QMdiSubWindow;
class QTranslator;

namespace input {
class MessageBoxes;
}
namespace model {
class FontCatalog;
}
namespace platform {
class FontEngine;
class IniFile;
} // namespace platform
namespace shell {
class Document;
}

namespace viewer {

class ProjectionWindows;
class ToolNumberField;
class ViewerPrintWindows;
class ViewerDialogs;
class ViewerErrorSink;
class ViewerMainWindow;

struct LumoraOptions {
    platform::AppFolders folders;
    // Null: the windows' own dialogs and boxes; tests answer with fakes.
    ViewerDialogs* dialogs = nullptr;
    ViewerErrorSink* errors = nullptr;
};

// The viewer draws its projections itself: of the model's view updates it takes only the wait
// cursor, which the engine's save shows.
class LumoraApplication : public QObject,
                          public model::DrawingHost,
                          public model::NullViewUpdateSink,
                          public ViewerCommandHost {
    Q_OBJECT
public:
    explicit LumoraApplication(LumoraOptions options);
    ~LumoraApplication() override;

    // False when the program must end: the command-line file could not be opened.
    bool Start(const ViewerCommandLine& commandLine);
    // Closes the documents and detaches the settings; harmless a second time.
    void ShutDown();

    ViewerMainWindow* Window() const { return m_window.get(); }
    ProjectionWindows* Projections() const { return m_projections.get(); }
    ViewerCommandRoad& CommandRoad() { return *m_road; }
    // The command road first, then the application's own commands; the bar's pressed states
    // are refreshed afterwards.
    void RunCommand(int commandId);
    // Command 1611: the viewer's built-in bar again, its buttons enabled by the open windows and
    // the projection buttons pressed by the open projections.
    void ViewerCreateToolBars();
    ToolNumberField* ToolField() const { return m_toolField.get(); }

    // Opens the file as a document in a new window by the viewer's rules; null when nothing
    // opened (the reason shown).
    shell::Document* OpenDocumentFile(const std::filesystem::path& path);
    // Command 1002: the open dialog, then the open of the chosen file.
    void OpenFileCommand();
    // The save commands on the active document; true when it was written.
    bool SaveActiveDocument(int commandId);

    size_t DocumentCount() const { return m_documents.size(); }
    shell::Document* ActiveDocumentOf() const;
    int FileTypeCode() const { return m_fileTypeCode; }
    bool Pcb() const { return m_commandLine.pcb; }
    const std::filesystem::path& DrawingFolder() const { return m_drawingFolder; }

    // model::DrawingHost.
    model::ModifiableDocument* ActiveDocument() override;
    void SetCommandButtonsEnabled(int first, int last, bool enable) override;
    void RefreshSelectionModeButtons() override {}
    void SendPromptMessage(int message) override;
    void ShowErrorCode(int code) override;
    void ShowInfoMessage(int stringId) override;

    // model::ViewUpdateSink.
    void ShowWaitCursor() override;
    void RestoreCursor() override;

    // ViewerCommandHost.
    bool HasDocumentWindow() const override;
    void ShowAbout() override;
    void ShowPenColors() override;
    void ToggleDisplayMode() override;
    void ShowReadPanel() override;
    void RunProjectionButton(int commandId) override;

private:
    struct OpenDocument;

    void LoadTranslation();
    void ShowReadoutWindow(int left, int top);
    void AttachSettings();
    void CreateMainWindow();
    void LoadFolderSettings();
    void ShowMainWindow();
    void BindCommandRoutines();
    void StartToolBars();
    void RunCommandOnce(int commandId);
    void RefreshPressedStates();
    ToolDisplayState ActiveToolDisplay();
    void ApplyToolDisplay(const ToolDisplayState& state);
    int PenWidthCommand();
    int PrintCommand();
    void RedrawActiveView();
    void CloseActiveDocument();
    void DocumentWindowClosed(shell::Document* document);
    OpenDocument* Find(const shell::Document* document);
    ViewerDialogs& Dialogs();
    ViewerErrorSink& Errors();

    LumoraOptions m_options;
    ViewerCommandLine m_commandLine;
    std::unique_ptr<platform::IniFile> m_profile;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<ToolNumberField> m_toolField;
    std::unique_ptr<ViewerPrintWindows> m_print;
    std::unique_ptr<ViewerMainWindow> m_window;
    std::unique_ptr<ProjectionWindows> m_projections;
    std::unique_ptr<ViewerCommandRoad> m_road;
    std::unique_ptr<input::MessageBoxes> m_boxes;
    std::unique_ptr<ViewerDialogs> m_windowDialogs;
    std::unique_ptr<ViewerErrorSink> m_windowErrors;
    std::unique_ptr<platform::FontEngine> m_fontEngine;
    std::unique_ptr<model::FontCatalog> m_fonts;
    std::vector<std::unique_ptr<OpenDocument>> m_documents;
    shell::Document* m_current = nullptr;
    // The type the open dialog chose last; 0 until it first ends with OK, never reset.
    int m_fileTypeCode = 0;
    bool m_fullPathTitle = false;
    std::filesystem::path m_drawingFolder; // [Directory] "DataLoadDirectory"
    std::filesystem::path m_dataFolder;    // [Directory] "FontDirectory"
    bool m_started = false;
    bool m_shutDown = false;
};

} // namespace viewer
