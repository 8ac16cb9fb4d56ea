/*
 * Runs the program from start to end: it owns the open drawings, the list of their views, the
 * settings and the window helpers, and does startup and shutdown as single steps handed to
 * RunStep. A command enters at RunCommand, is offered to the router, and is carried out here when
 * the router declines it. One global drawing state holds the context of one view at a time, so
 * code that reads, saves or closes another drawing first saves the active view's context and puts
 * it back afterwards. m_activeView and m_currentDocument name that view and its drawing. Views
 * hold plain pointers to their documents, so CloseDocument detaches the views before it frees one.
 */
#include "shell/ui/corvex_application.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <fstream>

#include "cam/cut_order_commands.h"
#include "cam/element_replay.h"
#include "cam/output_files.h"
#include "engine/commands/attribute_presets.h"
#include "engine/commands/attribute_settings.h"
#include "engine/commands/base_layer_names.h"
#include "engine/commands/color_schemes.h"
#include "engine/commands/ui/color_scheme_window.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/element_renderer.h"
#include "engine/display/feedback_drawing.h"
#include "engine/display/object_snap.h"
#include "engine/display/renderer_selection_display.h"
#include "engine/display/text_drawing.h"
#include "engine/display/ui/coordinate_readout_window.h"
#include "engine/display/ui/drawing_view_widget.h"
#include "engine/display/update_hints.h"
#include "engine/display/view_painting.h"
#include "engine/files/delete_drawing.h"
#include "engine/files/document_lock.h"
#include "engine/files/file_dialog_rules.h"
#include "engine/files/image_converter.h"
#include "engine/files/symbol_library.h"
#include "engine/input/dialog_placement.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/input/view_input.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/stroke_font.h"
#include "engine/model/system_font_catalog.h"
#include "engine/settings/model_settings.h"
#include "engine/settings/shell_texts.h"
#include "exchange/dxf12/dxf_read_options.h"
#include "platform/cp932.h"
#include "platform/freetype_fonts.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "platform/program_launcher.h"
#include "print/printer_selection.h"
#include "print/ui/qt_printers.h"
#include "shell/cut_order_labels.h"
#include "shell/document_opening.h"
#include "shell/document_rules.h"
#include "shell/exchange_settings.h"
#include "shell/memory_image.h"
#include "shell/screen_fonts.h"
#include "shell/shell_document.h"
#include "shell/symbol_saving.h"
#include "shell/ui/busy_dialog.h"
#include "shell/ui/cam_output_windows.h"
#include "shell/ui/cam_settings_windows.h"
#include "shell/ui/clipboard_format.h"
#include "shell/ui/command_router.h"
#include "shell/ui/data_preview_windows.h"
#include "shell/ui/dialog_inputs.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/file_dialog_runs.h"
#include "shell/ui/help_files.h"
#include "shell/ui/import_windows.h"
#include "shell/ui/instance_hand_over.h"
#include "shell/ui/main_window.h"
#include "shell/ui/new_drawing_commands.h"
#include "shell/ui/print_windows.h"
#include "shell/ui/program_icon.h"
#include "shell/ui/progress_adapters.h"
#include "shell/ui/prompt_bar_widget.h"
#include "shell/ui/symbol_commands.h"
#include "shell/ui/tool_bar_host.h"
#include "shell/ui/tool_bar_windows.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

// How often a handed-over file asks again while the program is busy.
constexpr int HandOverRetryMilliseconds = 200;

// The save question and the save dialogs of the windows.
class WindowQuestions : public DocumentQuestions {
public:
    using MessageSink = std::function<void(const std::string& text, const std::string& caption)>;
    using FolderSink = std::function<void(SaveKind kind, const std::string& folder)>;
    // The callbacks are stored and called much later, while a save is running, so whatever they
    // capture has to live as long as this object. The parent is borrowed.
    WindowQuestions(QWidget* parent, MessageSink messages, FolderSink folders,
                    files::PromptSink prompt)
        : m_parent(parent), m_messages(std::move(messages)), m_folders(std::move(folders)),
          m_prompt(std::move(prompt)) {}

    // The title and the question text are joined without a separator, so any space between them
    // has to come from the text itself. An answer other than Yes or No, such as closing the box
    // with Escape, counts as Cancel.
    SaveAnswer AskSaveChanges(std::string_view title) override {
        const QString text =
            QString::fromStdString(std::string(title)) +
            QString::fromUtf8(settings::ShellText(settings::SaveChangesText).data());
        switch (QMessageBox::question(m_parent, QString::fromUtf8(settings::ProgramTitle.data()),
                                      text,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return SaveAnswer::Yes;
        case QMessageBox::No:
            return SaveAnswer::No;
        default:
            return SaveAnswer::Cancel;
        }
    }

    // Uses the document last given to SetSaveDocument, which is null before the first such call.
    // The dialog's choices stay in m_saveDialog after it closes, where TakeSaveDialogChoices picks
    // them up.
    std::optional<fs::path> ChooseSavePath(int titleId, const fs::path& suggested) override {
        return m_saveDialog.Choose(m_parent, titleId, suggested, m_document);
    }

    void SendPromptMessage(int message, long argument) override { m_prompt(message, argument); }

    void SetSaveDocument(Document* document) override { m_document = document; }

    // Reads the same dialog object that ChooseSavePath ran, so it has to come after that call to
    // get the choices of the current save.
    void TakeSaveDialogChoices(SaveSettings& settings) override {
        m_saveDialog.TakeChoices(settings);
    }

    // The empty caption decides the look: the application shows a text without a caption as plain
    // information under the program title, and one with a caption, as ShowError sends it, as a
    // critical error.
    void ShowMessage(const std::string& text) override { m_messages(text, {}); }

    // True for Yes alone; closing the warning without a choice counts as No.
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        return QMessageBox::warning(m_parent, QString::fromStdString(caption),
                                    QString::fromStdString(text),
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }

    void ShowError(const std::string& text, const std::string& caption) override {
        m_messages(text, caption);
    }

    // The sink set up in Questions writes the folder into the settings, the DXF save folder for an
    // export and the data save folder for the other kinds, so the next save can start from it.
    void RememberSaveFolder(SaveKind kind, const std::string& folder) override {
        m_folders(kind, folder);
    }

private:
    QWidget* m_parent;
    MessageSink m_messages;
    FolderSink m_folders;
    files::PromptSink m_prompt;
    // Kept as a member, not made per call, because the choices have to outlast ChooseSavePath.
    SaveDialogRun m_saveDialog;
    // Borrowed, and null until SetSaveDocument names a document.
    Document* m_document = nullptr;
};

// Turns a screen font specification into a Qt font. The style hint matters when the named face is
// not installed and Qt has to choose a substitute.
QFont MakeFont(const ScreenFontSpec& spec) {
    QFont font(QString::fromStdString(spec.face));
    // The sign of the height is dropped because a pixel size must be positive: a height of -16
    // gives 16 pixels.
    font.setPixelSize(std::abs(spec.height));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(spec.fixedPitch);
    return font;
}

// The screen colours until the colour settings are loaded by their module: a white sheet and
// the pens in their usual colours.
// Repaints the drawing windows in the colours the colour dialog applied.
class RepaintingScreen : public commands::ScreenColorSink {
public:
    explicit RepaintingScreen(std::function<void()> repaint) : m_repaint(std::move(repaint)) {}
    // The colour passed in is not used; the callback repaints whole windows whichever colour
    // changed.
    void ColorsChanged(platform::Color) override { m_repaint(); }

private:
    std::function<void()> m_repaint;
};

// Maps the error codes of file and memory operations to the text shown to the user. A code without
// a text of its own still gives a message: -20 becomes "エラー -20".
std::string ErrorCodeText(int code) {
    switch (code) {
    case files::NoDeleteRightError:
        return "現在の権限では、このコマンドは実行できません。\n\n管理者の権限で削除してください。"
               "\n\n作業を中止します。";
    case -11:
        return "メモリーが足りません。\n読み込みを中止します。";
    case -12:
        return "書き込み操作に失敗しました。デイスクを確認してください。\n作業を中止します。";
    case -13:
        return "読み込み操作に失敗しました。デイスクを確認してください。\n作業を中止します。";
    default:
        return "エラー " + std::to_string(code);
    }
}

} // namespace

// The cast is unchecked. It holds because AddView makes the views of this application from a shell
// Document; a view made over another document type must not be passed here.
Document* DocumentOfView(display::DrawingViewWidget& view) {
    return static_cast<Document*>(view.Document());
}

// Lets the router see and change the active view without owning any state: reads and writes go
// straight to the application's members, so both sides agree on which view is active.
class CorvexApplication::Views : public ViewDirectory {
public:
    explicit Views(CorvexApplication& application) : m_application(application) {}

