/*
 * Starts the viewer, runs its commands, opens, saves and closes its documents and takes everything
 * down again. Start attaches the settings and the drawing state, builds the main window and then
 * loads what depends on them; ShutDown saves the settings while the windows still exist and then
 * releases the parts. A command enters through RunCommand, goes to the command road first and
 * falls back to the switch in RunCommandOnce. The documents are owned by m_documents, while
 * m_current is a plain pointer to one of them that opening, window activation and closing move.
 */
#include "viewer/ui/lumora_application.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>

#include "engine/commands/ui/color_scheme_window.h"
#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/ui/coordinate_readout_window.h"
#include "engine/files/document_lock.h"
#include "engine/files/ui/file_panels.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/stroke_font.h"
#include "engine/model/system_font_catalog.h"
#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_settings.h"
#include "engine/settings/shell_texts.h"
#include "platform/freetype_fonts.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "print/printer_selection.h"
#include "print/ui/qt_printers.h"
#include "shell/exchange_settings.h"
#include "shell/shell_document.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/program_icon.h"
#include "shell/ui/prompt_bar_widget.h"
#include "shell/ui/tool_bar_windows.h"
#include "viewer/path_renderer.h"
#include "viewer/ui/pen_width_dialog.h"
#include "viewer/ui/projection_frame.h"
#include "viewer/ui/projection_view.h"
#include "viewer/ui/tool_number_field.h"
#include "viewer/ui/viewer_dialogs.h"
#include "viewer/ui/viewer_main_window.h"
#include "viewer/ui/viewer_playback_windows.h"
#include "viewer/ui/viewer_print_windows.h"
#include "viewer/viewer_color_sets.h"
#include "viewer/viewer_draw_state.h"
#include "viewer/viewer_error.h"
#include "viewer/viewer_open.h"
#include "viewer/viewer_settings.h"
#include "viewer/viewer_stroke_font.h"
#include "viewer/viewer_view_state.h"

