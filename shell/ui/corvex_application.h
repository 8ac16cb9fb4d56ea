#pragma once
// The application: runs start-up and shut-down in their order, owns the main window, the
// documents and their drawing windows, routes the file commands, and is the host through which
// the drawing model reaches the windows (documents, prompt bar, message boxes, view updates).

#include <QEvent>
#include <QFont>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/symbol_commands.h"
#include "engine/model/drawing_host.h"
#include "engine/model/view_update_sink.h"
#include "engine/settings/settings_registry.h"
#include "engine/settings/shell_settings.h"
#include "platform/app_folders.h"
#include "shell/auto_save.h"
#include "shell/document_saving.h"
#include "shell/instance_lock.h"
#include "shell/recent_files.h"
#include "shell/screen_fonts.h"
#include "shell/start_up.h"
#include "shell/ui/splash_window.h"

namespace model {
class FontCatalog;
}
namespace platform {
class ProgramLauncher;
struct OutsidePrograms;
class FontEngine;
class IniFile;
} // namespace platform
namespace display {
class DrawingViewWidget;
class LabelText;
} // namespace display

namespace shell {

class BusyReadProgress;
class CamOutputWindows;
class CamSettingsWindows;
class DataPreviewWindows;
class ImportWindows;
class PrintWindows;
class HandOverServer;
class ApplicationToolBarHost;
class CommandRouter;
class Document;
class MainWindow;
class QtBusyDialogs;

struct ApplicationOptions {
    platform::AppFolders folders;
    std::filesystem::path lockFile;
    // The folder of the running program, the only one outside programs are started from.
    std::filesystem::path installFolder;
    // Off: messages are kept (Messages()) instead of shown in boxes, for tests.
    bool showMessageBoxes = true;
    // The save questions and dialogs; null: the windows ask.
    DocumentQuestions* questions = nullptr;
};

// The document a drawing window shows: every drawing window of the application shows one of the
// application's documents.
Document* DocumentOfView(display::DrawingViewWidget& view);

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
    // The busy dialogs that long work (reading a drawing) shows over the main window.
    QtBusyDialogs* Busy() const { return m_busy.get(); }

    // Creates the coordinate readout at screen point x, y (-1 for either: below the main window's
    // menu bar) and checks its menu command; false when it is shown already.
    bool ShowCoordinateWindow(int x, int y);

    // A new empty drawing (a symbol: its sheet centred on the base point) in a new window; null
    // when it could not be made.
    Document* NewDocument(bool symbol = false);
    // Opens the file in a new window by its route; null when nothing opened (the reason shown).
    Document* OpenDocumentFile(const std::filesystem::path& path);
    void CloseDocument(Document* document);
    // Asks the save question for a modified document, then closes it; false when it stays open.
    bool CloseDocumentAsking(Document* document);
    // The save commands on a document; true when the file was written.
    bool SaveDocumentAs(Document* document, SaveKind kind);

    // The main frame's timer tick, and whether the timer runs (auto-save on, a document open).
    void AutoSaveTimerTick();
    bool AutoSaveTimerActive() const { return m_autoSaveTimer.isActive(); }
    // Writes every modified document to its auto-save file; the tool bars call it when one is
    // dropped at a new place.
    int AutoSaveAll();
    // The auto-save before output that might not come back (print, preview, PDF, CAM output),
    // run only with [SaveOption] "Timer" ON.
    void AutoSaveBeforeOutput();

    // The field font of the input fields and rulers.
    const QFont& FieldFont() const { return m_fieldFont; }
    SplashControl& Splash() { return m_splash; }

    display::DrawingViewWidget* ActiveView() const { return m_activeView; }
    std::vector<display::DrawingViewWidget*> ViewsOf(const Document* document) const;
    size_t DocumentCount() const { return m_documents.size(); }
    const settings::ShellSettings& Settings() const { return m_settings; }

    // The steps run so far, and the messages kept while boxes are off.
    const std::vector<StartupStep>& StartupSteps() const { return m_startupSteps; }
    const std::vector<ShutdownStep>& ShutdownSteps() const { return m_shutdownSteps; }
    const std::vector<std::string>& Messages() const { return m_messages; }
    // The start was refused because another instance runs, and it took the file to open.
    bool HandedOver() const { return m_handedOver; }

    // StartupHost, ShutdownHost.
    bool RunStep(StartupStep step) override;
    void ShowStartupMessage(int textId) override;
    void RunStep(ShutdownStep step) override;

