/*
 * Builds the main window, with its document area above the prompt bar, and its menus, and passes
 * each chosen menu entry to one command handler as a number. The id is also stored in the action,
 * where the availability check finds it later. Two rules set whether an entry is enabled: entries
 * that need a document are switched as a group, and commands the availability check reports are
 * greyed again whenever their menu opens. Closing the window is put to a handler that can refuse
 * it.
 */
#include "engine/shell/ui/main_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QVBoxLayout>

#include "engine/shell/shell_texts.h"
#include "engine/shell/ui/prompt_bar_widget.h"

namespace shell {

MainWindow::MainWindow(CommandHandler onCommand, QWidget* parent)
    : QMainWindow(parent), m_onCommand(std::move(onCommand)) {
    // Only the pointer is passed on, so the title text must end in a null character.
    setWindowTitle(QString::fromUtf8(ShellText(ProgramTitleText).data()));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_promptBar = new PromptBarWidget(central);
    // Stretch 1 gives the spare height to the document area, while the prompt bar keeps its own.
    layout->addWidget(m_mdiArea, 1);
    layout->addWidget(m_promptBar);
    setCentralWidget(central);
    BuildMenus();
    // Must follow BuildMenus, which fills the list of actions switched here; the window starts
    // without a document.
    EnableDocumentCommands(false);
    resize(1024, 720);
}

QAction* MainWindow::AddCommand(QMenu* menu, const QString& text, int commandId,
                                const QKeySequence& keys) {
    QAction* action = menu->addAction(text);
    action->setShortcut(keys);
    action->setData(commandId);
    // The handler is called unchecked, so the window must be built with a callable one. With this
    // as context, the connection ends with the window.
    connect(action, &QAction::triggered, this, [this, commandId] { m_onCommand(commandId); });
    return action;
}

void MainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    AddCommand(file, QStringLiteral("新規作成(&N)..."), NewDrawingCommand, QKeySequence::New);
    AddCommand(file, QStringLiteral("図面を開く(&O)..."), OpenDrawingCommand, QKeySequence::Open);
    AddCommand(file, QStringLiteral("DWG・DXFファイルを開く..."), OpenDwgDxfCommand);
    AddCommand(file, QStringLiteral("DWG・DXFファイルを現尺で開く..."), OpenDwgDxfFullScaleCommand);
    AddCommand(file, QStringLiteral("EXCELファイルを開く..."), OpenExcelCommand);
    AddCommand(file, QStringLiteral("PDFファイルを開く..."), OpenPdfCommand);
    file->addSeparator();
    // An entry that makes sense only with a document open must be added to m_documentActions, or
    // it stays enabled without one.
    m_documentActions << AddCommand(file, QStringLiteral("閉じる(&C)"), CloseCommand);
    file->addSeparator();
    m_documentActions << AddCommand(file, QStringLiteral("名前を付けて保存(&A)..."), SaveAsCommand);
    m_documentActions << AddCommand(file, QStringLiteral("上書き保存(&S)"), SaveCommand,
                                    QKeySequence::Save);
    m_documentActions << AddCommand(file, QStringLiteral("エクスポート..."), ExportCommand);
    file->addSeparator();
    AddCommand(file, QStringLiteral("終了(&X)"), ExitCommand);

    QMenu* window = menuBar()->addMenu(QStringLiteral("ｳｨﾝﾄﾞｳ(&W)"));
    m_documentActions << AddCommand(window, QStringLiteral("重ねて表示(&C)"), CascadeCommand);
    m_documentActions << AddCommand(window, QStringLiteral("並べて表示(&T)"), TileCommand);

    QMenu* help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    AddCommand(help, QStringLiteral("CORVEXのヘルプ(&H)"), HelpCommand);
    AddCommand(help, QStringLiteral("ホームページ"), HomePageCommand);
    AddCommand(help, QStringLiteral("ユーティリティ"), UtilityProgramCommand);
    help->addSeparator();
    AddCommand(help, QStringLiteral("CORVEX について(&A)..."), AboutCommand);
}

void MainWindow::EnableDocumentCommands(bool enable) {
    for (QAction* action : m_documentActions) {
        action->setEnabled(enable);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A handler that returns false keeps the window open; with no handler set, the close goes
    // ahead.
    if (m_onClose && !m_onClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

// Goes through the menus that exist now, so it must run after BuildMenus, and it looks only at
// their direct entries, not at submenus.
void MainWindow::SetCommandAvailability(std::function<bool(int commandId)> withoutRoutine) {
    m_withoutRoutine = std::move(withoutRoutine);
    for (QAction* entry : menuBar()->actions()) {
        QMenu* menu = entry->menu();
        if (menu == nullptr) {
            continue;
        }
        // This only disables. EnableDocumentCommands(true) also enables document entries that the
        // check reports, so the check runs again each time the menu is about to show. Separators
        // carry no data and are passed over.
        auto grey = [this, menu] {
            for (QAction* action : menu->actions()) {
                if (action->data().isValid() && m_withoutRoutine(action->data().toInt())) {
                    action->setEnabled(false);
                }
            }
        };
        connect(menu, &QMenu::aboutToShow, this, grey);
        // Run once at once, so that reported commands are grey, and their shortcuts dead, before a
        // menu is first opened.
        grey();
    }
}

} // namespace shell
