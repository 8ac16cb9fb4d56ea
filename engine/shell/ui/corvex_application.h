#pragma once
// The application: runs start-up and shut-down in their order, owns the main window, the
// documents and their drawing windows, routes the file commands, and is the host through which
// the drawing model reaches the windows (documents, prompt bar, message boxes, view updates).

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/drawing_host.h"
#include "engine/model/view_update_sink.h"
#include "engine/shell/instance_lock.h"
#include "engine/shell/settings_registry.h"
#include "engine/shell/shell_settings.h"
#include "engine/shell/start_up.h"
#include "platform/app_folders.h"

namespace model {
class FontCatalog;
}
namespace platform {
class FontEngine;
class IniFile;
} // namespace platform
namespace display {
class DrawingViewWidget;
}

namespace shell {

class Document;
class MainWindow;

struct ApplicationOptions {
    platform::AppFolders folders;
    std::filesystem::path lockFile;
    // Off: messages are kept (Messages()) instead of shown in boxes, for tests.
    bool showMessageBoxes = true;
};

class CorvexApplication : public QObject,
                          public StartupHost,
                          public ShutdownHost,
                          public model::DrawingHost,
                          public model::ViewUpdateSink {
    Q_OBJECT
public:
    explicit CorvexApplication(ApplicationOptions options);
    ~CorvexApplication() override;

    StartupOutcome Start(const CommandLine& commandLine);
    // Closes every document and runs the shut-down steps; harmless a second time.
    void ShutDown();

    MainWindow* Window() const { return m_window.get(); }
    void RunCommand(int commandId);

    // A new empty drawing in a new window; null when it could not be made.
    Document* NewDocument();
    // Opens the file in a new window by its route; null when nothing opened (the reason shown).
    Document* OpenDocumentFile(const std::filesystem::path& path);
    void CloseDocument(Document* document);

    display::DrawingViewWidget* ActiveView() const { return m_activeView; }
    std::vector<display::DrawingViewWidget*> ViewsOf(const Document* document) const;
    size_t DocumentCount() const { return m_documents.size(); }
    const ShellSettings& Settings() const { return m_settings; }

    // The steps run so far, and the messages kept while boxes are off.
    const std::vector<StartupStep>& StartupSteps() const { return m_startupSteps; }
    const std::vector<ShutdownStep>& ShutdownSteps() const { return m_shutdownSteps; }
    const std::vector<std::string>& Messages() const { return m_messages; }

    // StartupHost, ShutdownHost.
    bool RunStep(StartupStep step) override;
    void ShowStartupMessage(int textId) override;
    void RunStep(ShutdownStep step) override;

    // model::DrawingHost.
    model::ModifiableDocument* ActiveDocument() override;
    void SetCommandButtonsEnabled(int first, int last, bool enable) override;
    void RefreshSelectionModeButtons() override {}
    void SendPromptMessage(int message) override;
    void ShowErrorCode(int code) override;
    void ShowInfoMessage(int stringId) override;

    // model::ViewUpdateSink.
    void DrawAndUpdateViews(model::ElementList& list, int32_t first, int32_t last,
                            const model::DrawRequest& request) override;
    void DrawAndUpdateViewsIncremental(model::ElementList& list, int32_t first, int32_t last,
                                       const model::DrawRequest& request) override;
    void RepaintActiveView() override;
    void RedrawSelectionMarksInView() override {}
    void ShowWaitCursor() override;
    void RestoreCursor() override;

private:
    void ShowMessage(const std::string& text);
    void Activate(display::DrawingViewWidget* view);
    display::DrawingViewWidget* AddView(Document* document);
    void ViewClosed(display::DrawingViewWidget* view, Document* document);
    Document* Adopt(std::unique_ptr<Document> document);
    void SendHint(int hint, void* range);
    void OpenFilesCommand(int commandId);
    void OpenHelp();
    bool PrepareCloseAll();
    void SaveActiveContext();
    void LoadActiveContext();

    ApplicationOptions m_options;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<platform::IniFile> m_profile;
    std::unique_ptr<platform::FontEngine> m_fontEngine;
    std::unique_ptr<model::FontCatalog> m_fonts;
    InstanceLock m_lock;
    ShellSettings m_settings;
    SettingsRegistry m_registry;
    CommandLine m_commandLine;
    std::vector<std::unique_ptr<Document>> m_documents;
    std::vector<display::DrawingViewWidget*> m_views;
    display::DrawingViewWidget* m_activeView = nullptr;
    Document* m_currentDocument = nullptr;
    int m_untitledCount = 0;
    bool m_started = false;
    bool m_shutDown = false;
    std::vector<StartupStep> m_startupSteps;
    std::vector<ShutdownStep> m_shutdownSteps;
    std::vector<std::string> m_messages;
};

} // namespace shell