    // model::DrawingHost.
    model::ModifiableDocument* ActiveDocument() override;
    void SetCommandButtonsEnabled(int first, int last, bool enable) override;
    void RefreshSelectionModeButtons() override;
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

protected:
    // Asks the save question when the last window of a modified document is closed; keeps the
    // active drawing window when the main window takes the activation back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The views as the command routing sees them.
    class Views;

    // A box with the program's title, or an error box under caption.
    void ShowMessage(const std::string& text, const std::string& caption = {});
    // A message with the information icon under its caption.
    void ShowInformation(const std::string& text, const std::string& caption);
    void CreateCommandRouter();
    void CreateToolBarHost();
    void ShowAboutBox();
    DocumentQuestions& Questions();
    SaveSettings CurrentSaveSettings();
    void RefreshTitles(const Document* document);
    // The recent-file list: a path opened or saved goes first; the menu shows the list.
    void AddRecentFile(const std::filesystem::path& path);
    void ShowRecentFiles();
    void OpenRecentFile(size_t index);
    void RecoverAutoSaves();
    void CreateScreenFonts();
    void ApplyTextSettings();
    void StartUtilityProgram();
    // The launcher of the outside programs, made when first needed.
    platform::ProgramLauncher& Launcher();
    // The outside programs of this installation, with the administrator's paths.
    platform::OutsidePrograms InstalledPrograms() const;
    void Activate(display::DrawingViewWidget* view);
    // The buttons and check marks as the active view's drawing has them: the selection modes,
    // Save while its document has changes, the switches.
    void ShowActiveViewState();
    // The main window took the activation back: the active view stays the active one.
    void KeepActiveViewOnActivation(QEvent::Type type);
    display::DrawingViewWidget* AddView(Document* document);
    void ViewClosed(display::DrawingViewWidget* view, Document* document);
    Document* Adopt(std::unique_ptr<Document> document);
    void SendHint(int hint, void* range);
    void OpenFilesCommand(int commandId);
    // The open-symbol command: a symbol chosen in the dialog opens in a new window.
    void OpenSymbolDocument();
    // The save road of symbol documents; 1 when a symbol was stored.
    int SaveSymbolDocument(Document& document, SaveKind kind);
    // Delete Drawing: 1 when the dialog was confirmed and nothing failed.
    int DeleteDrawing();
    void OpenHandedOverFile(const std::filesystem::path& file);
    bool PrepareCloseAll();
    void SaveActiveContext();
    void LoadActiveContext();
    // The view the user made active (null: none), whose drawing the program holds at rest.
    void SetRestingView(display::DrawingViewWidget* view);
    void ToggleCoordinateWindow();
    void CopyDrawing();
    void PasteDrawing();
    // Takes the readout's presence and place into the settings that shut-down writes.
    void KeepCoordinateWindowPlace();

    ApplicationOptions m_options;
    // The routing outlives the main window and its drawing windows, whose input reaches it.
    std::unique_ptr<Views> m_routedViews;
    std::unique_ptr<CommandRouter> m_router;
    std::unique_ptr<ApplicationToolBarHost> m_toolBarHost;
    std::unique_ptr<CamOutputWindows> m_camOutput;
    std::unique_ptr<CamSettingsWindows> m_camSettings;
    std::unique_ptr<DataPreviewWindows> m_dataPreview;
    std::unique_ptr<PrintWindows> m_print;
    std::unique_ptr<ImportWindows> m_import;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QtBusyDialogs> m_busy;
    std::unique_ptr<BusyReadProgress> m_readProgress;
    std::unique_ptr<platform::IniFile> m_profile;
    std::unique_ptr<platform::FontEngine> m_fontEngine;
    std::unique_ptr<model::FontCatalog> m_fonts;
    std::unique_ptr<display::LabelText> m_cutOrderLabels;
    std::unique_ptr<DocumentQuestions> m_windowQuestions;
    std::unique_ptr<platform::ProgramLauncher> m_launcher;
    QTimer m_autoSaveTimer;
    AutoSaveCountdown m_autoSaveCountdown;
    RecentFileList m_recentFiles{0};
    SplashControl m_splash;
    QFont m_cellFont;
    QFont m_captionFont;
    QFont m_fieldFont;
    ScreenFontSpec m_fieldFontSpec;
    // The full-scale switch of the open commands, set by command 1034 while its files open.
    bool m_fullScale = false;
    InstanceLock m_lock;
    std::unique_ptr<HandOverServer> m_handOver;
    bool m_handedOver = false;
    settings::ShellSettings m_settings;
    settings::SettingsRegistry m_registry;
    files::SymbolFileSettings m_symbolSettings;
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
