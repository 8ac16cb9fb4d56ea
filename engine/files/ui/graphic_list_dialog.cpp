/*
 * Puts a folder tree, a thumbnail grid and a column of buttons into one modal dialog and hands the
 * picked file back to the caller. Selecting a folder in the tree leads to ShowFolder, which
 * refills the file list the grid reads and resets the grid's scrolling. OK, a double click in the
 * grid and the memo panels end in accept(), after which BrowseGraphicList takes the path from the
 * grid. The splitter position is stored nowhere but in the tree's own width, which resizeEvent
 * reads back and a finished drag sets.
 */
#include "engine/files/ui/graphic_list_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>

#include "engine/files/path_helpers.h"
#include "engine/files/thumbnail_grid_items.h"

namespace files {

namespace {

// The tree keeps at least this many pixels, and so does the gap before the button column.
constexpr int SplitterMargin = 50;

// Auto-default is off so that a focused button does not take over as the default; Enter stays with
// the OK button, the one given setDefault.
QPushButton* CommandButton(QWidget* parent, const QString& text, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

CGraphicListDialog::CGraphicListDialog(QWidget* parent, const std::string& folder, int mode,
                                       GraphicListHooks hooks)
    : QDialog(parent), m_folder(folder), m_mode(mode), m_hooks(std::move(hooks)) {
    setWindowTitle(
        QStringLiteral("グラフィック一覧　（ネットワークが開かない時は、ネットワークドライブに"
                       "割り当てください）"));
    setSizeGripEnabled(true);
    setMouseTracking(true);
    m_grid = new CThumbnailGrid(this, m_files);
    m_tree = new ShellFolderTree(this);
    m_ok = CommandButton(this, QStringLiteral("了解"), "okButton");
    m_ok->setDefault(true);
    m_cancel = CommandButton(this, QStringLiteral("取消"), "cancelButton");
    m_memo = CommandButton(this, QStringLiteral("メモ(&M)..."), "memoButton");
    m_enlarged = new QCheckBox(QStringLiteral("拡大表示"), this);
    m_enlarged->setObjectName(QStringLiteral("enlargedView"));
    m_enlarged->setChecked(true);
    m_enlarged->hide();
    m_bar = new QFrame(this);
    m_bar->setObjectName(QStringLiteral("splitterBar"));
    m_bar->setFrameShape(QFrame::NoFrame);
    m_bar->setAutoFillBackground(true);
    m_bar->setBackgroundRole(QPalette::Dark);
    m_bar->hide();
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_memo, &QPushButton::clicked, this, &CGraphicListDialog::MemoClicked);
    connect(m_enlarged, &QCheckBox::clicked, this, &CGraphicListDialog::EnlargedClicked);
    // Connected before SelectTreePath below, so selecting the starting folder already fills the
    // list and the grid.
    connect(m_tree, &ShellFolderTree::FolderSelected, this, &CGraphicListDialog::ShowFolder);
    m_grid->SetEnlarged(true);
    const DialogBaseUnits units = BaseUnitsOf(*this);
    if (parent != nullptr) {
        setGeometry(parent->window()->geometry());
    } else {
        // Dialog units: a quarter of the base width across and an eighth of the base height down.
        // With a base of 8 x 16 this gives 412 x 358 pixels.
        resize(206 * units.x / 4, 179 * units.y / 8);
    }
    // Gives the tree its starting half of the window; resizeEvent later takes the splitter
    // position from this width.
    m_tree->setGeometry(0, 0, width() / 2, height());
    // The roots must be in place first, because SelectTreePath searches downwards from them. If
    // the folder cannot be found, nothing is selected and the list stays empty.
    m_tree->FillRoots();
    m_tree->SelectTreePath(QString::fromStdString(m_folder));
}

// m_folder changes only when the folder could be read, so it keeps the last good one. The scroll
// is reset in both cases, because a failed Fill has emptied the list too.
void CGraphicListDialog::ShowFolder(const QString& folder) {
    if (m_files.Fill(folder, FileTypeExtensionBuffer())) {
        m_folder = folder.toStdString();
    }
    m_grid->ResetScroll();
}

void CGraphicListDialog::MemoClicked() {
    const std::string path = m_grid->GetSelectedPath();
    const std::string extension = GetUpperExtension(path);
    // Only a single VUZ or VKT file has a panel; an empty selection or a wildcard pattern ends
    // here.
    if (path.empty() || path.find('*') != std::string::npos ||
        (extension != "VUZ" && extension != "VKT")) {
        return;
    }
    // Ends the browse with the panel's file: the path goes into the grid's selection text before
    // accept() closes the dialog.
    const auto take = [this](const std::filesystem::path& file) {
        m_grid->Model().State().selectionText = file.string();
        accept();
    };
    if (m_mode == GraphicListReadMode) {
        ShowReadFilePanel(this, path, windowTitle(), take);
        return;
    }
    // Without a source, or when the source has no drawing to offer, the save panel is not shown.
    const std::optional<SavePanelDrawing> drawing =
        m_hooks.drawingSource ? m_hooks.drawingSource() : std::nullopt;
    if (!drawing) {
        return;
    }
    ShowWriteFilePanel(
        this, path, *drawing, windowTitle(),
        [this, take](const SavePanelOutcome& outcome, const std::filesystem::path& file) {
            // A panel closed without saving leaves the browser open for another choice.
            if (!outcome.save) {
                return;
            }
            // The caller hears about the memo before the dialog is accepted, so it knows by the
            // time the modal run returns.
            if (m_hooks.savePanelChose) {
                m_hooks.savePanelChose(outcome.memoWritten);
            }
            take(file);
        });
}

// The enlarged view can be switched only while the file-type filter is VKT; with another filter
// the grid keeps its state.
void CGraphicListDialog::EnlargedClicked() {
    if (FileTypeExtensionBuffer() == "VKT") {
        m_grid->SetEnlarged(m_enlarged->checkState() != Qt::Unchecked);
    }
}

// The buttons take 10 units and a half-unit margin at the right, which leaves half a unit free on
// their left. For a width of 800 and a unit of 8 the column starts at 712 and the buttons at 716.
int CGraphicListDialog::ButtonColumnLeft() const {
    return width() - 11 * BaseUnitsOf(*this).x;
}

// The bar's left edge for a pointer at x. The upper limit is applied last and wins when the window
// is too narrow for both margins. With a width of 800, a unit of 8 and a 2-pixel splitter, x = 300
// gives 300, x = 10 gives 51 and x = 700 gives 663.
int CGraphicListDialog::DragEdge(int x) const {
    return std::min(std::max(x - m_splitterWidth / 2, SplitterMargin),
                    ButtonColumnLeft() - SplitterMargin) +
           1;
}

// The strip of m_splitterWidth pixels between tree and grid stays uncovered, so mouse events there
// reach the dialog and can start a drag.
void CGraphicListDialog::PlaceGrid(int treeWidth) {
    const int x = treeWidth + m_splitterWidth;
    m_grid->setGeometry(x, 0, std::max(ButtonColumnLeft() - x, 0), height());
}

void CGraphicListDialog::PlaceButtons() {
    const DialogBaseUnits units = BaseUnitsOf(*this);
    const int left = width() - units.x / 2 - 10 * units.x;
    const int top = units.y / 2;
    const int buttonWidth = 10 * units.x;
    const int buttonHeight = units.y * 3 / 2;
    m_ok->setGeometry(left, top, buttonWidth, buttonHeight);
    m_cancel->setGeometry(left, top + 2 * units.y, buttonWidth, buttonHeight);
    m_memo->setGeometry(left, top + 4 * units.y, buttonWidth, buttonHeight);
}

void CGraphicListDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const DialogBaseUnits units = BaseUnitsOf(*this);
    // The tree keeps its width on a resize and the grid takes up the change. std::clamp needs its
    // lower limit not to exceed the upper one, so a window too narrow for that gets the minimum
    // directly.
    const int widest = width() - 10 * units.x - SplitterMargin;
    const int right = widest < SplitterMargin
                          ? SplitterMargin
                          : std::clamp(m_tree->geometry().right() + 1, SplitterMargin, widest);
    m_tree->setGeometry(0, 0, right, height());
    PlaceGrid(right);
    PlaceButtons();
    m_enlarged->setGeometry(width() - units.x / 2 - 9 * units.x, units.y / 2 + 6 * units.y,
                            10 * units.x, units.y * 3 / 2);
}

void CGraphicListDialog::mousePressEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (event->button() != Qt::LeftButton || x >= ButtonColumnLeft()) {
        QDialog::mousePressEvent(event);
        return;
    }
    // With the mouse grabbed, moves and the release keep coming to the dialog while the pointer is
    // over the tree or the grid.
    grabMouse();
    m_dragging = true;
    const int edge =
        std::min(std::max(x - m_splitterWidth / 2, SplitterMargin), width() - SplitterMargin) + 1;
    m_bar->setGeometry(edge, 0, m_splitterWidth, height());
    m_bar->show();
    // The bar is a sibling of the tree and the grid and has to lie above them to be seen.
    m_bar->raise();
}

