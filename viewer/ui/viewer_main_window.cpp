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

#include "shell/ui/prompt_bar_widget.h"
#include "viewer/projection_windows.h"
#include "viewer/viewer_playback.h"
#include "viewer/viewer_save.h"

namespace viewer {

namespace {

// The viewer's prompt bar separators, in average character widths.
constexpr int PromptSeparator1 = 20;
constexpr int PromptSeparator2 = 38;

struct MenuItem {
    const char* text;
    int commandId;
    QKeySequence::StandardKey key;
    bool needsDocument;
};

constexpr std::array<MenuItem, 5> FileMenu = {{
    {"図面を開く(&O)...", OpenFileCommandId, QKeySequence::Open, false},
    {"閉じる(&C)", CloseCommandId, QKeySequence::UnknownKey, true},
    {"上書き保存(&S)", SaveCommand, QKeySequence::Save, true},
    {"名前を付けて保存(&A)...", SaveAsCommand, QKeySequence::UnknownKey, true},
    {"終了(&X)", ExitCommandId, QKeySequence::UnknownKey, false},
}};

struct WindowItem {
    const char* text; // null: a separator
    int commandId;
};

constexpr std::array<WindowItem, 4> WindowMenu = {{
    {"ペン・背景色(&P)...", PenColorsCommandId},
    {nullptr, 0},
    {"重ねて表示(&C)", CascadeWindowsCommand},
    {"並べて表示(&T)", TileWindowsCommand},
}};

// The keys of the projection buttons: Ctrl+1 to Ctrl+6 the first six, then Ctrl+7 and Ctrl+8
// the front and back elevations (1709, 1710), Ctrl+9 and Ctrl+0 the sides (1707, 1708).
constexpr std::array<std::pair<int, const char*>, ProjectionCount> ProjectionKeys = {{
    {1701, "Ctrl+1"},
    {1702, "Ctrl+2"},
    {1703, "Ctrl+3"},
    {1704, "Ctrl+4"},
    {1705, "Ctrl+5"},
    {1706, "Ctrl+6"},
    {1709, "Ctrl+7"},
    {1710, "Ctrl+8"},
    {1707, "Ctrl+9"},
    {1708, "Ctrl+0"},
}};

bool IsProjectionItem(int commandId) {
    return (commandId >= FirstProjectionCommand && commandId <= LastProjectionCommand) ||
           (commandId >= FirstProjectionButton && commandId <= LastProjectionButton);
}

} // namespace

ViewerMainWindow::ViewerMainWindow(CommandHandler onCommand, DropHandler onDrop, QWidget* parent)
    : QMainWindow(parent), m_onCommand(std::move(onCommand)), m_onDrop(std::move(onDrop)) {
    m_mdiArea = new QMdiArea(this);
    setCentralWidget(m_mdiArea);
    m_promptBar = new shell::PromptBarWidget(this);
    m_promptBar->SetSeparators(PromptSeparator1, PromptSeparator2);
    statusBar()->addPermanentWidget(m_promptBar, 1);
    statusBar()->setSizeGripEnabled(false);
    BuildMenus();
}

// A check mark is the record of an open projection that the commands keep: a trigger leaves it
// as it was and the command sets it.
QAction* ViewerMainWindow::AddCommand(QWidget* owner, const QString& text, int commandId) {
    auto* action = new QAction(text, owner);
    owner->addAction(action);
    action->setData(commandId);
    const bool checkable = IsProjectionItem(commandId);
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, [this, action, commandId, checkable](bool checked) {
        if (checkable) {
            action->setChecked(!checked);
        }
        m_onCommand(commandId);
    });
    return action;
}

void ViewerMainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QString::fromUtf8("ファイル(&F)"));
    for (const MenuItem& item : FileMenu) {
        QAction* action = AddCommand(file, QString::fromUtf8(item.text), item.commandId);
        if (item.key != QKeySequence::UnknownKey) {
            action->setShortcut(item.key);
        }
        if (item.needsDocument) {
            m_documentActions.append(action);
        }
    }
    QMenu* view = menuBar()->addMenu(QString::fromUtf8("表示(&V)"));
    for (const Projection& projection : ProjectionTable()) {
        m_documentActions.append(
            AddCommand(view, QString::fromUtf8(projection.menuText), projection.command));
    }
    view->addSeparator();
    QAction* four = AddCommand(view, QString::fromUtf8("４面\tCtrl+A"), FourProjectionsCommand);
    four->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    m_documentActions.append(four);
    view->addSeparator();
    m_documentActions.append(
        AddCommand(view, QString::fromUtf8("プレビュー(&P)"), PlaybackCommandId));
    QMenu* window = menuBar()->addMenu(QString::fromUtf8("ｳｨﾝﾄﾞｳ(&W)"));
    for (const WindowItem& item : WindowMenu) {
        if (item.text == nullptr) {
            window->addSeparator();
            continue;
        }
        QAction* action = AddCommand(window, QString::fromUtf8(item.text), item.commandId);
        if (item.commandId != PenColorsCommandId) {
            m_documentActions.append(action);
        }
    }
    BuildProjectionButtons();
}

// The projection buttons until the viewer has its tool bar: their keys, and their pressed state
// as the actions' check marks.
void ViewerMainWindow::BuildProjectionButtons() {
    for (const auto& [button, key] : ProjectionKeys) {
        QAction* action = AddCommand(this, QString::number(button), button);
        action->setShortcut(QKeySequence(QString::fromLatin1(key)));
        m_documentActions.append(action);
    }
}

void ViewerMainWindow::EnableDocumentCommands(bool enable) {
    for (QAction* action : m_documentActions) {
        action->setEnabled(enable);
    }
}

QAction* ViewerMainWindow::FindCommand(int commandId) const {
    for (QAction* action : findChildren<QAction*>()) {
        if (action->data().toInt() == commandId) {
            return action;
        }
    }
    return nullptr;
}

void ViewerMainWindow::DropFiles(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            m_onDrop(std::filesystem::path(url.toLocalFile().toStdString()));
        }
    }
}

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