    display::DrawingViewWidget* ActiveView() override { return m_application.m_activeView; }
    // The routing loads and saves the contexts itself around this.
    void SetActiveView(display::DrawingViewWidget* view) override {
        // A null view clears the active view but leaves m_currentDocument as it was; with a view,
        // both change together so that ActiveDocument answers for the drawing the router is
        // working on.
        m_application.m_activeView = view;
        if (view != nullptr) {
            m_application.m_currentDocument = DocumentOfView(*view);
        }
        display::CoordinateReadoutWindow::Refresh();
    }
    // Returned by value, so the caller's list keeps its length when views close during a loop, but
    // its pointers can then outlive their views.
    std::vector<display::DrawingViewWidget*> AllViews() override { return m_application.m_views; }

private:
    CorvexApplication& m_application;
};

// Sets the tick up without starting it. Adopt starts the timer with the first drawing, provided
// automatic saving is switched on.
CorvexApplication::CorvexApplication(ApplicationOptions options) : m_options(std::move(options)) {
    m_autoSaveTimer.setInterval(AutoSaveTickMilliseconds);
    connect(&m_autoSaveTimer, &QTimer::timeout, this, [this] { AutoSaveTimerTick(); });
}

// Covers an exit that did not pass through PrepareCloseAll; after one that did, ShutDown returns
// at once.
CorvexApplication::~CorvexApplication() {
    ShutDown();
}

StartupOutcome CorvexApplication::Start(const CommandLine& commandLine) {
    m_commandLine = commandLine;
    // Set before the steps run, so that ShutDown also cleans up after a startup that stopped
    // halfway.
    m_started = true;
    return RunStartup(*this, commandLine);
}

// Closes the drawings, runs the shutdown steps and takes this object's parts out of the global
// hooks. It works once, and only after Start. Because startup may have stopped at an early step,
// members made along the way are checked before use.
void CorvexApplication::ShutDown() {
    if (!m_started || m_shutDown) {
        return;
    }
    // Set before the drawings close: from here on eventFilter asks no save questions and
    // OpenHandedOverFile drops its requests.
    m_shutDown = true;
    m_autoSaveTimer.stop();
    if (m_print) {
        m_print->EndPreview(); // its pages share the records of the documents about to close
    }
    // CloseDocument removes the document from the list, which is what ends this loop. No save
    // question is asked here; PrepareCloseAll has put those before it calls ShutDown.
    while (!m_documents.empty()) {
        CloseDocument(m_documents.back().get());
    }
    RunShutdown(*this);
    if (m_window) {
        m_window->ToolBars()->Model().DestroyToolBars();
    }
    // Both hooks were given this object in the ResetDrawingState step. Left in place, they would
    // let later model calls reach a destroyed application.
    model::InstallViewUpdateSink(nullptr);
    model::InstallDrawingHost(nullptr);
    // Cleared only while it still points at our labels, so a replacement installed by someone else
    // stays.
    if (display::Layer().labelText == m_cutOrderLabels.get()) {
        display::Layer().labelText = nullptr;
    }
    // The engine is destroyed with this object, so the global pointer to it has to go first, again
    // only if it is still ours.
    if (&platform::ActiveFontEngine() == m_fontEngine.get()) {
        platform::InstallFontEngine(nullptr);
    }
    // Detached after RunShutdown, because the shutdown steps still write their settings through
    // the profile.
    platform::AttachProfile(nullptr);
    if (m_window) {
        // Without the handler, a later close of the window does not start PrepareCloseAll again.
        // The window is hidden, not destroyed, since this may be running inside that very handler.
        m_window->SetCloseHandler({});
        m_window->hide();
    }
}

// Carries out one startup step and records it in m_startupSteps. False comes from three steps: the
// instance lock is held elsewhere, the machine list cannot be opened, or the command line's file
// did not open. The order of the cases is not the order of running; later steps rely on members
// made by earlier ones, above all m_window, m_busy and m_fonts.
bool CorvexApplication::RunStep(StartupStep step) {
    m_startupSteps.push_back(step);
    switch (step) {
    case StartupStep::AcquireInstanceLock:
        if (!m_lock.Acquire(m_options.lockFile)) {
            // Another instance holds the lock. m_handedOver becomes true only when there was a
            // file to pass on and the other instance took it, and ShowStartupMessage then stays
            // silent. This start ends with false either way.
            m_handedOver = !m_commandLine.fileToOpen.empty() &&
                           HandOverToRunningInstance(HandOverSocketPath(m_options.lockFile),
                                                     m_commandLine.fileToOpen);
            return false;
        }
        // Listening begins once the lock is held, so a later start that fails to get the lock
        // finds this instance at the socket path derived from the same lock file. A file arriving
        // before the window exists is put off by OpenHandedOverFile.
        m_handOver = std::make_unique<HandOverServer>(
            [this](const fs::path& file) { OpenHandedOverFile(file); }, this);
        m_handOver->Listen(HandOverSocketPath(m_options.lockFile));
        return true;
    case StartupStep::AttachProfile:
        // The folders come before the settings file that is loaded from them, and the profile is
        // attached once loaded, since the profile calls in later steps read through the attached
        // one.
        platform::CreateUserFolders(m_options.folders);
        m_profile = std::make_unique<platform::IniFile>(m_options.folders.settingsFile);
        m_profile->Load();
        platform::AttachProfile(m_profile.get());
        return true;
    case StartupStep::SetSplashFlag:
        m_splash.SetSplashFlag(m_commandLine.showSplash);
        return true;
    case StartupStep::CreateMainFrame:
        ApplyProgramIcon(m_options.folders);
        m_window = std::make_unique<MainWindow>([this](int id) { RunCommand(id); });
        // PrepareCloseAll answers whether the window may close; it returns false when the user
        // cancels a save question.
        m_window->SetCloseHandler([this] { return PrepareCloseAll(); });
        // The filter sees the window's activation, which KeepActiveViewOnActivation needs.
        m_window->installEventFilter(this);
        CreateToolBarHost();
        // Made before m_readProgress, which keeps using it, and before CreateCommandRouter, which
        // hands it on to the router and the output windows.
        m_busy = std::make_unique<QtBusyDialogs>(m_window.get());
        m_readProgress = std::make_unique<BusyReadProgress>(
            *m_busy, [](int id) { return std::string(settings::ShellText(id)); });
        // A missing picture is no failure: startup goes on without the splash window.
        if (auto picture = platform::FindShareFile(m_options.folders, SplashPictureName)) {
            m_splash.ShowSplashWindow(*picture, m_window.get());
        }
        return true;
    case StartupStep::CreateScreenFonts:
        CreateScreenFonts();
        m_window->ToolBars()->StartToolBars();
        return true;
    case StartupStep::ResetDrawingState:
        // The state is cleared before its context and this object are hooked in, so the hooks
        // start out with an empty drawing state. ShutDown removes both hooks that point here.
        model::ResetDrawingState();
        model::InstallDrawingStateContext();
        model::InstallDrawingHost(this);
        model::InstallViewUpdateSink(this);
        return true;
    case StartupStep::LoadSaveOptions:
        settings::LoadSaveOptions(m_settings.saveOptions);
        return true;
    case StartupStep::InitPrinterSettings:
        print::InitPrinterSettings(print::GlobalPrinterSelection(), print::SystemPrinters());
        return true;
    case StartupStep::LoadConditionSettings:
        settings::LoadConditionSettings(m_settings.condition, nullptr);
        // The names are handed over to the commands module, which holds the current ones while the
        // program runs; the SaveConditionSettings shutdown step fetches them back.
        commands::SetBaseLayerNames(m_settings.condition.layerNames);
        // Nonzero when the coordinate window was open at the last exit, as
        // KeepCoordinateWindowPlace recorded it; the window then returns to its saved place.
        if (m_settings.condition.infomation != 0) {
            ShowCoordinateWindow(m_settings.condition.infomationLeft,
                                 m_settings.condition.infomationTop);
        }
        return true;
    case StartupStep::CreatePromptBar:
        m_window->PromptBar()->setVisible(m_settings.condition.messageBox != 0);
        return true;
    case StartupStep::DisableDocumentCommands:
        // No drawing is open yet. Adopt enables these commands with the first one and
        // CloseDocument disables them again after the last.
        m_window->EnableDocumentCommands(false);
        return true;
    case StartupStep::LoadColorSettings:
        commands::LoadStartupColorSettings();
        return true;
    case StartupStep::CreateDisplayPens:
        display::CreateDisplayPens();
        // Drawers that are already installed are left alone.
        if (!display::ViewElementDrawer()) {
            display::InstallViewElementDrawers(display::DrawElementRange,
                                               display::DrawElementRangeIncremental);
        }
        return true;
    case StartupStep::LoadAllSettings: {
        // The modules have to be registered before LoadAllSettings, which loads what the registry
        // holds; a module registered after it would keep its starting values.
        settings::RegisterShellSettings(m_registry, m_settings);
        commands::RegisterPresetSettings(m_registry);
        commands::RegisterAttributeSettings(m_registry);
        settings::RegisterDefaultFontSettings(m_registry);
        files::RegisterSymbolSettings(m_registry, m_symbolSettings,
                                      m_options.folders.userFolder.string());
        m_registry.Register(settings::SettingsModule::DialogPlacement,
                            input::LoadDialogPlacementSetting, {});
        // Comes before the load because the router registers settings of its own. It is therefore
        // built with input settings not loaded yet, and SetSettings below passes it the loaded
        // ones.
        CreateCommandRouter();
        settings::LoadAllSettings(m_settings, m_registry, m_options.folders);
        m_router->SetSettings(input::ViewInputSettingsOf(m_settings));
        // The numeric settings become plain switches here: any nonzero value counts as on. They
        // are copies, so a later change in m_settings does not reach the drawing state by itself.
        model::EditingOptions& editing = model::GlobalDrawingState().editingOptions;
        editing.multiLevelUndo = m_settings.condition.undoFlg != 0;
        editing.cleanRedraw = m_settings.condition.dispClean != 0;
        editing.importPensUpToSix = m_settings.saveOptions.dxfsave5 != 0;
        // The mask keeps the ruler mode within 0 to 3, so a stored 5 becomes 1.
        display::ProgramRulerMode() = static_cast<int16_t>(m_settings.condition.scale & 3);
        // Just the lowest bit counts: a stored 3 gives style 1, a stored 2 gives style 0.
        display::ProgramCursorStyle() = static_cast<int16_t>(m_settings.search.crossCursor & 1);
        display::ProgramCursorCommands().presetPosition = m_settings.condition.presetPos != 0;
        display::ApplySnapSettings(m_settings.search, m_settings.condition);
        // The switch itself and the look of its button are set from the same value; change one
        // without the other and the button shows the wrong state. The SaveAllSettings shutdown
        // step copies the switch back into the settings.
        m_router->Dispatcher().Routing().snapSwitch = m_settings.search.searchBtn != 0 ? 1 : 0;
        m_router->SetCommandButtonsPressed(
            input::SnapSwitchButton, input::SnapSwitchButton,
            m_settings.search.searchBtn != 0 ? input::SnapSwitchButton : 0);
        ApplyTextSettings();
        display::InstallRendererSelectionDisplay(m_settings.condition);
        return true;
    }
    case StartupStep::RecoverAutoSaves:
        RecoverAutoSaves();
        return true;
    case StartupStep::CheckMachineList:
        // Tests that the file can be opened and reads nothing from it. The path comes from the
        // settings, so they have to be loaded by then.
        return std::ifstream(m_settings.machineListFile).good();
    case StartupStep::LoadStrokeFont:
        // The callback ignores the text it is given and shows its own message. The step still
        // returns true, so startup goes on without the font.
        model::LoadStrokeFont(model::LocateStrokeFont(m_options.folders, m_settings.dataFolder),
                              [this](std::string_view) {
                                  ShowMessage("R_N_T.QFX: " + std::string(settings::ShellText(
                                                                  settings::ReinstallText)));
                              });
        m_fontEngine = std::make_unique<platform::FreeTypeFontEngine>();
        // The page text, the PDF fonts and the cut-order labels of printed pages take their
        // fonts from the installed engine.
        platform::InstallFontEngine(m_fontEngine.get());
        // OpenDocumentFile and RecoverAutoSaves dereference m_fonts without a check, so this step
        // must have run before a drawing is read.
        m_fonts = std::make_unique<model::SystemFontCatalog>(*m_fontEngine);
        // Takes the field font's specification as CreateScreenFonts left it, so that step has to
        // come first.
        m_cutOrderLabels = std::make_unique<FieldFontLabelText>(*m_fontEngine, m_fieldFontSpec);
        display::Layer().labelText = m_cutOrderLabels.get();
        return true;
    case StartupStep::AcceptDroppedFiles:
        m_window->setAcceptDrops(true);
        return true;
    case StartupStep::LoadRecentFilesForServer:
    case StartupStep::LoadRecentFiles:
        // Both startup paths share this code. The list is built anew from the profile, so running
        // it twice does not double the entries.
        m_recentFiles = RecentFileList(LoadRecentFileCount());
        m_recentFiles.Load();
        ShowRecentFiles();
        return true;
    case StartupStep::OpenCommandLineFile:
        return OpenDocumentFile(m_commandLine.fileToOpen) != nullptr;
    case StartupStep::ShowMainWindow: {
        // The normal size is restored first, so that a window shown maximised has it to return to.
        m_window->RestoreFrameSize();
        // Starts at 0, so the window opens at its normal size when the profile gives no other
        // answer.
        int16_t maximised = 0;
        platform::ProfileGetOnOff(maximised, "Condition", "InitFrameSizeMax");
        if (maximised != 0) {
            m_window->showMaximized();
        } else {
            m_window->show();
        }
        return true;
    }
    default:
        // Window classes and OLE have nothing to stand for here; printers, tool bars and the
        // background brush belong to their own modules.
        return true;
    }
}

