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

void ViewerMainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QString::fromUtf8("ファイル(&F)"));
    for (const MenuItem& item : FileMenu) {
        QAction* action = file->addAction(QString::fromUtf8(item.text));
        action->setData(item.commandId);
        if (item.key != QKeySequence::UnknownKey) {
            action->setShortcut(item.key);
        }
        const int id = item.commandId;
        connect(action, &QAction::triggered, this, [this, id] { m_onCommand(id); });
        if (item.needsDocument) {
            m_documentActions.append(action);
        }
    }
}

void ViewerMainWindow::EnableDocumentCommands(bool enable) {
    for (QAction* action : m_documentActions) {
        action->setEnabled(enable);
    }
}

QAction* ViewerMainWindow::FindCommand(int commandId) const {
    for (QAction* action : menuBar()->findChildren<QAction*>()) {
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