void CGraphicListDialog::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    // Moves without a pressed button arrive because of setMouseTracking; they only choose the
    // cursor shape.
    if (!m_dragging) {
        setCursor(x >= ButtonColumnLeft() ? Qt::ArrowCursor : Qt::SplitHCursor);
        return;
    }
    m_bar->move(DragEdge(x), 0);
}

void CGraphicListDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    m_bar->hide();
    releaseMouse();
    m_dragging = false;
    // Tree and grid are resized only now; during the drag just the bar moved. Taking off half the
    // splitter turns the bar's smallest edge of 51 into a tree width of 50, which is
    // SplitterMargin.
    const int treeWidth = DragEdge(event->position().toPoint().x()) - m_splitterWidth / 2;
    m_tree->setGeometry(0, 0, treeWidth, height());
    PlaceGrid(treeWidth);
    PlaceButtons();
}

// chosenPath is left untouched unless the dialog was accepted. The dialog is local, so path and
// folder are copied out before it goes away.
int BrowseGraphicList(QWidget* parent, std::string& chosenPath, std::string& folderBuffer, int mode,
                      const GraphicListHooks& hooks) {
    CGraphicListDialog dialog(parent, folderBuffer, mode, hooks);
    const int result = hooks.runModal ? hooks.runModal(dialog) : dialog.exec();
    if (result == QDialog::Accepted) {
        chosenPath = dialog.Grid().GetSelectedPath();
    }
    folderBuffer = dialog.Folder();
    return result;
}

} // namespace files