// Builds the router and then the window groups that bind their commands to it. They keep
// references to the router, the main window and m_busy, so those exist first. Most callbacks
// capture this object and read its members when called, so they follow later changes of settings
// and views.
void CorvexApplication::CreateCommandRouter() {
    ApplicationActions actions;
    actions.openHelp = [this] {
        if (const char* failure = OpenHelpFile(m_options.folders)) {
            ShowMessage(failure);
        }
    };
    // Both help commands open the same help, including the message when that fails.
    actions.showHelpTopics = actions.openHelp;
    actions.showAbout = [this] { ShowAboutBox(); };
    actions.openHomePage = [this] {
        if (const QString failure = OpenHomePage(); !failure.isEmpty()) {
            ShowMessage(failure.toStdString());
        }
    };
    actions.openUtilityProgram = [this] { StartUtilityProgram(); };
    actions.autoSave = [this] { AutoSaveBeforeOutput(); };
    // An id the router sends to the main window starts over in RunCommand, so it goes through
    // Dispatch before the cases there.
    actions.mainWindowCommand = [this](int commandId) { RunCommand(commandId); };
    actions.showMessage = [this](const std::string& text) { ShowMessage(text); };
    actions.busy = m_busy.get();
    actions.dataFolder = [this] { return m_settings.dataFolder; };
    // The router keeps a reference to this object, so it must stay alive as long as the router
    // does.
    m_routedViews = std::make_unique<Views>(*this);
    m_router = std::make_unique<CommandRouter>(
        *m_routedViews, m_window.get(), input::ViewInputSettingsOf(m_settings), std::move(actions));
    m_router->RegisterSettings(m_registry);
    // The launcher is passed as a function, not as an object, so that it is made at first use and
    // tidies up its ended programs at each request.
    m_camOutput = std::make_unique<CamOutputWindows>(
        CamOutputParts{*m_router, m_window.get(), *m_busy, *this, m_settings,
                       [this]() -> platform::ProgramLauncher& { return Launcher(); },
                       [this] { AutoSaveBeforeOutput(); },
                       [this](const std::string& text) { ShowMessage(text); }});
    m_router->Dispatcher().BindImmediate(input::PenColorsCommand, [this] {
        commands::ColorSchemeWindowActions colorActions;
        colorActions.apply = [this](const commands::DisplayColors& colors) {
            // The screen object is needed just while ApplyColorScheme runs. Its callback marks the
            // views of all drawings for repainting, not those of the active one alone.
            RepaintingScreen screen([this] {
                for (display::DrawingViewWidget* view : m_views) {
                    view->Invalidate();
                }
            });
            commands::ApplyColorScheme(colors, screen);
        };
        colorActions.help = [this] {
            if (const char* failure = OpenHelpFile(m_options.folders)) {
                ShowMessage(failure);
            }
        };
        commands::ColorSchemeWindow::Run(commands::MainProgramSchemes(), std::move(colorActions),
                                         m_window.get());
        return 0;
    });
    m_dataPreview = std::make_unique<DataPreviewWindows>(DataPreviewParts{
        *m_router, m_window.get(), [this](const std::string& text, const std::string& caption) {
            // The preview's messages tell how it went, none of them an error.
            ShowInformation(text, caption);
        }});
    m_camSettings = std::make_unique<CamSettingsWindows>(CamSettingsParts{
        *m_router, m_window.get(), m_settings,
        m_options.folders.shareFolder / platform::AdministratorProgramsFile, [this] {
            for (display::DrawingViewWidget* view : m_views) {
                view->Invalidate();
            }
        }});
    m_print = std::make_unique<PrintWindows>(
        PrintParts{*m_router, m_window.get(), *m_busy, m_settings,
                   [this](const std::string& text, const std::string& caption) {
                       ShowMessage(text, caption);
                   }});
    BindLayerNameCommands(*m_router, m_window.get());
    // InstalledPrograms is evaluated once here, so the import windows work with the programs as
    // they were at startup, while OpenDocumentFile looks them up anew for each file.
    m_import = std::make_unique<ImportWindows>(
        ImportParts{*m_router, m_window.get(), *m_busy, m_settings,
                    [this](const std::string& text) { ShowMessage(text); }, InstalledPrograms()});
    m_window->SetCommandAvailability(
        [this](int commandId) { return m_router->IsWithoutRoutine(commandId); });
}