namespace viewer {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view OpenDialogTitle = "図面を開く";
constexpr std::string_view TranslationFile = "Lumora_ENG.qm";
constexpr int DefaultMaxMru = 10;
constexpr int DialogInputPrompt = 22100; // "ダイアログ内の項目を入力してください。"
constexpr std::string_view ReadPanelTitle = "ツール No.";

// A folder setting as stored: without a trailing slash.
std::string FolderText(const fs::path& folder) {
    std::string text = folder.string();
    // Stops at one character so that the root folder stays "/"; "/home/a//" becomes "/home/a".
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// [Directory] key: the stored folder, else the fallback.
fs::path FolderSetting(std::string_view key, const fs::path& fallback) {
    // An entry stored as empty text counts as missing, because "" is also the default asked for.
    const std::string stored = platform::ProfileGetText("Directory", key, "", 4096);
    return stored.empty() ? fallback : fs::path(stored);
}

} // namespace

// The flag found at opening is kept beside the document because SaveActiveDocument has to pass it
// on with every save request.
struct LumoraApplication::OpenDocument {
    std::unique_ptr<shell::Document> document;
    bool engineDrawing = false;
};

LumoraApplication::LumoraApplication(LumoraOptions options) : m_options(std::move(options)) {}

LumoraApplication::~LumoraApplication() {
    ShutDown();
}

// Returns false only when the file of the command line does not open, and then the window has not
// been shown. m_started is set at the beginning, so ShutDown still undoes the set-up after such a
// return.
bool LumoraApplication::Start(const ViewerCommandLine& commandLine) {
    m_commandLine = commandLine;
    m_started = true;
    LoadTranslation();
    // The profile has to be attached before the first setting is read, as LoadFolderSettings and
    // the MaxMRU entry below do.
    AttachSettings();
    model::ResetDrawingState();
    model::InstallDrawingStateContext();
    // From here on the engine can call back into this object, although the main window is created
    // only afterwards; the callbacks that use the window therefore test it.
    model::InstallDrawingHost(this);
    model::InstallViewUpdateSink(this);
    CreateMainWindow();
    m_window->EnableDocumentCommands(false);
    ViewerApplySelectedColorSet();
    ViewerLoadDisplaySettings();
    ViewerLoadConditionSwitches();
    // Read from the condition switches, so it has to follow their loading on the line before.
    m_fullPathTitle = ViewerConditions().condition.fullPathTitle != 0;
    ViewerCreateDisplayPens();
    InstallViewerDrawing();
    // Sets m_dataFolder, which the search for the stroke font below needs.
    LoadFolderSettings();
    print::InitPrinterSettings(print::GlobalPrinterSelection(), print::SystemPrinters());
    ViewerLoadStrokeFont(model::LocateStrokeFont(m_options.folders, m_dataFolder));
    m_fontEngine = std::make_unique<platform::FreeTypeFontEngine>();
    // The page text and the labels of printed pages take their fonts from the installed engine.
    platform::InstallFontEngine(m_fontEngine.get());
    m_fonts = std::make_unique<model::SystemFontCatalog>(*m_fontEngine);
    m_window->setAcceptDrops(true);
    // Writes back the value just read, so a profile without the entry gets 10 while an entry of 4
    // stays 4.
    platform::ProfilePutInt("Condition", "MaxMRU",
                            platform::ProfileGetInt("Condition", "MaxMRU", DefaultMaxMru));
    if (!m_commandLine.fileToOpen.empty() &&
        OpenDocumentFile(m_commandLine.fileToOpen) == nullptr) {
        return false;
    }
    // Shown before the projections are arranged, so that the window already has its size when they
    // are laid out in it.
    ShowMainWindow();
    const settings::ConditionSettings& condition = ViewerConditions().condition;
    if (condition.infomation != 0) {
        ShowReadoutWindow(condition.infomationLeft, condition.infomationTop);
    }
    if (!m_documents.empty()) {
        ArrangeFourProjections(*m_projections);
    }
    return true;
}

// The readout window of "Infomation" at its stored corner (the main window's top-left when none
// is stored); the main window keeps the focus. Its decimals stay as they are.
void LumoraApplication::ShowReadoutWindow(int left, int top) {
    // Owned by the main window as its parent; no member keeps it, and ShutDown finds it again
    // through Instance().
    auto* readout = new display::CoordinateReadoutWindow(
        m_window.get(), [](int) -> std::optional<double> { return std::nullopt; });
    // One missing coordinate discards both: a stored left of 200 with a top of -1 still gives the
    // main window's corner.
    if (left == -1 || top == -1) {
        left = m_window->geometry().left();
        top = m_window->geometry().top();
    }
    readout->move(left, top);
    readout->show();
    m_window->activateWindow();
}

// Without the file, or when it does not load, the program goes on with its built-in texts.
void LumoraApplication::LoadTranslation() {
    const std::optional<fs::path> file =
        platform::FindShareFile(m_options.folders, TranslationFile);
    if (!file) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QString::fromStdString(file->string()))) {
        QApplication::installTranslator(translator.get());
        // installTranslator takes no ownership, so the member keeps the translator alive until
        // ShutDown removes it.
        m_translator = std::move(translator);
    }
}

void LumoraApplication::AttachSettings() {
    platform::CreateUserFolders(m_options.folders);
    m_profile = std::make_unique<platform::IniFile>(m_options.folders.settingsFile);
    m_profile->Load();
    // The profile functions get a plain pointer to the object m_profile owns, which is why
    // ShutDown detaches it again.
    platform::AttachProfile(m_profile.get());
}

void LumoraApplication::CreateMainWindow() {
    shell::ApplyProgramIcon(m_options.folders);
    m_window = std::make_unique<ViewerMainWindow>(
        [this](int id) { RunCommand(id); },
        [this](const fs::path& file) { OpenDocumentFile(file); });
    m_window->setWindowTitle(
        QString::fromUtf8(ViewerTitle.data(), static_cast<qsizetype>(ViewerTitle.size())));
    // Keeps working on the main window it is given here, so ShutDown releases it before the
    // window. Its events tell this object which document became active and which one lost its
    // windows.
    m_projections = std::make_unique<ProjectionWindows>(
        *m_window, m_commandLine.pcb,
        ProjectionFrameEvents{
            [this](shell::Document* document) { m_current = document; },
            [this](shell::Document* document) { DocumentWindowClosed(document); }});
    m_boxes = std::make_unique<shell::QtMessageBoxes>(m_window.get());
    m_road = std::make_unique<ViewerCommandRoad>(*this);
    // Binds into m_road and hands m_window to the print parts, so both have to exist by now.
    BindCommandRoutines();
    // The tool field's state callback asks m_projections for the active view, so the projection
    // windows are created before the bars.
    StartToolBars();
}

