/*
 * Builds the viewer's frame around one command path: menu items, shortcuts and tool-bar clicks all
 * end in m_onCommand with a command id. The MDI area is the client of the tool-bar frame, which is
 * the central widget, and the prompt bar sits in the status bar. Each action made here carries its
 * id as its data, and FindCommand and GreyCommand look it up by that. Actions that need a document
 * are collected in m_documentActions and switched together, while m_documentsOpen keeps the last
 * state for bars made later. StartToolBars is a separate call after construction, since it takes
 * the field handler and the refresh.
 */
#include "viewer/ui/viewer_main_window.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>
#include <array>
#include <span>

#include "shell/ui/prompt_bar_widget.h"
#include "shell/ui/tool_bar_windows.h"
#include "viewer/projection_windows.h"
#include "viewer/viewer_commands.h"
#include "viewer/viewer_playback.h"
#include "viewer/viewer_save.h"
#include "viewer/viewer_settings.h"
#include "viewer/viewer_tool_bar.h"

namespace viewer {

// An item of a menu table.
struct ViewerMenuItem {
    const char* text; // null: a separator
    // Zero in a separator's row, where it is not read.
    int commandId;
    // UnknownKey leaves the item without a shortcut from the table; BuildAccelerators may still
    // give it one.
    QKeySequence::StandardKey key;
    // True puts the action under EnableDocumentCommands.
    bool needsDocument;
};

namespace {

// The viewer's prompt bar separators, in average character widths.
constexpr int PromptSeparator1 = 20;
constexpr int PromptSeparator2 = 38;

// The array size must match the rows: a row left out at the end would be zero-filled, and its null
// text would add a stray separator.
constexpr std::array<ViewerMenuItem, 10> FileMenu = {{
    {"図面を開く(&O)...", OpenFileCommandId, QKeySequence::UnknownKey, false},
    {"閉じる(&C)", CloseCommandId, QKeySequence::UnknownKey, true},
    {"上書き保存(&S)", SaveCommand, QKeySequence::Save, true},
    {"名前を付けて保存(&V)...", SaveAsCommand, QKeySequence::UnknownKey, true},
    {nullptr, 0, QKeySequence::UnknownKey, false},
    {"印刷(&P)...", PrintCommandId, QKeySequence::UnknownKey, true},
    {nullptr, 0, QKeySequence::UnknownKey, false},
    {"ルモラについて(&A)...", AboutCommandId, QKeySequence::UnknownKey, false},
    {nullptr, 0, QKeySequence::UnknownKey, false},
    {"ルモラの終了(&X)", ExitCommandId, QKeySequence::UnknownKey, false},
}};

// The colour dialog opens without a document; the tool-bar reset too.
constexpr std::array<ViewerMenuItem, 10> WindowMenu = {{
    {"ペン・背景色(&P)...", PenColorsCommandId, QKeySequence::UnknownKey, false},
    {"ペン線幅設定(&L)...", PenWidthCommandId, QKeySequence::UnknownKey, true},
    {nullptr, 0, QKeySequence::UnknownKey, false},
    {"再描画(&R)", RedrawCommandId, QKeySequence::UnknownKey, true},
    {"全表示画面(&B)", WholePaperCommandId, QKeySequence::UnknownKey, true},
    {nullptr, 0, QKeySequence::UnknownKey, false},
    {"重ねて表示(&C)", CascadeWindowsCommand, QKeySequence::UnknownKey, true},
    {"並べて表示(&T)", TileWindowsCommand, QKeySequence::UnknownKey, true},
    {nullptr, 0, QKeySequence::UnknownKey, false},
    {"ツールバー初期化(&I)", ResetToolBarsCommandId, QKeySequence::UnknownKey, false},
}};

// The viewer's side of the bar: tips after [Condition] "ItemHelp" in the viewer's words, and no
// definition dialog. Its one field is the viewer's own, so the engine's fields show nothing, and
// the viewer keeps no auto-save files.
class ViewerBarHost final : public shell::ToolBarHost {
public:
    shell::BarFieldState FieldState() override { return {}; }
    shell::ButtonSwitches Switches() override { return {}; }
    void RunFieldAction(const shell::FieldClick&) override {}
    void AutoSaveDocuments() override {}
    // Read at each call, so a changed condition counts from the next tip on.
    bool ToolTipsOn() override { return ViewerConditions().condition.itemHelp != 0; }
    void RestorePrompt() override {}
    std::string ButtonTipText(int commandId) override { return ViewerButtonTip(commandId); }
    bool OffersBarDefinition() override { return false; }
};

// A projection has two ids, one for its menu item and one for its bar button; both ranges include
// their ends. AddCommand makes exactly these actions checkable.
bool IsProjectionItem(int commandId) {
    return (commandId >= FirstProjectionCommand && commandId <= LastProjectionCommand) ||
           (commandId >= FirstProjectionButton && commandId <= LastProjectionButton);
}

} // namespace

ViewerMainWindow::ViewerMainWindow(CommandHandler onCommand, DropHandler onDrop, QWidget* parent)
    : QMainWindow(parent), m_onCommand(std::move(onCommand)), m_onDrop(std::move(onDrop)) {
    // The lambda reads m_onCommand when a button is clicked, so the clicks take the same handler
    // as the menus.
    m_toolBars = new shell::ToolBarFrame([this](int id) { m_onCommand(id); }, this);
    m_toolBars->Model().UseBarSet(ViewerBarSet());
    m_barHost = std::make_unique<ViewerBarHost>();
    m_toolBars->SetHost(m_barHost.get());
    m_mdiArea = new QMdiArea(m_toolBars);
    m_toolBars->SetClient(m_mdiArea);
    setCentralWidget(m_toolBars);
    m_promptBar = new shell::PromptBarWidget(this);
    m_promptBar->SetSeparators(PromptSeparator1, PromptSeparator2);
    // The stretch of 1 gives the prompt bar the free width, and as a permanent widget it is not
    // covered by temporary status messages.
    statusBar()->addPermanentWidget(m_promptBar, 1);
    statusBar()->setSizeGripEnabled(false);
    BuildMenus();
}

// The bar windows go with the frame after the host: they must not reach it meanwhile.
ViewerMainWindow::~ViewerMainWindow() {
    // Members are destroyed before the QObject base deletes the children, so m_barHost is gone
    // while m_toolBars still lives.
    m_toolBars->SetHost(nullptr);
}

// A check mark is the record of an open projection that the commands keep: a trigger leaves it
// as it was and the command sets it.
QAction* ViewerMainWindow::AddCommand(QWidget* owner, const QString& text, int commandId) {
    // The owner deletes the action. Menus are descendants of the window, so findChildren on the
    // window finds their actions too.
    auto* action = new QAction(text, owner);
    // On a menu this adds a visible item; on the window itself it only makes the shortcut work.
    owner->addAction(action);
    action->setData(commandId);
    const bool checkable = IsProjectionItem(commandId);
    action->setCheckable(checkable);
    // Qt has already flipped the mark when triggered arrives. An unchecked item comes with checked
    // = true and is set back to false; the command then checks it if the projection really opens.
    // setChecked does not emit triggered, so the handler is not entered again.
    connect(action, &QAction::triggered, this, [this, action, commandId, checkable](bool checked) {
        if (checkable) {
            action->setChecked(!checked);
        }
        // Runs after the mark is restored, so the command sees the state from before the click.
        m_onCommand(commandId);
    });
    return action;
}

void ViewerMainWindow::AddMenuItems(QMenu* menu, std::span<const ViewerMenuItem> items) {
    for (const ViewerMenuItem& item : items) {
        if (item.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = AddCommand(menu, QString::fromUtf8(item.text), item.commandId);
        if (item.key != QKeySequence::UnknownKey) {
            action->setShortcut(item.key);
        }
        if (item.needsDocument) {
            // The list only borrows the pointer; the menu owns the action.
            m_documentActions.append(action);
        }
    }
}

// BuildAccelerators must come last: it searches for the menu items, and with none there yet it
// would put a second action for the same command on the window.
void ViewerMainWindow::BuildMenus() {
    AddMenuItems(menuBar()->addMenu(QString::fromUtf8("ﾌｧｲﾙ(&F)")), FileMenu);
    QMenu* view = menuBar()->addMenu(QString::fromUtf8("表示(&V)"));
    for (const Projection& projection : ProjectionTable()) {
        m_documentActions.append(
            AddCommand(view, QString::fromUtf8(projection.menuText), projection.command));
    }
    view->addSeparator();
    // The text after the tab is only shown in the shortcut column; a key is bound by setShortcut
    // alone.
    m_documentActions.append(
        AddCommand(view, QString::fromUtf8("４面\tCtrl+A"), FourProjectionsCommand));
    view->addSeparator();
    m_documentActions.append(
        AddCommand(view, QString::fromUtf8("プレビュー(&P)"), PlaybackCommandId));
    AddMenuItems(menuBar()->addMenu(QString::fromUtf8("ｳｨﾝﾄﾞｳ(&W)")), WindowMenu);
    BuildAccelerators();
}

// The accelerators go on the menu item of their command, else on an action of their own: the
// projection buttons (pressed while checked), print and the display-mode switch.
void ViewerMainWindow::BuildAccelerators() {
    // A command that is already in a menu gets its key there, so the key is greyed together with
    // the item.
    for (const ViewerAccelerator& accelerator : ViewerAccelerators) {
        QAction* action = FindCommand(accelerator.commandId);
        if (action == nullptr) {
            action =
                AddCommand(this, QString::number(accelerator.commandId), accelerator.commandId);
            if (accelerator.commandId != OpenFileCommandId) {
                m_documentActions.append(action);
            }
        }
        // A key 'P' becomes "Ctrl+P". setShortcut replaces an earlier shortcut, so this table wins
        // over the key of the menu table, and the last row wins if a command is listed twice.
        action->setShortcut(
            QKeySequence(QStringLiteral("Ctrl+%1").arg(QChar::fromLatin1(accelerator.key))));
    }
}

void ViewerMainWindow::StartToolBars(shell::BarFieldHandler* field, std::function<void()> refresh) {
    m_toolBars->SetFieldHandler(field);
    m_toolBars->SetPressedStateRefresh(std::move(refresh));
    m_toolBars->StartToolBars();
    // The buttons take the state of the last EnableDocumentCommands call, which is no document
    // before the first one.
    ViewerEnableDocumentCommands(m_toolBars->Buttons(), m_documentsOpen, false);
}

// The client is placed again after the bars are rebuilt, and the document state is applied again
// to their buttons.
void ViewerMainWindow::CreateToolBars() {
    m_toolBars->Model().CreateToolBars();
    m_toolBars->PlaceClient();
    ViewerEnableDocumentCommands(m_toolBars->Buttons(), m_documentsOpen, false);
}

// Both states are noted before anything is hidden. A second call without ShowBarsAfterPreview
// between them would note the hidden state and lose the real one.
void ViewerMainWindow::HideBarsForPreview() {
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // window is not on screen.
    m_promptShownBeforePreview = !statusBar()->isHidden();
    statusBar()->hide();
    const std::vector<shell::BarRecord>& bars = m_toolBars->Model().Records();
    // Only the first bar's record counts, and an empty list means not shown. It is read before
    // RemoveToolBar changes the model.
    m_barShownBeforePreview = !bars.empty() && bars.front().shown != 0;
    m_toolBars->Model().RemoveToolBar(0);
    m_toolBars->PlaceClient();
}

void ViewerMainWindow::ShowBarsAfterPreview() {
    statusBar()->setVisible(m_promptShownBeforePreview);
    if (m_barShownBeforePreview) {
        m_toolBars->Model().ShowBar(0);
        m_toolBars->PlaceClient();
    }
}

// The range is this one command; its own id is passed for pressed and 0 for released.
void ViewerMainWindow::SetBarButtonPressed(int commandId, bool pressed) {
    m_toolBars->Buttons().SetCommandButtonsPressed(commandId, commandId, pressed ? commandId : 0);
}

void ViewerMainWindow::EnableDocumentCommands(bool enable) {
    // Kept for StartToolBars and CreateToolBars, which may make buttons after this call.
    m_documentsOpen = enable;
    for (QAction* action : m_documentActions) {
        action->setEnabled(enable);
    }
    ViewerEnableDocumentCommands(m_toolBars->Buttons(), enable, false);
}

// Goes through every action with the id, where FindCommand stops at the first. A disabled action's
// shortcut is dead too.
void ViewerMainWindow::GreyCommand(int commandId) {
    for (QAction* action : findChildren<QAction*>()) {
        if (action->data().toInt() == commandId) {
            // Off the list, so that the next EnableDocumentCommands(true) does not wake the action
            // again. The loop runs over its own list, so the removal does not disturb it.
            m_documentActions.removeAll(action);
            action->setEnabled(false);
        }
    }
    m_toolBars->Buttons().SetCommandButtonsEnabled(commandId, commandId, false);
}

// Returns the first match. An action without data, such as a separator, reads as 0, so 0 is no id
// to search for.
QAction* ViewerMainWindow::FindCommand(int commandId) const {
    for (QAction* action : findChildren<QAction*>()) {
        if (action->data().toInt() == commandId) {
            return action;
        }
    }
    return nullptr;
}

// Files are handed over in the order of the drop; an address that is not a local file is skipped
// without a message.
void ViewerMainWindow::DropFiles(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            m_onDrop(std::filesystem::path(url.toLocalFile().toStdString()));
        }
    }
}

// Qt delivers the drop only if the entering drag was accepted. Any URL is enough here; DropFiles
// sorts out the local ones.
void ViewerMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void ViewerMainWindow::dropEvent(QDropEvent* event) {
    DropFiles(event->mimeData()->urls());
    event->acceptProposedAction();
}

} // namespace viewer