void CorvexApplication::ShowAboutBox() {
    ShowMessage(std::string(settings::ShellText(settings::ProgramTitleText)));
}

void CorvexApplication::ShowStartupMessage(int textId) {
    if (m_handedOver) {
        return; // the running program opens the file; this start has nothing to say
    }
    ShowMessage(std::string(settings::ShellText(textId)));
}

// Carries out one shutdown step and records it. The drawings are closed by now, and the profile is
// still attached, so settings can be written.
void CorvexApplication::RunStep(ShutdownStep step) {
    m_shutdownSteps.push_back(step);
    switch (step) {
    case ShutdownStep::SaveFrameMaximised:
        if (m_window) {
            // Stored apart from the frame size, and read again under the same key by the
            // ShowMainWindow step.
            platform::ProfilePutOnOff(m_window->isMaximized() ? 1 : 0, "Condition",
                                      "InitFrameSizeMax");
            m_window->SaveFrameSize();
        }
        return;
    case ShutdownStep::SavePrinterSettings:
        print::SavePrinterSettings(print::GlobalPrinterSelection());
        return;
    case ShutdownStep::SaveConditionSettings:
        // Has to run before the settings are saved and before the DestroyCoordinateWindow step, as
        // it reads the place from the open window.
        KeepCoordinateWindowPlace();
        m_settings.condition.layerNames = commands::BaseLayerNames();
        settings::SaveConditionSettings(m_settings.condition);
        return;
    case ShutdownStep::SaveAllSettings:
        // The cursor style and the snap switch change in the display module and the router while
        // the program runs. They are copied back before the save, which would otherwise write the
        // values loaded at startup.
        m_settings.search.crossCursor = display::ProgramCursorStyle();
        if (m_router) {
            m_settings.search.searchBtn = m_router->Dispatcher().Routing().snapSwitch;
        }
        settings::SaveAllSettings(m_registry);
        return;
    case ShutdownStep::FreeStrokeFont:
        model::FreeStrokeFont();
        return;
    case ShutdownStep::DeleteDisplayPens:
        display::DeleteDisplayPens();
        return;
    case ShutdownStep::DestroyCoordinateWindow:
        // Needs no check for a closed window, because deleting a null pointer does nothing.
        delete display::CoordinateReadoutWindow::Instance();
        return;
    case ShutdownStep::DeleteTemporaryFiles:
        // The folder is empty when startup ended before the settings were loaded; there is then
        // nothing to look through.
        if (!m_settings.dataFolder.empty()) {
            DeleteTemporaryFiles(m_settings.dataFolder);
        }
        return;
    case ShutdownStep::ReleaseInstanceLock:
        // The server goes before the lock, so that an instance able to take the lock does not meet
        // this one still listening on the socket.
        m_handOver.reset();
        m_lock.Release();
        return;
    default:
        return;
    }
}

// A caption marks an error, shown as critical under that caption; without one the text is
// information under the program title. With message boxes switched off nothing blocks: the text is
// collected in m_messages and the caption is dropped.
void CorvexApplication::ShowMessage(const std::string& text, const std::string& caption) {
    if (!m_options.showMessageBoxes) {
        m_messages.push_back(text);
        return;
    }
    if (!caption.empty()) {
        QMessageBox::critical(m_window.get(), QString::fromStdString(caption),
                              QString::fromStdString(text));
        return;
    }
    ShowInformation(text, std::string(settings::ProgramTitle));
}

// The way to show a caption of one's own without the look of an error, which ShowMessage would
// give it.
void CorvexApplication::ShowInformation(const std::string& text, const std::string& caption) {
    if (!m_options.showMessageBoxes) {
        m_messages.push_back(text);
        return;
    }
    QMessageBox::information(m_window.get(), QString::fromStdString(caption),
                             QString::fromStdString(text));
}

// Runs in the CreateMainFrame step, before the router and the loaded settings exist. The links are
// therefore functions that look things up when called, and the dispatcher link answers null until
// the router is made.
void CorvexApplication::CreateToolBarHost() {
    ToolBarHostLinks links;
    links.activeView = [this] { return ActiveView(); };
    links.dispatcher = [this] { return m_router ? &m_router->Dispatcher() : nullptr; };
    links.autoSave = [this] { AutoSaveAll(); };
    links.toolTipsOn = [this] { return m_settings.condition.itemHelp != 0; };
    links.restorePrompt = [this] { m_window->PromptBar()->SendMessage(input::RestorePromptState); };
    links.parent = m_window.get();
    m_toolBarHost = std::make_unique<ApplicationToolBarHost>(std::move(links));
    m_window->ToolBars()->SetHost(m_toolBarHost.get());
    // Without the file the host still works; the button faces are just not loaded.
    if (auto faces = platform::FindShareFile(m_options.folders, ButtonFacesFile)) {
        m_window->ToolBars()->LoadButtonFaces(*faces);
    }
}

// Reads the mode mask from the global drawing state, so the active view's context has to be loaded
// before this is called. Does nothing until both the window and the router exist.
void CorvexApplication::RefreshSelectionModeButtons() {
    if (m_window && m_router) {
        m_window->ToolBars()->Buttons().RefreshSelectionModeButtons(
            m_activeView != nullptr, model::GlobalDrawingState().selectionModeMask,
            m_router->Dispatcher().Routing().selectionMode);
    }
}

model::ModifiableDocument* CorvexApplication::ActiveDocument() {
    return m_currentDocument;
}

void CorvexApplication::SetCommandButtonsEnabled(int first, int last, bool enable) {
    if (m_window) {
        // The menus stay enabled while a drawing is open, whatever is asked: with one drawing open
        // and enable false, the buttons from first to last go off but the menus remain.
        m_window->EnableDocumentMenus(enable || !m_documents.empty());
        m_window->ToolBars()->Buttons().SetCommandButtonsEnabled(first, last, enable);
    }
}

void CorvexApplication::SendPromptMessage(int message) {
    if (m_window) {
        m_window->PromptBar()->SendMessage(message, 0, 0);
    }
}

void CorvexApplication::ShowErrorCode(int code) {
    ShowMessage(ErrorCodeText(code));
}

void CorvexApplication::ShowInfoMessage(int stringId) {
    ShowMessage(std::string(settings::ShellText(stringId)));
}

// Writes the global drawing state back into the active view. Call it before anything puts another
// drawing into that state, and pair it with LoadActiveContext; saving while another drawing is
// loaded would store that drawing in the active view.
void CorvexApplication::SaveActiveContext() {
    if (m_activeView != nullptr) {
        model::SaveDocumentContext(m_activeView);
    }
}

// The other half of the pair: brings the active view's drawing back into the global state. With no
// active view the state stays as it is.
void CorvexApplication::LoadActiveContext() {
    if (m_activeView != nullptr) {
        model::LoadDocumentContext(m_activeView);
    }
}

// Passes an update hint to the views of the active drawing. The range must be null or point to a
// DrawRangeHint, since the cast is unchecked. The context is saved before and loaded after,
// because other views work on the global state while they handle the hint.
void CorvexApplication::SendHint(int hint, void* range) {
    if (m_activeView == nullptr) {
        return;
    }
    auto* drawRange = static_cast<display::DrawRangeHint*>(range);
    SaveActiveContext();
    for (display::DrawingViewWidget* view : ViewsOf(DocumentOfView(*m_activeView))) {
        // The active view, which is the sender, is skipped unless the hint is of a kind that
        // reaches the sender too; in DrawAndUpdateViews it has drawn the range itself already.
        if (view != m_activeView || display::HintReachesSender(hint)) {
            view->HandleUpdateHint(hint, drawRange);
        }
    }
    LoadActiveContext();
}

// Draws the records first to last, both included, in the active view and then lets the other views
// of the drawing follow through the hint. The range is a local that the hint points to, so a view
// must not keep the pointer after handling it.
void CorvexApplication::DrawAndUpdateViews(model::ElementList& list, int32_t first, int32_t last,
                                           const model::DrawRequest& request) {
    if (m_activeView == nullptr) {
        return;
    }
    display::DrawRangeHint range{&list, first, last, request};
    // Brings the view up to date with the current line width setting before it draws.
    m_activeView->SetLineWidthDisplay(m_settings.condition.dispMode != 0);
    m_activeView->DrawRange(range, false);
    SendHint(display::DrawRangeHintId, &range);
}

// Takes the same way as DrawAndUpdateViews, but with the incremental flag for the active view and
// the incremental hint for the others; the two have to match.
void CorvexApplication::DrawAndUpdateViewsIncremental(model::ElementList& list, int32_t first,
                                                      int32_t last,
                                                      const model::DrawRequest& request) {
    if (m_activeView == nullptr) {
        return;
    }
    display::DrawRangeHint range{&list, first, last, request};
    m_activeView->DrawRange(range, true);
    SendHint(display::DrawRangeIncrementalHint, &range);
}