void LumoraApplication::StartToolBars() {
    ToolNumberField::Actions actions;
    actions.send = [this](int id) { RunCommand(id); };
    actions.state = [this] { return ActiveToolDisplay(); };
    actions.apply = [this](const ToolDisplayState& state) { ApplyToolDisplay(state); };
    m_toolField = std::make_unique<ToolNumberField>(std::move(actions), m_window->font());
    // Without the faces file the bars are still started, just with no faces loaded.
    if (auto faces = platform::FindShareFile(m_options.folders, ViewerButtonFacesFile)) {
        m_window->ToolBars()->LoadButtonFaces(*faces, ViewerButtonFaceIds());
    }
    m_window->StartToolBars(m_toolField.get(), [this] { RefreshPressedStates(); });
}

void LumoraApplication::ViewerCreateToolBars() {
    m_window->CreateToolBars();
    // The bars have just been created anew, so the projection buttons are set again from the
    // projections that are open.
    ViewerUpdateProjectionButtons(*m_projections);
}

void LumoraApplication::RefreshPressedStates() {
    // The pressed state of a projection button is taken from the check mark of its menu item, so
    // the two cannot drift apart.
    ViewerRefreshPressedStates(m_window->ToolBars()->Buttons(), 0, [this](int projection) {
        return m_projections->IsMenuItemChecked(projection);
    });
}

// The field shows the active document's tools; with no document window the cells still switch
// the state the next document starts from.
ToolDisplayState LumoraApplication::ActiveToolDisplay() {
    model::ViewContextScope context(m_projections->ActiveProjectionView());
    return ReadToolDisplay(model::GlobalDrawingState().document.layerDisplay,
                           ViewerState().rapidMovesHidden);
}

void LumoraApplication::ApplyToolDisplay(const ToolDisplayState& state) {
    {
        // The scope selects whose state the two writes below reach. It ends with the block, before
        // the views are asked to repaint.
        model::ViewContextScope context(m_projections->ActiveProjectionView());
        WriteToolDisplay(state, model::GlobalDrawingState().document.layerDisplay);
        ViewerState().rapidMovesHidden = state.rapidHidden;
    }
    // The layer display belongs to the document, so all its windows are repainted and not just the
    // active one.
    if (m_current != nullptr) {
        for (ProjectionView* view : m_projections->ViewsOf(m_current)) {
            view->Invalidate();
        }
    }
    // Done even with no document, since the cells can be switched then too and have to show it.
    m_window->ToolBars()->Buttons().RepaintToolBarFields();
}

void LumoraApplication::BindCommandRoutines() {
    m_road->Bind(ViewerTable::Transparent, PlaybackCommandId, [this] {
        // The routine captures this object, so m_current is read when the command runs and not
        // when it is bound.
        RunPlaybackCommand(*m_window, *m_projections, m_current);
        return 0;
    });
    // One routine serves both the menu command and the key command: fit first, then redraw, so
    // that the new fit is what gets drawn.
    const ViewerRoutine wholePaper = [this] {
        ViewerFitViewToPaths(*m_projections);
        RedrawActiveView();
        return 0;
    };
    m_road->Bind(ViewerTable::Transparent, WholePaperCommandId, wholePaper);
    m_road->Bind(ViewerTable::Transparent, WholePaperKeyCommandId, wholePaper);
    m_road->Bind(ViewerTable::Transparent, RedrawCommandId, [this] {
        RedrawActiveView();
        return 0;
    });
    m_road->Bind(ViewerTable::Settings, PenWidthCommandId, [this] { return PenWidthCommand(); });
    m_road->Bind(ViewerTable::Settings, PrintCommandId, [this] { return PrintCommand(); });
    ViewerPrintParts print;
    print.window = m_window.get();
    print.documentPath = [this] {
        // Asked anew at each call, so it follows the active document; the text is empty when there
        // is none.
        return m_current != nullptr ? m_current->Path().string() : std::string();
    };
    print.showMessage = [this](std::string_view text, std::string_view caption) {
        Dialogs().ShowMessage(text, caption);
    };
    // Goes back through RunCommand, so a repeated print takes the same path as one from the menu,
    // including the refresh of the pressed states.
    print.printAgain = [this] { RunCommand(PrintCommandId); };
    print.hideBars = [this] { m_window->HideBarsForPreview(); };
    print.showBars = [this] { m_window->ShowBarsAfterPreview(); };
    print.showPreview = [this](QWidget* preview) { m_window->ToolBars()->ShowPreview(preview); };
    m_print = std::make_unique<ViewerPrintWindows>(std::move(print));
}

