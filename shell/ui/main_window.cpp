/*
 * Builds the main window and its menus, and sends each chosen item's command id to the one handler
 * given to the constructor. The fixed menus come from constant tables, which BuildMenus turns into
 * actions; those marked as needing a drawing are collected in m_documentActions and switched
 * together. The recent files and the list of drawing windows are added behind the fixed items and
 * replaced as a whole. An item's id is kept as the action's data, which is how later searches and
 * the greying find it.
 */
#include "shell/ui/main_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <span>
#include <string>

#include "engine/display/rulers.h"
#include "engine/display/view_memories.h"
#include "engine/settings/shell_texts.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"
#include "shell/recent_files.h"
#include "shell/ui/prompt_bar_widget.h"
#include "shell/ui/tool_bar_windows.h"

namespace shell {

// Ends with the state of a program without a drawing: the document commands are off until
// EnableDocumentCommands(true).
MainWindow::MainWindow(CommandHandler onCommand, QWidget* parent)
    : QMainWindow(parent), m_onCommand(std::move(onCommand)) {
    setWindowTitle(QString::fromUtf8(settings::ShellText(settings::ProgramTitleText).data()));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The buttons go through m_onCommand as the menus do, so a command takes the same path from
    // either place.
    m_toolBars = new ToolBarFrame([this](int id) { m_onCommand(id); }, central);
    m_mdiArea = new QMdiArea(m_toolBars);
    m_toolBars->SetClient(m_mdiArea);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_promptBar = new PromptBarWidget(central);
    layout->addWidget(m_toolBars, 1);
    layout->addWidget(m_promptBar);
    setCentralWidget(central);
    BuildMenus();
    // Needs both the tool bars and the actions that BuildMenus collected, so it comes after them.
    EnableDocumentCommands(false);
    resize(1024, 720);
}

namespace {

constexpr std::string_view FrameSection = "Condition";
constexpr std::string_view FrameSizeKey = "FrameSize";
// A kept size below this is no size a user left the window at.
constexpr QSize SmallestFrameSize(320, 240);

// One item of a menu; an item without text is a separator, an item with a submenu opens it.
struct MenuItem {
    // Also tells separators apart in AddMenuItems, so each real item needs a text.
    const char* text = nullptr;
    // Stays 0 for separators and for items that open a submenu; neither sends a command.
    int commandId = 0;
    // An upper-case letter or a digit, because it is cast straight to Qt::Key, whose values for
    // these are the character codes.
    char controlKey = 0; // the accelerator Ctrl + this key, 0 none
    // Puts the item into m_documentActions, so that it is greyed while no drawing is open.
    bool needsDrawing = false;
    bool withShift = false; // the accelerator is Ctrl + Shift + the key
    // A view of another table, which must outlive the menu building; the constant tables here do.
    std::span<const MenuItem> submenu = {};
};

struct MenuDefinition {
    const char* title;
    std::span<const MenuItem> items;
};

constexpr MenuItem Separator{};

// The values go by position: {text, 1003, 'I', true} means command 1003 with Ctrl+I, only with a
// drawing. An item without a key that needs a drawing has to write the 0, or true would land in
// controlKey.
constexpr MenuItem FileItems[] = {
    {"新規作成(&N)...", NewDrawingCommand, 'N'},
    {"インポート(&I)", 1003, 'I', true},
    {"図面を開く(&O)...", OpenDrawingCommand, 'O'},
    {"DWG・DXFファイルを開く(&D)...", OpenDwgDxfCommand},
    {"DWG・DXFファイルを現尺で開く(&G)...", OpenDwgDxfFullScaleCommand},
    {"EXCELファイルを開く(&E)...", OpenExcelCommand},
    {"PDFファイルを開く(&F)...", OpenPdfCommand},
    Separator,
    {"シンボルの新規作成(&Y)...", NewSymbolCommand},
    {"シンボルを開く(&B)...", OpenSymbolCommand},
    Separator,
    {"図面削除(&R)...", DeleteDrawingFileCommand},
    Separator,
    {"閉じる(&C)", CloseCommand, 0, true},
    Separator,
    {"名前を付けて保存(&A)...", SaveAsCommand, 0, true},
    {"上書き保存(&S)", SaveCommand, 'S', true},
    {"エクスポート(&T)...", ExportCommand, 0, true},
    {"ＰＤＦで保存(&K)...", 1303, 0, true},
    {"ベクトル化ツール(&Z)...", VectorizingToolCommand},
    Separator,
    {"ＣＡＭ出力(&L)", 1030, 'L', true},
    {"データプレビュー(&W)...", 1032, 0, true},
    Separator,
    {"印刷ﾌﾟﾚﾋﾞｭｰ(&V)...", 1036, 'V', true},
    {"印刷(&P)...", 1020, 'P', true},
    Separator,
    {"設定(&U)...", 1589},
    {"ベースレイヤ名の変更(&M)...", 1164},
    Separator,
    {"終了(&X)", ExitCommand},
};

// Esc of step back belongs to the drawing window's keys; the menu only names it.
constexpr MenuItem EditItems[] = {
    {"アンドゥ(&U)", 1137, 'Z', true},
    {"リドゥ(&R)", 1140, 'Y', true},
    Separator,
    {"前戻り(&B)\tESC", 1138, 0, true},
    {"指定終了(&E)", 1139, 'E', true},
    Separator,
    {"コピー(&C)", CopyDrawingCommand, 0, true},
    {"貼り付け(&P)", PasteDrawingCommand, 0, true},
};

// The view memories: Ctrl + the slot's digit recalls, Ctrl + Shift + the digit stores.
constexpr MenuItem StoreViewItems[] = {
    {"画面記憶 &1", 8212, '1', true, true}, {"画面記憶 &2", 8213, '2', true, true},
    {"画面記憶 &3", 8214, '3', true, true}, {"画面記憶 &4", 8215, '4', true, true},
    {"画面記憶 &5", 8216, '5', true, true}, {"画面記憶 &6", 8217, '6', true, true},
    {"画面記憶 &7", 8218, '7', true, true}, {"画面記憶 &8", 8219, '8', true, true},
    {"画面記憶 &9", 8220, '9', true, true}, {"画面記憶 &0", 8211, '0', true, true},
};

// The ids do not run in step with the store items: slots 1 to 9 are 8201 to 8209 here and 8212 to
// 8220 there, but slot 0 is 8210 here and 8211 there. No fixed offset leads from one to the other.
constexpr MenuItem RecallViewItems[] = {
    {"画面呼出 &1", 8201, '1', true}, {"画面呼出 &2", 8202, '2', true},
    {"画面呼出 &3", 8203, '3', true}, {"画面呼出 &4", 8204, '4', true},
    {"画面呼出 &5", 8205, '5', true}, {"画面呼出 &6", 8206, '6', true},
    {"画面呼出 &7", 8207, '7', true}, {"画面呼出 &8", 8208, '8', true},
    {"画面呼出 &9", 8209, '9', true}, {"画面呼出 &0", 8210, '0', true},
};

// The two submenu rows fill command, key and shift with 0, 0 and false only to reach the last
// field. Their true greys the submenu's entry itself.
constexpr MenuItem ViewItems[] = {
    {"メインレイヤ表示(&H)", 11025, 'H', true},
    {"サブレイヤ表示(&F)", 11026, 'F', true},
    {"サブレイヤ編集 (&G)", 11027, 'G', true},
    {"詳細表示(&T)", 11028, 'T', true},
    {"線幅表示(&W)", 11029, 'W', true},
    {"スナップ(&Q)", SnapSwitchCommand, 'Q', true},
    Separator,
    {"再描画(&R)", 1110, 'R', true},
    {"全表示画面(&B)", WholeSheetCommand, 0, true},
    {"拡大(&A)", ZoomWindowCommand, 0, true},
    Separator,
    {"前画面(&P)", display::RecallPreviousViewCommand, 0, true},
    {"前画面の記憶(&K)", display::StorePreviousViewCommand, 0, true},
    {"画面記憶(&M)", 0, 0, true, false, StoreViewItems},
    {"画面呼出(&C)", 0, 0, true, false, RecallViewItems},
    {"定規表示の切替(&U)", display::CycleRulerModeCommand, 0, true},
    Separator,
    {"座標情報(&I)", CoordinateInformationCommand},
};

constexpr MenuItem DrawItems[] = {
    {"単直線(&L)", 2012, 0, true},
    {"連続線(&B)", 2011, 0, true},
    {"指定角度線(&A)", 2015, 0, true},
    {"円弧・３点(通過点)(&P)", 3045, 0, true},
    {"円弧・中心と半径(&R)", 3021, 0, true},
    {"座標取り込み(&I)...", 4205, 0, true},
    Separator,
    {"削除(&D)", 5000, 0, true},
    {"全データ削除(&G)", 5201, 0, true},
    {"用紙外データ削除(&Y)", 5202, 0, true},
    {"重複データ削除(&K)", 5203, 0, true},
    {"複写(&C)", 5010, 0, true},
    {"移動(&M)", 5040, 0, true},
    {"拡大縮小回転移動(&Z)", 5041, 0, true},
    Separator,
    {"要素の延長短縮(&S)", 4209, 0, true},
    {"線分の延長(&E)", 5092, 0, true},
    {"線分のカット(&V)", 5091, 0, true},
    {"オフセット(&O)", 5521, 0, true},
    Separator,
    {"要素の順送り(&W)", 8146, 0, true},
};

constexpr MenuItem MachiningItems[] = {
    {"パラメータの一覧(&I)...", 1590, 0, true},
    {"パラメータの一括変更(&A)", 5101, 0, true},
    Separator,
    {"パラメータの変更(&R)", 5102, 0, true},
    {"折れ線化(&N)", 5556, 0, true},
    {"折れ線１本化(&O)", 5557, 0, true},
    Separator,
    {"カット順の変更(&S)", 4206, 0, true},
    {"カット順の反転(&H)...", 4207, 0, true},
    {"カット順の最適化(&P)", 4208, 0, true},
    Separator,
    {"２点間距離(&B)", 5631, 0, true},
};

// BuildMenus recognises the Window menu by the address of this table, and the list of open windows
// follows these items.
constexpr MenuItem WindowItems[] = {
    {"ペン・背景色(&P)...", 6031},
    Separator,
    {"重ねて表示(&C)", CascadeCommand, 0, true},
    {"並べて表示(&T)", TileCommand, 0, true},
};

// None of these needs a drawing, so the document switch leaves them on.
constexpr MenuItem HelpItems[] = {
    {"CORVEXのヘルプ(&H)", HelpCommand},           {"ホームページ(&O)", HomePageCommand},
    {"ユーティリティ(&U)", UtilityProgramCommand}, Separator,
    {"CORVEX について(&A)...", AboutCommand},
};

// The order is that of the menu bar. The File menu must stay first, since BuildMenus takes the
// first menu as the place of the recent files.
constexpr MenuDefinition Menus[] = {
    {"ﾌｧｲﾙ(&F)", FileItems}, {"編集(&E)", EditItems},      {"表示(&V)", ViewItems},
    {"作図(&D)", DrawItems}, {"加工(&P)", MachiningItems}, {"ｳｨﾝﾄﾞｳ(&W)", WindowItems},
    {"ﾍﾙﾌﾟ(&H)", HelpItems},
};

// Searches depth first in menu order and returns the first match, or null. An entry with a submenu
// is entered but never matched itself. Separators carry no data; without the isValid test they
// would read as command 0.
QAction* FindAction(const QList<QAction*>& actions, int commandId) {
    for (QAction* action : actions) {
        if (action->menu() != nullptr) {
            if (QAction* found = FindAction(action->menu()->actions(), commandId)) {
                return found;
            }
        } else if (action->data().isValid() && action->data().toInt() == commandId) {
            return action;
        }
    }
    return nullptr;
}

// Adds the items to the menu; the items that need a drawing join documentActions.
void AddMenuItems(QMenu* menu, std::span<const MenuItem> items, QList<QAction*>& documentActions,
                  const MainWindow::CommandHandler& onCommand) {
    for (const MenuItem& item : items) {
        if (item.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        if (!item.submenu.empty()) {
            QMenu* submenu = menu->addMenu(QString::fromUtf8(item.text));
            // The submenu's own items join documentActions by their own flags. They need that
            // besides the greyed entry, because shortcuts such as Ctrl+1 work without opening the
            // submenu.
            AddMenuItems(submenu, item.submenu, documentActions, onCommand);
            if (item.needsDrawing) {
                documentActions << submenu->menuAction();
            }
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        if (item.controlKey != 0) {
            const Qt::KeyboardModifiers modifiers =
                item.withShift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
            // 'S' gives Ctrl+S; '1' with withShift gives Ctrl+Shift+1.
            action->setShortcut(QKeySequence(modifiers | static_cast<Qt::Key>(item.controlKey)));
        }
        action->setData(item.commandId);
        // The handler is captured by reference, so onCommand must live as long as the menu.
        // BuildMenus passes the window's member m_onCommand, not a temporary.
        QObject::connect(action, &QAction::triggered, menu,
                         [&onCommand, id = item.commandId] { onCommand(id); });
        if (item.needsDrawing) {
            documentActions << action;
        }
    }
}

} // namespace

void MainWindow::BuildMenus() {
    for (const MenuDefinition& definition : Menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(definition.title));
        // True for the first table entry only, which is the File menu.
        if (m_fileMenu == nullptr) {
            m_fileMenu = menu;
        }
        // Compares the address of the table, not its title, so the title can change freely.
        if (definition.items.data() == std::data(WindowItems)) {
            m_windowMenu = menu;
            // The list is made anew at each opening, so it shows the windows, titles and active
            // window of that moment.
            connect(menu, &QMenu::aboutToShow, this, &MainWindow::ListDrawingWindows);
        }
        AddMenuItems(menu, definition.items, m_documentActions, m_onCommand);
    }
}

// For a drawing opened or the last one closed: the buttons and the menus change together.
// EnableDocumentMenus alone leaves the buttons as they are.
void MainWindow::EnableDocumentCommands(bool enable) {
    m_toolBars->Buttons().EnableDocumentCommands(enable);
    EnableDocumentMenus(enable);
}

void MainWindow::EnableDocumentMenus(bool enable) {
    for (QAction* action : m_documentActions) {
        // Both conditions must hold, so opening a drawing does not bring back a command that has
        // no routine.
        action->setEnabled(enable && !WithoutRoutine(action));
    }
}

// False until SetCommandAvailability has given the test, so nothing is greyed for this reason
// before then. Entries that open a submenu carry no data and are also never counted.
bool MainWindow::WithoutRoutine(const QAction* action) const {
    return m_withoutRoutine && action->data().isValid() && m_withoutRoutine(action->data().toInt());
}

// Walks the live menus, not the tables, so the recent-file entries are found by their ids as well.
QAction* MainWindow::FindCommand(int commandId) const {
    return FindAction(menuBar()->actions(), commandId);
}

void MainWindow::SetCommandChecked(int commandId, bool checked) {
    if (QAction* action = FindCommand(commandId)) {
        // Qt shows a mark only on a checkable action, hence this order. From then on a click flips
        // the mark before the command is sent, so the caller has to set the state it wants
        // afterwards.
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

void MainWindow::SetRecentFiles(const std::vector<std::string>& paths) {
    // The old separator is in this list too, so repeated calls do not pile up separators.
    for (QAction* action : m_recentActions) {
        m_fileMenu->removeAction(action);
        // Deleted later, not at once, because the list may be replaced while one of these entries
        // is still sending its triggered signal.
        action->deleteLater();
    }
    m_recentActions.clear();
    m_recentActions << m_fileMenu->addSeparator();
    if (paths.empty()) {
        QAction* none = m_fileMenu->addAction(QStringLiteral("最新のﾌｧｲﾙ"));
        // The placeholder has no id and no connection, so it can send nothing.
        none->setEnabled(false);
        m_recentActions << none;
        return;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        // The index in paths is all the handler learns, so its own list must have the same order:
        // the third path sends FirstRecentFileCommand + 2.
        const int commandId = FirstRecentFileCommand + static_cast<int>(i);
        // "&" in a path would turn the next letter into the item's key.
        QString label = QString::fromStdString(paths[i]).replace(QLatin1Char('&'), "&&");
        // The label goes in last, so a "%1" inside a path is not taken for a place to fill. For i
        // = 0 and "/d/a.dxf" the item reads "&1 /d/a.dxf", with 1 as its key.
        QAction* action = m_fileMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        action->setData(commandId);
        connect(action, &QAction::triggered, this, [this, commandId] { m_onCommand(commandId); });
        m_recentActions << action;
    }
}

// Runs just before the Window menu shows. The old entries and their separator go first; with no
// window open nothing is added, so no separator is left hanging at the end.
void MainWindow::ListDrawingWindows() {
    for (QAction* action : m_windowListActions) {
        m_windowMenu->removeAction(action);
        action->deleteLater();
    }
    m_windowListActions.clear();
    // In the area's default order, which is that of creation, so a window's number does not change
    // when another one is activated.
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (windows.isEmpty()) {
        return;
    }
    m_windowListActions << m_windowMenu->addSeparator();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        // Doubled as in the recent files, so that an "&" in a title shows as itself.
        QString title = window->windowTitle().replace(QLatin1Char('&'), "&&");
        QAction* action = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        action->setCheckable(true);
        action->setChecked(window == m_mdiArea->activeSubWindow());
        connect(action, &QAction::triggered, this,
                [this, window] { m_mdiArea->setActiveSubWindow(window); });
        m_windowListActions << action;
    }
}

void MainWindow::CascadeDrawingWindows() {
    // The area's cascade sizes each window to its size hint, which for a drawing window is its
    // smallest usable canvas; the windows keep the cascade's places and get two thirds of the area.
    m_mdiArea->cascadeSubWindows();
    const QSize area = m_mdiArea->viewport()->size();
    const QSize usable(area.width() * 2 / 3, area.height() * 2 / 3);
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        // Resizing a minimised or maximised window would disturb that state, and hidden ones have
        // no place in the cascade.
        if (window->isVisible() && !window->isMinimized() && !window->isMaximized()) {
            // Only enlarges, each side for itself: in an area of 1200 by 900 the usable size is
            // 800 by 600, and a window of 500 by 700 becomes 800 by 700.
            window->resize(window->size().expandedTo(usable));
        }
    }
}

void MainWindow::SaveFrameSize() const {
    // While maximised, size() would be that of the whole screen; normalGeometry is the size the
    // window returns to.
    const QSize size = isMaximized() ? normalGeometry().size() : this->size();
    if (size.isValid()) {
        platform::ProfilePutTextIfChanged(FrameSection, FrameSizeKey,
                                          std::to_string(size.width()) + "," +
                                              std::to_string(size.height()));
    }
}

// Leaves the window at its present size when there is no usable text, so it is meant to follow the
// constructor's default of 1024 by 720.
void MainWindow::RestoreFrameSize() {
    const std::string kept = platform::ProfileGetText(FrameSection, FrameSizeKey, "", 64);
    const size_t comma = kept.find(',');
    // Also the way out on a first run, when the setting is missing and the empty default comes
    // back.
    if (comma == std::string::npos) {
        return;
    }
    QSize size(platform::TextToInt(std::string_view(kept).substr(0, comma)),
               platform::TextToInt(std::string_view(kept).substr(comma + 1)));
    if (const QScreen* shown = screen()) {
        // Cuts each side for itself: "5000,900" with 1920 by 1040 free gives 1920 by 900.
        size = size.boundedTo(shown->availableSize());
    }
    // Tested after the cut, and both sides must pass: "200,900" is dropped as a whole, not widened
    // to 320.
    if (size.width() >= SmallestFrameSize.width() && size.height() >= SmallestFrameSize.height()) {
        resize(size);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The questions of the close come up without a tip over them.
    m_toolBars->CloseToolTip();
    // Without a handler the window simply closes. A handler that returns false, for example after
    // a cancelled question, keeps the window and the program open.
    if (m_onClose && !m_onClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

// Stores the test for EnableDocumentMenus as well and applies it to the direct items of each menu.
// It only switches items off; those that need a drawing come on again through EnableDocumentMenus.
void MainWindow::SetCommandAvailability(std::function<bool(int commandId)> withoutRoutine) {
    m_withoutRoutine = std::move(withoutRoutine);
    for (QAction* entry : menuBar()->actions()) {
        QMenu* menu = entry->menu();
        if (menu == nullptr) {
            continue;
        }
        auto grey = [this, menu] {
            for (QAction* action : menu->actions()) {
                if (WithoutRoutine(action)) {
                    action->setEnabled(false);
                }
            }
        };
        // Asked again at each opening, since the answer of the test may have changed.
        connect(menu, &QMenu::aboutToShow, this, grey);
        // Applied at once too, because a shortcut works without its menu ever being opened.
        grey();
    }
}

} // namespace shell