void CorvexApplication::RepaintActiveView() {
    if (m_activeView != nullptr) {
        m_activeView->Invalidate();
    }
}

// Qt stacks override cursors, so every call needs its own RestoreCursor. After two calls and one
// restore the wait cursor is still shown.
void CorvexApplication::ShowWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CorvexApplication::RestoreCursor() {
    QApplication::restoreOverrideCursor();
}

// Returns a new list, so callers such as CloseDocument may remove views from m_views while they
// walk it. A document without views gives an empty list.
std::vector<display::DrawingViewWidget*>
CorvexApplication::ViewsOf(const Document* document) const {
    std::vector<display::DrawingViewWidget*> views;
    for (display::DrawingViewWidget* view : m_views) {
        if (DocumentOfView(*view) == document) {
            views.push_back(view);
        }
    }
    return views;
}

// Records whose context rests in the global drawing state, here and in the context guard. It
// neither saves nor loads one; the caller does that around it. Null means that no view's context
// is at rest.
void CorvexApplication::SetRestingView(display::DrawingViewWidget* view) {
    m_activeView = view;
    model::ContextGuard::Rest(view);
}

// Switches to another view, which must not be null. The order matters: the old view takes its
// drawing out of the global state first, and then the new one's is loaded over it; loading first
// would lose the old view's state.
void CorvexApplication::Activate(display::DrawingViewWidget* view) {
    // Also makes the activation during AddView harmless, since AddView names its view active
    // before showing it.
    if (view == m_activeView) {
        return;
    }
    SaveActiveContext();
    SetRestingView(view);
    m_currentDocument = DocumentOfView(*view);
    model::LoadDocumentContext(view);
    ShowActiveViewState();
    display::CoordinateReadoutWindow::Refresh();
}

// Needs an active view and a current document, as both are dereferenced, and a loaded context, as
// the selection buttons are drawn from the global state.
void CorvexApplication::ShowActiveViewState() {
    RefreshSelectionModeButtons();
    SetCommandButtonsEnabled(SaveCommand, SaveCommand, m_currentDocument->IsModified());
    if (m_router) {
        m_router->Dispatcher().ShowActivatedView(*m_activeView);
    }
}

// Makes a window for the document and makes it the active one. The sub-window owns the view, so
// m_views holds borrowed pointers that ViewClosed and CloseDocument have to remove.
display::DrawingViewWidget* CorvexApplication::AddView(Document* document) {
    auto* view = new display::DrawingViewWidget(document);
    view->SetLineWidthDisplay(m_settings.condition.dispMode != 0);
    QMdiSubWindow* frame = m_window->MdiArea()->addSubWindow(view);
    // Closing the frame destroys it together with its view, and the destroyed signal below then
    // leads to ViewClosed.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // The filter catches the frame's close in time to ask about unsaved changes.
    frame->installEventFilter(this);
    frame->setWindowTitle(QString::fromStdString(document->Title()));
    frame->resize(640, 480);
    connect(view, &display::DrawingViewWidget::Activated, this,
            [this](display::DrawingViewWidget* activated) { Activate(activated); });
    // When this fires the view is partly destroyed, so the captured pointer serves for comparison
    // only. CloseDocument cuts this connection before it frees the document, which would otherwise
    // be used here after its end.
    connect(view, &QObject::destroyed, this,
            [this, view, document] { ViewClosed(view, document); });
    m_views.push_back(view);
    if (m_router) {
        m_router->AttachView(view);
    }
    // The new drawing is in the global state already: the window is active before it shows, so
    // that the activation of the show saves nothing of it into the window it leaves.
    SetRestingView(view);
    m_currentDocument = document;
    frame->show();
    model::LoadDocumentContext(view);
    ShowActiveViewState();
    display::CoordinateReadoutWindow::Refresh();
    return view;
}

// Runs when the user closes a window. The view leaves the list first, because ViewsOf looks into
// the views still listed and this one is no longer whole.
void CorvexApplication::ViewClosed(display::DrawingViewWidget* view, Document* document) {
    std::erase(m_views, view);
    if (m_activeView == view) {
        // Keeps later context saves from writing into the view that is going away.
        SetRestingView(nullptr);
    }
    // The drawing goes with its last window; while another view shows it, it stays open.
    if (ViewsOf(document).empty()) {
        CloseDocument(document);
    }
}

// Takes ownership of a new or opened drawing, gives it a window and returns a borrowed pointer,
// good until CloseDocument.
Document* CorvexApplication::Adopt(std::unique_ptr<Document> document) {
    Document* adopted = document.get();
    // Read before the document joins the list, where it would count itself.
    const bool first = m_documents.empty();
    m_documents.push_back(std::move(document));
    // Untitled drawings are told apart by a number that runs on through the session: after two
    // that were closed again, the next one still ends in 3.
    if (adopted->Title() == settings::ShellText(settings::UntitledText)) {
        adopted->SetTitle(adopted->Title() + std::to_string(++m_untitledCount));
    }
    if (first) {
        m_window->EnableDocumentCommands(true);
        if (m_settings.saveOptions.timer != 0) {
            // The countdown starts in full with the first drawing. Further drawings join the
            // running one, and CloseDocument stops the timer after the last.
            m_autoSaveCountdown.Reset(m_settings.saveOptions.timeOut);
            m_autoSaveTimer.start();
        }
    }
    AddView(adopted);
    return adopted;
}

// Making a drawing fills the global state, so the active view's context is saved first. On failure
// it is loaded back and null returned; on success AddView loads the new view's context instead.
Document* CorvexApplication::NewDocument(bool symbol) {
    SaveActiveContext();
    std::unique_ptr<Document> document = symbol ? NewSymbolDocument() : NewDrawingDocument();
    if (!document) {
        LoadActiveContext();
        return nullptr;
    }
    document->Cam() = LoadCamOutputParams();
    return Adopt(std::move(document));
}

// Reads a file of a supported kind into a new drawing and returns it, or null when nothing was
// opened. It needs m_fonts, m_busy and m_readProgress from earlier startup steps.
Document* CorvexApplication::OpenDocumentFile(const fs::path& path) {
    OpenOptions options;
    options.fullPathTitle = m_settings.condition.fullPathTitle != 0;
    options.fullScale = m_fullScale;
    options.dxf = LoadDxfReadOptions(m_settings.saveOptions);
    options.exchange = LoadExchangeOptions(m_settings.saveOptions);
    options.choosePdfPage = [this](int count) {
        return RunPdfPageDialog(m_window.get(), count, m_activeView);
    };
    // Handed to the options by address, so it has to live until the read is over.
    ReadBusyDialog reading{*m_busy, *m_readProgress};
    options.reading = &reading;
    // The file-read busy dialog stands while the drawing is read, and one busy dialog is shown
    // at a time: the converter is waited for (within its time limit) without one of its own.
    files::ImageConverterSetup images;
    images.programs = InstalledPrograms();
    images.dataFolder = m_settings.dataFolder;
    options.imageConverter = &images;
    // Declared outside the block so that it survives it: the active view's context has to be back
    // before messages are shown or the new drawing is adopted.
    OpenResult result;
    {
        // The read fills the global state with the new drawing; the active one is put back
        // however the read ends, and the new window loads its own drawing when it is made.
        model::KeptViewContext kept(m_activeView);
        result = OpenDocument(path, *m_fonts, options);
    }
    if (!result.document) {
        // A message id of 0 means that the read ended without something to report, so null is
        // returned silently.
        if (result.messageId != 0) {
            ShowMessage(OpenResultMessage(result));
        }
        return nullptr;
    }
    Document* document = Adopt(std::move(result.document));
    AddRecentFile(document->Path());
    if (m_window && !result.promptNote.empty()) {
        m_window->PromptBar()->ShowNote(result.promptNote);
    }
    if (!result.openedMessage.empty()) {
        ShowMessage(result.openedMessage);
    }
    // A negative value carries the number of a text: -120 shows text 120. It is then set to 0 so
    // that the message does not come again.
    const int32_t pending = document->PendingOpenError();
    if (pending < 0) {
        ShowInfoMessage(-pending);
        document->SetPendingOpenError(0);
    }
    return document;
}