// Both folders fall back to the user folder, but the font folder is only a starting point that
// ResolveDataFolder turns into m_dataFolder.
void LumoraApplication::LoadFolderSettings() {
    const fs::path userFolder = m_options.folders.userFolder;
    m_drawingFolder = FolderSetting("DataLoadDirectory", userFolder);
    m_dataFolder = platform::ResolveDataFolder(m_options.folders,
                                               FolderSetting("FontDirectory", userFolder).string());
}

void LumoraApplication::ShowMainWindow() {
    int16_t maximised = 0;
    platform::ProfileGetOnOff(maximised, "Condition", "InitFrameSizeMax");
    if (maximised != 0) {
        m_window->showMaximized();
        return;
    }
    // Without a size of its own the window would shrink to its bars and leave the four
    // projections collapsed.
    if (QScreen* screen = m_window->screen()) {
        // Three quarters of the free screen area each way: 1920 by 1040 gives 1440 by 780.
        m_window->resize(screen->availableGeometry().size() * 3 / 4);
    }
    m_window->show();
}

// Does its work once, and only after Start; the destructor calls it again without effect when it
// has already run.
void LumoraApplication::ShutDown() {
    if (!m_started || m_shutDown) {
        return;
    }
    // Set before the teardown because windows that go below can still report to
    // DocumentWindowClosed, which then returns at once and leaves m_documents alone.
    m_shutDown = true;
    if (m_print) {
        m_print->EndPreview(); // the preview draws the documents and windows that go below
    }
    // Only the engine installed by Start is taken out; one that has replaced it since stays
    // installed.
    if (&platform::ActiveFontEngine() == m_fontEngine.get()) {
        platform::InstallFontEngine(nullptr);
    }
    ViewerSaveDisplaySettings();
    // Stays empty when no readout window is open. The corner is copied before the window is
    // deleted, and the saving that needs it follows.
    std::optional<WindowCorner> readout;
    if (display::CoordinateReadoutWindow* window = display::CoordinateReadoutWindow::Instance()) {
        readout = WindowCorner{window->x(), window->y()};
        delete window;
    }
    ViewerSaveConditionSwitches(readout);
    print::SavePrinterSettings(print::GlobalPrinterSelection());
    // The views draw the documents and stand in the main window, so the projection windows go
    // first, then the window, and the documents last.
    m_projections.reset();
    m_window.reset();
    m_documents.clear();
    m_current = nullptr;
    UninstallViewerDrawing();
    // Both registrations hold a pointer to this object and have to be cleared before it goes.
    model::InstallViewUpdateSink(nullptr);
    model::InstallDrawingHost(nullptr);
    // Detached only now, because the saving steps above still write through it.
    platform::AttachProfile(nullptr);
    if (m_translator) {
        QApplication::removeTranslator(m_translator.get());
    }
}

void LumoraApplication::RunCommand(int commandId) {
    // Split off so that the pressed states are refreshed after a command however it ended, also
    // after the early return when the road has handled it.
    RunCommandOnce(commandId);
    if (m_window && m_projections) {
        RefreshPressedStates();
    }
}

