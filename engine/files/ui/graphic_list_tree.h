#pragma once
// The folder tree and the hidden file list of the graphic-list browser. The tree's roots are the
// root folder, the home folder and the mounted volumes; a folder's subfolders are read when it is
// first expanded, and a folder in which none are found refuses to open (and is read again at the
// next try). The file list holds the entries of the selected folder that pass the program-wide
// file-type filter, folders first, then by name. Reading a folder shows the wait cursor.

#include <QFileInfoList>
#include <QTreeWidget>
#include <string>

namespace files {

class ShellFileList {
public:
    // Empties the list and fills it from folder; false when the folder cannot be read.
    bool Fill(const QString& folder, const std::string& filter);
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    const QFileInfo& Item(int index) const { return m_items[index]; }

private:
    QFileInfoList m_items;
};

class ShellFolderTree final : public QTreeWidget {
    Q_OBJECT
public:
    explicit ShellFolderTree(QWidget* parent);

    // Empties the tree and inserts the roots.
    void FillRoots();
    // Opens the tree down to the folder and selects it; false, leaving the selection alone, when
    // the folder does not exist or cannot be reached from a root.
    bool SelectTreePath(const QString& path);
    // The folder of a tree item.
    static QString FolderOf(const QTreeWidgetItem* item);

signals:
    void FolderSelected(const QString& folder);

private:
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& text,
                                   const QString& folder);
    // Reads the item's subfolders once; the number inserted.
    int FillLevel(QTreeWidgetItem* item);
    void Expanding(QTreeWidgetItem* item);
};

} // namespace files