// Closes the drawing's windows, unlocks its file and frees it. It asks nothing about unsaved
// changes; CloseDocumentAsking, PrepareCloseAll and eventFilter do that beforehand. The pointer is
// invalid afterwards.
void CorvexApplication::CloseDocument(Document* document) {
    auto found = std::find_if(m_documents.begin(), m_documents.end(),
                              [document](const auto& owned) { return owned.get() == document; });
    // A document no longer in the list is ignored, so a second call for the same one does nothing.
    if (found == m_documents.end()) {
        return;
    }
    for (display::DrawingViewWidget* view : ViewsOf(document)) {
        std::erase(m_views, view);
        if (m_activeView == view) {
            SetRestingView(nullptr);
        }
        // Without this, the later destruction of the view would call ViewClosed with the freed
        // document.
        disconnect(view, nullptr, this, nullptr);
        if (QWidget* frame = view->parentWidget()) {
            // The window outlives its document until the event loop deletes it; hidden, no
            // repaint in between draws the freed drawing.
            frame->hide();
            frame->deleteLater();
        }
    }
    // Saves the remaining active view, if another drawing is active. When the closed drawing was
    // the active one, the active view is null by now and nothing is stored.
    SaveActiveContext();
    if (m_router) {
        // The router's cut order state refers to the document, so it has to forget it while the
        // document still exists.
        cam::ForgetTemporaryNumbering(m_router->CutOrder(), *document);
    }
    {
        // The unlock works on the document record in the global state, so the closing drawing's
        // state is put there for this block.
        model::DocumentStateScope scope(document);
        files::UnlockDocumentFile(model::GlobalDrawingState().document);
    }
    // Taken out of the list before it is destroyed, so that nothing reached from its destructor
    // finds it among the open drawings or as the current one.
    std::unique_ptr<Document> owned = std::move(*found);
    m_documents.erase(found);
    if (m_currentDocument == document) {
        m_currentDocument = nullptr;
    }
    owned.reset();
    if (m_documents.empty()) {
        SetRestingView(nullptr);
        m_autoSaveTimer.stop();
        m_window->EnableDocumentCommands(false);
        // The prompt bar is emptied, as no command has a drawing to work on any more.
        for (int message : {input::SetPromptMode, input::SetPromptCommand, input::SetPromptText}) {
            m_window->PromptBar()->SendMessage(message, 0, 0);
        }
    } else if (m_activeView == nullptr && !m_views.empty()) {
        // When the active drawing has closed, the view opened last among the remaining ones takes
        // over.
        Activate(m_views.back());
    }
    LoadActiveContext();
}

// Asks about every open drawing before closing a single one: a Cancel at the third leaves all of
// them open. Once the last answer allows it, the whole program is shut down and the event loop
// told to quit.
bool CorvexApplication::PrepareCloseAll() {
    SaveActiveContext();
    for (const std::unique_ptr<Document>& document : m_documents) {
        if (!ConfirmCloseDocument(*document, Questions(), CurrentSaveSettings())) {
            // A save made during the question may have changed the title, even when the close was
            // then cancelled.
            RefreshTitles(document.get());
            LoadActiveContext();
            return false;
        }
    }
    LoadActiveContext();
    ShutDown();
    QApplication::quit();
    return true;
}

void CorvexApplication::OpenFilesCommand(int commandId) {
    if (commandId == OpenExcelCommand) {
        ShowMessage(std::string(settings::ShellText(settings::SpreadsheetNotSupportedText)));
        return;
    }
    const bool drawing = commandId == OpenDrawingCommand;
    const bool pdf = commandId == OpenPdfCommand;
    // A reference to the folder setting for this kind of file, so what the dialog stores in it
    // stays in the settings. Both DWG/DXF commands share one folder.
    std::string& folder = drawing ? m_settings.directories.dataLoad
                          : pdf   ? m_settings.directories.pdfLoad
                                  : m_settings.directories.dxf;
    const QStringList paths = RunOpenCommandDialog(m_window.get(), commandId, folder, m_activeView);
    if (paths.isEmpty()) {
        return;
    }
    if (pdf) {
        AutoSaveBeforeOutput();
    }
    // OpenDocumentFile reads this flag for its options. It holds for the files of this one command
    // and is cleared afterwards, so that a recent or handed-over file is not opened at full scale.
    m_fullScale = commandId == OpenDwgDxfFullScaleCommand;
    // The result is not looked at: a file that fails shows its own message and the remaining ones
    // are still opened.
    for (const QString& path : paths) {
        OpenDocumentFile(path.toStdString());
    }
    m_fullScale = false;
}

// The chosen drawing and its memo go after a question; a drawing a document holds stays.
int CorvexApplication::DeleteDrawing() {
    WindowDeleteHost host(
        m_window.get(), m_activeView,
        [this](int message, long argument) {
            if (m_window) {
                m_window->PromptBar()->SendMessage(message, argument, 0);
            }
        },
        [this](int code) { ShowErrorCode(code); });
    return files::DeleteDrawingCommand(host, m_settings.directories.dataLoad);
}

void CorvexApplication::OpenHandedOverFile(const fs::path& file) {
    // A retry may still be waiting when the program ends.
    if (m_shutDown) {
        return;
    }
    // A read, a dialog or a command step waits on the screen: the file opens once it is done.
    if (!m_window || (m_busy && m_busy->Window() != nullptr) ||
        QApplication::activeModalWidget() != nullptr) {
        // The path is captured by value, so it outlives this call. The retries go on until the
        // screen is free: a dialog left open for one second costs about five of them. The timer is
        // tied to this object and dies with it.
        QTimer::singleShot(HandOverRetryMilliseconds, this,
                           [this, file] { OpenHandedOverFile(file); });
        return;
    }
    OpenDocumentFile(file);
    m_window->raise();
    m_window->activateWindow();
}

platform::OutsidePrograms CorvexApplication::InstalledPrograms() const {
    return platform::LoadOutsidePrograms(m_options.installFolder,
                                         m_options.folders.shareFolder /
                                             platform::AdministratorProgramsFile);
}

// Made at first use with the programs found then, and kept from there on. Each call first collects
// the programs that have ended, so ask here each time and don't keep the reference.
platform::ProgramLauncher& CorvexApplication::Launcher() {
    if (!m_launcher) {
        m_launcher = std::make_unique<platform::ProgramLauncher>(InstalledPrograms());
    }
    m_launcher->CollectEnded();
    return *m_launcher;
}

void CorvexApplication::StartUtilityProgram() {
    // A failed start is reported with the path where the program was expected, so the user can see
    // what is missing.
    if (!Launcher().Start(platform::OutsideProgram::UtilityProgram, {})) {
        ShowMessage(settings::FormatShellText(
            settings::ProgramMissingText,
            Launcher().ExpectedPath(platform::OutsideProgram::UtilityProgram).string()));
    }
}

// The single entry for command ids from the window. An id that neither the router nor a case here
// knows is dropped without a message.
void CorvexApplication::RunCommand(int commandId) {
    // Menus, accelerators and tool bars offer every id to the routing first; what it declines
    // is the application's own.
    if (m_router && m_router->Dispatch(commandId) == 0) {
        return;
    }
    switch (commandId) {
    case NewDrawingCommand:
        RunNewDrawingCommand(m_window.get(), *m_router, m_settings.machineListFile,
                             [this] { return NewDocument(); });
        return;
    case OpenDrawingCommand:
    case OpenDwgDxfCommand:
    case OpenDwgDxfFullScaleCommand:
    case OpenExcelCommand:
    case OpenPdfCommand:
        OpenFilesCommand(commandId);
        return;
    case DeleteDrawingFileCommand:
        DeleteDrawing();
        return;
    case NewSymbolCommand:
        RunNewDrawingCommand(
            m_window.get(), *m_router, m_settings.machineListFile,
            [this] { return NewDocument(true); }, settings::NewSymbolCommandText);
        return;
    case OpenSymbolCommand:
        OpenSymbolDocument();
        return;
    case CloseCommand:
        // Goes through the frame's close so that eventFilter can ask about unsaved changes;
        // closing the document directly would skip the question.
        if (QMdiSubWindow* frame = m_window->MdiArea()->activeSubWindow()) {
            frame->close();
        }
        return;
    case ExitCommand:
        // Leads through the window's close handler to PrepareCloseAll, with its questions for all
        // drawings.
        m_window->close();
        return;
    case CascadeCommand:
        m_window->CascadeDrawingWindows();
        return;
    case TileCommand:
        m_window->MdiArea()->tileSubWindows();
        return;
    case CoordinateInformationCommand:
        ToggleCoordinateWindow();
        return;
    case VectorizingToolCommand:
        if (!cam::StartVectorizingTool(Launcher())) {
            ShowMessage(std::string(settings::ShellText(settings::VectorizingToolMissingText)));
        }
        return;
    case CopyDrawingCommand:
        CopyDrawing();
        return;
    case PasteDrawingCommand:
        PasteDrawing();
        return;
    case SaveCommand:
    case SaveAsCommand:
    case SaveCopyAsCommand:
    case ExportCommand:
        if (m_currentDocument != nullptr) {
            // Save As and Save Copy As both arrive here as the same kind, SaveAs.
            SaveDocumentAs(m_currentDocument, commandId == SaveCommand     ? SaveKind::Save
                                              : commandId == ExportCommand ? SaveKind::Export
                                                                           : SaveKind::SaveAs);
        }
        return;
    default:
        // The recent files have consecutive ids: the first id plus 2 opens entry 2, counted from
        // 0. An id in the range but past the end of the list is refused by OpenRecentFile.
        if (commandId >= FirstRecentFileCommand &&
            commandId < FirstRecentFileCommand + MostRecentFiles) {
            OpenRecentFile(static_cast<size_t>(commandId - FirstRecentFileCommand));
        }
        return;
    }
}