void LumoraApplication::RunCommandOnce(int commandId) {
    // A 0 from the road means the command is done; with any other value the switch below gets its
    // turn.
    if (m_road->Dispatch(commandId) == 0) {
        return;
    }
    switch (commandId) {
    case ResetToolBarsCommandId:
        ViewerCreateToolBars();
        break;
    case OpenFileCommandId:
        OpenFileCommand();
        break;
    // Both commands share one routine, which passes the id on so that the save can tell them
    // apart.
    case SaveCommand:
    case SaveAsCommand:
        SaveActiveDocument(commandId);
        break;
    case CloseCommandId:
        CloseActiveDocument();
        break;
    case ExitCommandId:
        m_window->close();
        break;
    default:
        // The projection buttons went through the road, which declines them without a window.
        if (commandId < FirstProjectionButton || commandId > LastProjectionButton) {
            m_projections->RunCommand(commandId);
        }
        break;
    }
}

// Command 6031: the colour dialog over the viewer's sets, with the prompt bar saying so.
void LumoraApplication::ShowPenColors() {
    shell::PromptBarWidget* bar = m_window->PromptBar();
    // Saving here and restoring after the dialog belong together: the bar's own state would
    // otherwise be replaced for good by the dialog prompt.
    bar->SendMessage(input::SavePromptState);
    bar->SendMessage(input::SetPromptMode, PenColorsCommandId);
    bar->SendMessage(input::SetPromptCommand, 0);
    bar->SendMessage(input::SetPromptText, DialogInputPrompt);
    commands::ColorSchemeWindowActions actions;
    // Runs whenever the dialog applies colours. The set serves all windows, so every projection is
    // repainted.
    actions.apply = [this](const commands::DisplayColors& colors) {
        ViewerApplyColorSet(colors);
        m_projections->RepaintAll();
    };
    commands::ColorSchemeWindow::Run(ViewerColorSets(), std::move(actions), m_window.get());
    bar->SendMessage(input::RestorePromptState);
}

// Command 6023: the width dialog over the active view while a document window is open.
int LumoraApplication::PenWidthCommand() {
    shell::PromptBarWidget* bar = m_window->PromptBar();
    bar->SendMessage(input::SavePromptState);
    bar->SendMessage(input::SetPromptMode, PenWidthCommandId);
    bar->SendMessage(input::SetPromptCommand, 0);
    bar->SendMessage(input::SetPromptText, DialogInputPrompt);
    // Without a document window the dialog is skipped, but the prompt state is still restored
    // below.
    if (HasDocumentWindow()) {
        QWidget* parent = m_projections->ActiveProjectionView();
        // The main window stands in as the parent when no projection view is active. Only an
        // accepted dialog leads to a redraw.
        if (RunPenWidthDialog(parent != nullptr ? parent : m_window.get(), *m_boxes) ==
            QDialog::Accepted) {
            RedrawActiveView();
        }
    }
    bar->SendMessage(input::RestorePromptState);
    return 1;
}

// Command 1020: the print dialog and the job on the active view while a document window is
// open.
int LumoraApplication::PrintCommand() {
    ProjectionView* view = m_projections->ActiveProjectionView();
    if (!HasDocumentWindow() || view == nullptr) {
        return 1;
    }
    // Stays in force until the print command returns, so everything it draws uses the state of
    // this view's document.
    model::ViewContextScope context(view);
    ViewerPrintCommand(*m_print, view);
    return 1;
}

void LumoraApplication::RedrawActiveView() {
    if (ProjectionView* view = m_projections->ActiveProjectionView()) {
        view->Invalidate();
        // Draws before returning, where an update would wait for the event loop.
        view->repaint();
    }
}

bool LumoraApplication::HasDocumentWindow() const {
    // Counts MDI children of whatever kind, so a true result does not promise an active projection
    // view; PrintCommand tests for that separately.
    return !m_window->MdiArea()->subWindowList().isEmpty();
}

void LumoraApplication::ShowAbout() {
    QMessageBox::about(
        m_window.get(),
        QString::fromUtf8(ViewerTitle.data(), static_cast<qsizetype>(ViewerTitle.size())),
        QString::fromUtf8(ViewerTitle.data(), static_cast<qsizetype>(ViewerTitle.size())));
}

