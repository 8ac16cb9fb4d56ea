#pragma once
// The graphic-list browser: a resizable dialog over the main window with the folder tree on the
// left, the thumbnails of the chosen folder's matching files on the right, a splitter between
// them and a column of buttons at the right edge. The open, save, import and delete commands
// run it when their file dialog is left through "表示(&G) >>".

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "engine/files/ui/file_panels.h"
#include "engine/files/ui/graphic_list_tree.h"
#include "engine/files/ui/thumbnail_grid_windows.h"

class QCheckBox;
class QFrame;
class QPushButton;

namespace files {

// Mode 0: the caller reads the chosen file; any other: it writes it.
constexpr int GraphicListReadMode = 0;
constexpr int GraphicListSaveMode = 1;

// The drawing a save mode's memo panel shows; none: no panel.
using GraphicListDrawingSource = std::function<std::optional<SavePanelDrawing>()>;

// What a caller may add to a browse: the drawing of the save panel, what it hears when that panel
// chose the file (whether the panel wrote the memo, so the save leaves it alone), and how the
// dialog is run modally (plain exec when not given).
struct GraphicListHooks {
    GraphicListDrawingSource drawingSource;
    std::function<void(bool memoWritten)> savePanelChose;
    std::function<int(QDialog& dialog)> runModal;
};

class CGraphicListDialog final : public QDialog {
    Q_OBJECT
public:
    CGraphicListDialog(QWidget* parent, const std::string& folder, int mode,
                       GraphicListHooks hooks = {});

    CThumbnailGrid& Grid() { return *m_grid; }
    ShellFolderTree& Tree() { return *m_tree; }
    const std::string& Folder() const { return m_folder; }
    QFrame* SplitterBar() const { return m_bar; }
    int SplitterWidth() const { return m_splitterWidth; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowFolder(const QString& folder);
    void MemoClicked();
    void EnlargedClicked();
    int ButtonColumnLeft() const;
    int DragEdge(int x) const;
    void PlaceGrid(int treeWidth);
    void PlaceButtons();

    ShellFileList m_files;
    ShellFolderTree* m_tree = nullptr;
    CThumbnailGrid* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_memo = nullptr;
    QCheckBox* m_enlarged = nullptr;
    QFrame* m_bar = nullptr;
    std::string m_folder;
    int m_mode;
    GraphicListHooks m_hooks;
    int m_splitterWidth = 2;
    bool m_dragging = false;
};

// Runs the browser on folderBuffer; on OK chosenPath receives the selected file's path. The folder
// last shown goes back into folderBuffer whatever the result. QDialog::Accepted or Rejected.
int BrowseGraphicList(QWidget* parent, std::string& chosenPath, std::string& folderBuffer, int mode,
                      const GraphicListHooks& hooks = {});

} // namespace files