// The active drawing, whose context is at rest in the drawing state, as one memory image.
void CorvexApplication::CopyDrawing() {
    if (m_currentDocument == nullptr) {
        return;
    }
    // The capture takes no document argument: it reads the global state, where the active drawing
    // rests between commands.
    COLEArea area;
    area.CaptureDrawing();
    const std::optional<BuiltImage> image = BuildMemoryImage(area);
    if (!image || !PutMemoryImage(*QApplication::clipboard(), image->bytes)) {
        ShowErrorCode(-11);
    }
}

// The clipboard's image into the active drawing at its own coordinates, as one editing step.
void CorvexApplication::PasteDrawing() {
    if (m_currentDocument == nullptr) {
        return;
    }
    const std::optional<std::vector<uint8_t>> image = TakeMemoryImage(*QApplication::clipboard());
    // A clipboard without a drawing image is a normal case and passes silently.
    if (!image) {
        return;
    }
    model::ElementList& list = *model::GlobalDrawingState().currentElementList;
    // Closes the step before the paste, so that the pasted records form a step of their own.
    model::CommitStep(list);
    // The count before the read is the index of the first new record: with 100 records before and
    // 5 pasted, records 100 to 104 are drawn.
    const int32_t first = list.recordCount;
    const ImageReadResult result = ReadMemoryImage(*image, {});
    // Damaged or oversized data ends here, before the drawing is marked as modified.
    if (result == ImageReadResult::Malformed || result == ImageReadResult::TooLarge) {
        ShowMessage("クリップボードのデータが壊れています。");
        return;
    }
    // Also reached when appending failed partway: the records that did arrive are kept, marked as
    // a change and drawn, and the error follows below.
    if (list.recordCount > first) {
        m_currentDocument->SetModified();
        DrawAndUpdateViews(list, first, list.recordCount - 1,
                           model::GlobalDrawingState().defaultDrawRequest);
    }
    if (result == ImageReadResult::AppendFailed) {
        ShowErrorCode(-11);
    }
}

// Questions supplied in the options replace the windows' own and stay owned by the caller.
// Otherwise the window version is made at first use and kept, together with the last choices of
// its save dialog.
DocumentQuestions& CorvexApplication::Questions() {
    if (m_options.questions != nullptr) {
        return *m_options.questions;
    }
    if (!m_windowQuestions) {
        m_windowQuestions = std::make_unique<WindowQuestions>(
            m_window.get(),
            [this](const std::string& text, const std::string& caption) {
                ShowMessage(text, caption);
            },
            [this](SaveKind kind, const std::string& folder) {
                (kind == SaveKind::Export ? m_settings.directories.dxfSave
                                          : m_settings.directories.dataSave) = folder;
            },
            [this](int message, long argument) {
                m_window->PromptBar()->SendMessage(message, argument);
            });
    }
    return *m_windowQuestions;
}

// Gathered afresh for each save from the settings and the profile, so a change of options counts
// from the next save on.
SaveSettings CorvexApplication::CurrentSaveSettings() {
    SaveSettings settings;
    int16_t displayedDataOnly = 0;
    platform::ProfileGetOnOff(displayedDataOnly, "Condition", "DataSaveLeya");
    settings.displayedDataOnly = displayedDataOnly != 0;
    settings.fullPathTitle = m_settings.condition.fullPathTitle != 0;
    settings.strokeTextLayout = m_settings.condition.stFont;
    settings.dxf = exchange::DxfWriteSettingsFrom(m_settings.saveOptions, {});
    settings.dxf.condition = LoadDxfR12Condition();
    settings.dxfText =
        DxfTextOptionOf(platform::ProfileGetInt("Condition", "DataSaveAutocadOP", 0));
    const settings::SaveOptions& options = m_settings.saveOptions;
    settings.backup = options.backup != 0;
    settings.confirmOverwrite = options.upsavecm != 0;
    settings.dialogInOwnFolder = options.resaveho != 0;
    settings.timer = options.timer != 0;
    // Lets a save start the automatic save in its midst, which is why AutoSaveAll keeps the view
    // context itself.
    settings.autoSave = [this] { AutoSaveAll(); };
    settings.dataSaveFolder = m_settings.directories.dataSave;
    settings.dxfSaveFolder = m_settings.directories.dxfSave;
    // SaveSymbolDocument returns 1 when the symbol was saved; other results count as not saved.
    settings.symbolSave = [this](Document& document, SaveKind kind) {
        return SaveSymbolDocument(document, kind) == 1;
    };
    return settings;
}

// Lets the user pick a symbol from a library and opens it as a drawing of its own. The empty
// callback leaves the Save command's state alone, unlike the one in SaveSymbolDocument.
void CorvexApplication::OpenSymbolDocument() {
    QtSymbolCommandHost host(DialogEnvironment{m_window.get(), m_activeView, nullptr},
                             m_window->PromptBar(), m_router.get(), [](bool) {});
    // Shows the command's button pressed while its dialog is open. The call with 0 after the
    // dialog releases it, before the early return for a cancelled choice.
    m_router->SetCommandButtonsPressed(999, 11000, OpenSymbolCommand);
    std::string library;
    int16_t slot = 0;
    const int16_t chosen = files::RunOpenSymbolDialog(m_symbolSettings, host, library, slot);
    m_router->SetCommandButtonsPressed(999, 11000, 0);
    if (chosen == 0) {
        return;
    }
    std::unique_ptr<Document> document;
    {
        // Loading fills the global state with the symbol, so the active view's context is kept and
        // put back at the end of this block.
        model::KeptViewContext kept(m_activeView);
        document = LoadSymbolDocument(library, slot, m_settings.condition.fullPathTitle != 0);
    }
    if (!document) {
        return;
    }
    Document* opened = Adopt(std::move(document));
    std::string name;
    if (files::ReadSymbolName(library, slot, name) != 0) {
        // The name comes from the library in code page 932 while titles are UTF-8. Characters
        // without a counterpart are replaced instead of failing the opening.
        opened->SetTitleSuffix(platform::Cp932ToUtf8Lossy(name));
        // Follows the title change so that a symbol just opened does not ask to be saved.
        opened->ClearModified();
    }
    // AddView set the window title before the suffix was known, so it has to be set again.
    RefreshTitles(opened);
}

// The host's callback switches the Save command on or off as the symbol save asks. Returns the
// save command's result, 1 standing for saved.
int CorvexApplication::SaveSymbolDocument(Document& document, SaveKind kind) {
    QtSymbolCommandHost host(DialogEnvironment{m_window.get(), m_activeView, nullptr},
                             m_window->PromptBar(), m_router.get(), [this](bool enable) {
                                 SetCommandButtonsEnabled(SaveCommand, SaveCommand, enable);
                             });
    SymbolSaveOptions options;
    options.askBeforeOverwrite = m_settings.saveOptions.upsavecm != 0;
    options.fullPathTitle = m_settings.condition.fullPathTitle != 0;
    return SaveSymbolCommand(document, kind, m_symbolSettings, host, options);
}

void CorvexApplication::RefreshTitles(const Document* document) {
    for (display::DrawingViewWidget* view : ViewsOf(document)) {
        if (QWidget* frame = view->parentWidget()) {
            frame->setWindowTitle(QString::fromStdString(document->Title()));
        }
    }
}

// Saves any open drawing, active or not, and returns whether it was saved. The titles are
// refreshed even after a failure or a cancel.
bool CorvexApplication::SaveDocumentAs(Document* document, SaveKind kind) {
    bool saved = false;
    {
        // The save loads the saved drawing, which need not be the active one, and asks questions.
        model::KeptViewContext kept(m_activeView);
        saved = SaveDocument(*document, kind, Questions(), CurrentSaveSettings());
    }
    RefreshTitles(document);
    // An export writes a copy in another format and leaves the drawing's own path alone, so it
    // adds no recent entry.
    if (saved && kind != SaveKind::Export) {
        AddRecentFile(document->Path());
    }
    return saved;
}

// The profile and the menu are both updated after each change, so they show the same list. An
// empty path, as of a drawing not saved yet, is ignored.
void CorvexApplication::AddRecentFile(const fs::path& path) {
    if (path.empty()) {
        return;
    }
    m_recentFiles.Add(path.string());
    m_recentFiles.Save();
    ShowRecentFiles();
}

void CorvexApplication::ShowRecentFiles() {
    if (m_window) {
        m_window->SetRecentFiles(m_recentFiles.Entries());
    }
}

// An entry whose file is gone says so and leaves the list.
void CorvexApplication::OpenRecentFile(size_t index) {
    if (index >= m_recentFiles.Entries().size()) {
        return;
    }
    // Copied, because the entry may be removed below while the message still needs its path.
    const std::string path = m_recentFiles.Entries()[index];
    std::error_code error;
    // With the error code the check does not throw; a path that cannot be examined, such as one on
    // an unreachable drive, counts as gone.
    if (!fs::exists(path, error)) {
        m_recentFiles.Remove(index);
        m_recentFiles.Save();
        ShowRecentFiles();
        ShowMessage(settings::FormatShellText(settings::RecentFileGoneText, path));
        return;
    }
    OpenDocumentFile(path);
}