// Ctrl+W: the real-size line widths on or off in the active view.
void LumoraApplication::ToggleDisplayMode() {
    int16_t& mode = display::Layer().lineWidthDisplay;
    // Every non-zero mode goes to 0 and comes back as 1, so a mode of 2 is not restored by
    // toggling twice.
    mode = mode != 0 ? 0 : 1;
    RedrawActiveView();
}

// The tool-number label: the read panel of the active document's file.
void LumoraApplication::ShowReadPanel() {
    if (m_current == nullptr || m_current->Path().empty()) {
        return;
    }
    files::ShowReadFilePanel(
        m_window.get(), m_current->Path().string(),
        QString::fromUtf8(ReadPanelTitle.data(), static_cast<qsizetype>(ReadPanelTitle.size())),
        [](const fs::path&) {});
}

void LumoraApplication::RunProjectionButton(int commandId) {
    m_projections->RunCommand(commandId);
}

shell::Document* LumoraApplication::OpenDocumentFile(const fs::path& path) {
    // The options are loaded at each opening, so a changed setting takes effect with the next
    // file.
    shell::OpenOptions engine;
    settings::SaveOptions saveOptions;
    settings::LoadSaveOptions(saveOptions);
    engine.dxf = shell::LoadDxfReadOptions(saveOptions);
    engine.dxf.viewerTextDecoding = true;
    engine.dxf.unicodeEscapes =
        platform::ProfileGetText("SaveOption", "DxfUnicode", "", 16) == "ON";
    ViewerOpenResult result =
        OpenViewerDocument(path, m_fileTypeCode, {*m_fonts, Errors(), std::move(engine)});
    // A failed opening leaves the document list and m_current as they were. The message is shown
    // only if there is one, and the caller learns of the failure from the null result.
    if (!result.document) {
        if (!result.message.empty()) {
            Dialogs().ShowMessage(result.message, {});
        }
        return nullptr;
    }
    auto open = std::make_unique<OpenDocument>();
    open->engineDrawing = result.engineDrawing;
    open->document = std::move(result.document);
    shell::Document* document = open->document.get();
    // The list takes ownership before the first window opens, since its activation may already
    // report the document. The pointer stays valid when the vector grows, because each entry lives
    // on the heap.
    m_documents.push_back(std::move(open));
    m_current = document;
    m_window->EnableDocumentCommands(true);
    m_projections->OpenFirstWindow(document);
    if (!result.promptNote.empty()) {
        m_window->PromptBar()->ShowNote(result.promptNote);
    }
    if (!result.openedMessage.empty()) {
        Dialogs().ShowMessage(result.openedMessage, {});
    }
    return document;
}

void LumoraApplication::OpenFileCommand() {
    const std::optional<ChosenOpenFile> chosen = Dialogs().ChooseOpenFile(
        OpenDialogTitle, OpenFilterIndexForCode(m_fileTypeCode), m_drawingFolder);
    if (!chosen) {
        return;
    }
    m_fileTypeCode = chosen->filterIndex;
    m_drawingFolder = chosen->path.parent_path();
    // Stored before the file is opened, so the folder is remembered even if the opening fails.
    platform::ProfilePutText("Directory", "DataLoadDirectory", FolderText(m_drawingFolder));
    shell::Document* document = OpenDocumentFile(chosen->path);
    // The windows already exist by now with the earlier title, so Retitle has to carry the new one
    // to them.
    if (document != nullptr && m_fullPathTitle) {
        document->SetTitle(chosen->path.string());
        m_projections->Retitle(document);
    }
}

// Returns true only for a result of 1 from ViewerSaveDrawing, and false when no document is
// active. The settings are read anew for each save.
bool LumoraApplication::SaveActiveDocument(int commandId) {
    OpenDocument* open = Find(m_current);
    if (open == nullptr) {
        return false;
    }
    ViewerSaveRequest request;
    request.commandId = commandId;
    request.fileTypeCode = m_fileTypeCode;
    request.engineDrawing = open->engineDrawing;
    settings::SaveOptions saveOptions;
    settings::LoadSaveOptions(saveOptions);
    request.settings.backup = saveOptions.backup != 0;
    request.settings.confirmOverwrite = saveOptions.upsavecm != 0;
    request.settings.fullPathTitle = m_fullPathTitle;
    request.settings.dxf.condition = shell::LoadDxfR12Condition();
    const bool saved = ViewerSaveDrawing(request, *open->document, Dialogs()) == 1;
    // Runs whatever the result was, so the window titles match the document's title either way.
    m_projections->Retitle(open->document.get());
    return saved;
}