// Asks about unsaved changes and closes the drawing unless the user cancels; returns whether it
// was closed. The titles are refreshed before the close, since the document is freed by it.
bool CorvexApplication::CloseDocumentAsking(Document* document) {
    SaveActiveContext();
    const bool mayClose = ConfirmCloseDocument(*document, Questions(), CurrentSaveSettings());
    LoadActiveContext();
    RefreshTitles(document);
    if (mayClose) {
        CloseDocument(document);
    }
    return mayClose;
}

// Watches the main window for its activation and the drawing windows for their close. True
// swallows the event and is returned in one case alone, when the user cancels the close.
bool CorvexApplication::eventFilter(QObject* watched, QEvent* event) {
    if (m_window && watched == m_window.get()) {
        KeepActiveViewOnActivation(event->type());
        return QObject::eventFilter(watched, event);
    }
    auto* frame = qobject_cast<QMdiSubWindow*>(watched);
    // During shutdown the questions have been dealt with, so closing frames pass without another
    // one.
    if (frame == nullptr || event->type() != QEvent::Close || m_shutDown) {
        return QObject::eventFilter(watched, event);
    }
    auto* view = qobject_cast<display::DrawingViewWidget*>(frame->widget());
    // While another view shows the same drawing, closing this one loses nothing and needs no
    // question.
    if (view == nullptr || ViewsOf(DocumentOfView(*view)).size() != 1) {
        return QObject::eventFilter(watched, event);
    }
    Document* document = DocumentOfView(*view);
    SaveActiveContext();
    const bool mayClose = ConfirmCloseDocument(*document, Questions(), CurrentSaveSettings());
    LoadActiveContext();
    RefreshTitles(document);
    if (!mayClose) {
        // Both are needed to keep the window: ignoring tells Qt that the close was refused, and
        // true keeps the frame from handling it. When the close is allowed, the frame is deleted
        // and ViewClosed closes the document.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// A command that goes on after a message, a question or its busy window (the optimiser waiting
// for its next start point) must find its own drawing window active again. Given the activation
// back, the window area makes the window holding the focus active, but Qt gives the main window's
// focus back only after the window area has looked, and with no focus to give back it gives it to
// the first window's view: either way the window area takes its first window. The view that holds
// the main window's focus (the active view when no view does) is made the active window first,
// and given the focus when the main window had lost it; a focus in a tool-bar field stays there.
void CorvexApplication::KeepActiveViewOnActivation(QEvent::Type type) {
    if (type != QEvent::WindowActivate) {
        return;
    }
    QWidget* focus = m_window->focusWidget();
    display::DrawingViewWidget* view = m_activeView;
    // Climbs from the focused widget through its parents, since the focus usually sits in a canvas
    // inside the view and not in the view itself.
    for (QWidget* holder = focus; holder != nullptr; holder = holder->parentWidget()) {
        auto* held = qobject_cast<display::DrawingViewWidget*>(holder);
        // A view that CloseDocument has dropped still exists until the event loop deletes it; the
        // list tells it from an open one.
        if (held != nullptr && std::find(m_views.begin(), m_views.end(), held) != m_views.end()) {
            view = held;
            break;
        }
    }
    if (view == nullptr) {
        return;
    }
    if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget())) {
        m_window->MdiArea()->setActiveSubWindow(frame);
    }
    if (focus == nullptr) {
        view->Canvas()->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void CorvexApplication::AutoSaveTimerTick() {
    // The turn waits for the end of a replay, whose narrowed list would be written.
    if (cam::ReplayRunning()) {
        return;
    }
    // True when the countdown has run out; the other ticks just count down.
    if (m_autoSaveCountdown.Tick()) {
        AutoSaveAll();
    }
}

// Writes all open drawings into the auto-save folder. The plain pointers are borrowed for the
// length of this call.
int CorvexApplication::AutoSaveAll() {
    std::vector<Document*> documents;
    for (const std::unique_ptr<Document>& document : m_documents) {
        documents.push_back(document.get());
    }
    // Also runs inside a save, whose drawing need not be the active one's.
    model::KeptViewContext kept(m_activeView);
    return AutoSaveDocuments(documents, m_options.folders.autoSaveFolder);
}

void CorvexApplication::AutoSaveBeforeOutput() {
    // The same setting that lets the timer run in Adopt, so output does not save automatically for
    // a user who has switched that off.
    if (m_settings.saveOptions.timer != 0) {
        AutoSaveAll();
    }
}

// Opens every file left in the auto-save folder as a drawing. One that fails is reported if it has
// a message, and the loop goes on with the next.
void CorvexApplication::RecoverAutoSaves() {
    for (const fs::path& file : FindAutoSaveFiles(m_options.folders.autoSaveFolder)) {
        // Needed on each round: the drawing recovered before is the active one by now, and the
        // next read replaces the global state.
        SaveActiveContext();
        ReadBusyDialog reading{*m_busy, *m_readProgress};
        OpenResult result = RecoverAutoSaveDocument(file, *m_fonts, &reading);
        if (!result.document) {
            LoadActiveContext();
            if (result.messageId != 0) {
                ShowMessage(std::string(settings::ShellText(result.messageId)) +
                            result.messageDetail);
            }
            continue;
        }
        Document* document = Adopt(std::move(result.document));
        RefreshTitles(document);
    }
}

// Opens the coordinate window at the given place, or returns false when it is already open, as
// there is one at a time.
bool CorvexApplication::ShowCoordinateWindow(int x, int y) {
    if (display::CoordinateReadoutWindow::Instance() != nullptr) {
        return false;
    }
    auto askDecimals = [this](int current) -> std::optional<double> {
        QtMessageBoxes boxes(m_window.get());
        const DialogEnvironment environment{m_window.get(), m_activeView, &boxes};
        double value = current;
        // The dialog returns 0 when a value was entered. Anything else gives no value, so the
        // readout can keep its decimals.
        if (AskAngle(environment, display::ReadoutText(display::ReadoutTitleText),
                     display::ReadoutText(display::ReadoutDecimalsItem), value) != 0) {
            return std::nullopt;
        }
        return value;
    };
    auto* readout = new display::CoordinateReadoutWindow(m_window.get(), std::move(askDecimals));
    // A -1 in either coordinate asks for the default place under the menu bar. With the window's
    // inner area at 100, 50 and a menu bar 24 high, the readout goes to 100, 98.
    if (x == -1 || y == -1) {
        const QRect client = m_window->geometry();
        x = client.left();
        y = client.top() + 2 * m_window->menuBar()->sizeHint().height();
    }
    readout->move(x, y);
    // The menu's check mark follows the window however it is closed, by the command or by its own
    // button.
    connect(readout, &display::CoordinateReadoutWindow::Closed, this,
            [this] { m_window->SetCommandChecked(CoordinateInformationCommand, false); });
    readout->show();
    m_window->SetCommandChecked(CoordinateInformationCommand, true);
    return true;
}

void CorvexApplication::ToggleCoordinateWindow() {
    if (display::CoordinateReadoutWindow* readout = display::CoordinateReadoutWindow::Instance()) {
        // The Closed signal removes the check mark, so nothing more is done here.
        readout->close();
        return;
    }
    ShowCoordinateWindow(-1, -1);
}

// Records whether the window is open for the next start. When it is closed, the place stored
// earlier is left untouched.
void CorvexApplication::KeepCoordinateWindowPlace() {
    display::CoordinateReadoutWindow* readout = display::CoordinateReadoutWindow::Instance();
    m_settings.condition.infomation = readout != nullptr ? 1 : 0;
    if (readout != nullptr) {
        m_settings.condition.infomationLeft = readout->x();
        m_settings.condition.infomationTop = readout->y();
    }
}

// Derives the fonts from the height of a title bar in the current style, so the application object
// must exist.
void CorvexApplication::CreateScreenFonts() {
    const int captionHeight = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const ScreenFontSpecs specs = MakeScreenFontSpecs(captionHeight);
    m_cellFont = MakeFont(specs.cell);
    m_captionFont = MakeFont(specs.caption);
    m_fieldFont = MakeFont(specs.field);
    // The specification is kept beside the font because the cut-order labels draw through the font
    // engine and need the specification, not a Qt font.
    m_fieldFontSpec = specs.field;
}

// Copies the text options into the settings used in drawing text. They are copies, so a later
// change in m_settings takes effect there only after another call.
void CorvexApplication::ApplyTextSettings() {
    display::TextDrawSettings& text = display::WalkTextSettings();
    text.boxCharView = m_settings.condition.boxCharView != 0;
    text.simpleCharView = m_settings.condition.simpleCharView != 0;
    text.placementMode = m_settings.condition.stFont;
    text.fontSpace = m_settings.fontSpace;
    text.dispClean = m_settings.condition.dispClean != 0;
}

} // namespace shell