void LumoraApplication::CloseActiveDocument() {
    // Only asks for the windows to be closed; the document is released in DocumentWindowClosed
    // when the frame reports back.
    if (m_current != nullptr) {
        m_projections->CloseDocument(m_current);
    }
}

void LumoraApplication::DocumentWindowClosed(shell::Document* document) {
    if (m_shutDown) {
        return;
    }
    if (document != nullptr) {
        // Another program (the main program saving the drawing) may write the file again.
        files::UnlockDocumentFile(document->Context().block.state);
        // Has to come before the erase below, which destroys the document.
        ViewerDocumentSwap().Forget(document);
    }
    std::erase_if(m_documents,
                  [document](const auto& open) { return open->document.get() == document; });
    // The pointer is only compared here, as the document may be gone. The most recently opened one
    // left takes over: with A, B and C open, closing an active C makes B current.
    if (m_current == document) {
        m_current = m_documents.empty() ? nullptr : m_documents.back()->document.get();
    }
    m_window->EnableDocumentCommands(!m_documents.empty());
}

// A null argument finds nothing, because each entry holds a document; a caller can pass m_current
// without testing it.
LumoraApplication::OpenDocument* LumoraApplication::Find(const shell::Document* document) {
    for (const auto& open : m_documents) {
        if (open->document.get() == document) {
            return open.get();
        }
    }
    return nullptr;
}

shell::Document* LumoraApplication::ActiveDocumentOf() const {
    return m_current;
}

ViewerDialogs& LumoraApplication::Dialogs() {
    // Dialogs given in the options win and stay owned by the caller. Otherwise they are made on
    // first use with the main window as parent, so the first call belongs after CreateMainWindow.
    if (m_options.dialogs != nullptr) {
        return *m_options.dialogs;
    }
    if (!m_windowDialogs) {
        m_windowDialogs = std::make_unique<WindowDialogs>(m_window.get());
    }
    return *m_windowDialogs;
}

ViewerErrorSink& LumoraApplication::Errors() {
    if (m_options.errors != nullptr) {
        return *m_options.errors;
    }
    if (!m_windowErrors) {
        m_windowErrors = std::make_unique<MessageBoxErrorSink>(m_window.get());
    }
    return *m_windowErrors;
}

model::ModifiableDocument* LumoraApplication::ActiveDocument() {
    return m_current;
}

void LumoraApplication::SetCommandButtonsEnabled(int, int, bool enable) {
    if (m_window) {
        // The id range is ignored and the document commands are switched as a whole. A request to
        // disable them has no effect while a document is open.
        m_window->EnableDocumentCommands(enable || !m_documents.empty());
    }
}

void LumoraApplication::SendPromptMessage(int message) {
    if (m_window) {
        m_window->PromptBar()->SendMessage(message, 0, 0);
    }
}

void LumoraApplication::ShowErrorCode(int code) {
    // The viewer's own text comes first, then the engine's text for the code; a code with neither
    // shows nothing.
    if (!ViewerErrorText(code).empty()) {
        ViewerShowErrorCode(Errors(), code);
        return;
    }
    const int textId = settings::ErrorCodeTextId(code);
    if (textId != 0) {
        Errors().ShowErrorMessage(code, textId, settings::DialogText(textId));
    }
}

void LumoraApplication::ShowInfoMessage(int stringId) {
    Dialogs().ShowMessage(settings::ShellText(stringId), {});
}

void LumoraApplication::ShowWaitCursor() {
    // Qt stacks override cursors, so each call needs one RestoreCursor of its own before the
    // normal cursor returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void LumoraApplication::RestoreCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace viewer
