/*
 * Reads folders from disk for the browser, as a flat filtered list and as a tree that is filled
 * level by level. Each tree item carries its folder path and a mark that its subfolders were read,
 * and both the user's expanding and SelectTreePath fill it through FillLevel. A change of the
 * current item, by the user or by SelectTreePath, is announced with FolderSelected. FillRoots has
 * to run before SelectTreePath, which starts from the top-level items.
 */
#include "engine/files/ui/graphic_list_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QStorageInfo>

#include "engine/files/thumbnail_grid_items.h"
#include "engine/model/view_update_sink.h"

namespace files {

namespace {

constexpr int FolderRole = Qt::UserRole;
constexpr int FilledRole = Qt::UserRole + 1;

// Shared by the expander test and the reading of a level, so both see the same folders. QDir
// leaves out hidden folders unless they are asked for.
constexpr QDir::Filters SubfolderFilter = QDir::Dirs | QDir::NoDotAndDotDot;

// Stops at the first subfolder found, which is cheaper than listing the folder.
bool HasSubfolders(const QString& folder) {
    return QDirIterator(folder, SubfolderFilter).hasNext();
}

// Resolves links and dot segments so that two spellings of one folder compare equal; a folder that
// does not exist gives an empty string.
QString Canonical(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QString() : canonical;
}

// The number of folder steps from root down to path, -1 when path is not inside root.
int DepthBelow(const QString& root, const QString& path) {
    if (root.isEmpty()) {
        return -1; // a folder that went away on the way
    }
    if (path == root) {
        return 0;
    }
    // The closing slash keeps /home/ab from counting as inside /home/a. With the root /home, the
    // path /home/ann/pics gives 2.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix)) {
        return -1;
    }
    return static_cast<int>(
        path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
}

} // namespace

bool ShellFileList::Fill(const QString& folder, const std::string& filter) {
    const model::WaitCursorScope wait;
    // Emptied before the check, so a missing folder leaves an empty list rather than the previous
    // folder's files.
    m_items.clear();
    const QDir dir(folder);
    if (!dir.exists()) {
        return false;
    }
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (ItemPassesFilter(entry.fileName().toStdString(), entry.isDir(), filter)) {
            m_items.append(entry);
        }
    }
    return true;
}

ShellFolderTree::ShellFolderTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("folderTree"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    connect(this, &QTreeWidget::itemExpanded, this, &ShellFolderTree::Expanding);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                // There may be no current item, for instance after the tree is cleared.
                if (current != nullptr) {
                    emit FolderSelected(FolderOf(current));
                }
            });
}

QString ShellFolderTree::FolderOf(const QTreeWidgetItem* item) {
    return item->data(0, FolderRole).toString();
}

QTreeWidgetItem* ShellFolderTree::AddFolderItem(QTreeWidgetItem* parent, const QString& text,
                                                const QString& folder) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, FolderRole, folder);
    item->setIcon(0, QFileIconProvider().icon(QFileIconProvider::Folder));
    // The expander is decided by looking on disk, since the item has no children until its level
    // is read; without it an unread folder could not be opened.
    item->setChildIndicatorPolicy(HasSubfolders(folder)
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return item;
}

void ShellFolderTree::FillRoots() {
    const model::WaitCursorScope wait;
    clear();
    QStringList roots{QDir::rootPath()};
    // The home folder or a volume may be the root folder itself; each path becomes a root only
    // once.
    if (!roots.contains(QDir::homePath())) {
        roots.append(QDir::homePath());
    }
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Containers mount single files too; only folders can be roots.
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir() &&
            !roots.contains(volume.rootPath())) {
            roots.append(volume.rootPath());
        }
    }
    for (const QString& root : roots) {
        const QString name = root == QDir::homePath() ? QDir(root).dirName() : root;
        AddFolderItem(nullptr, name, root);
    }
}

int ShellFolderTree::FillLevel(QTreeWidgetItem* item) {
    if (item->data(0, FilledRole).toBool()) {
        return item->childCount();
    }
    const model::WaitCursorScope wait;
    const QDir dir(FolderOf(item));
    const QFileInfoList folders = dir.entryInfoList(SubfolderFilter, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& folder : folders) {
        AddFolderItem(item, folder.fileName(), folder.absoluteFilePath());
    }
    // A folder without subfolders is not marked as read, so the next call looks again. That adds
    // no duplicates, as nothing was inserted.
    item->setData(0, FilledRole, !folders.isEmpty());
    return static_cast<int>(folders.size());
}

void ShellFolderTree::Expanding(QTreeWidgetItem* item) {
    if (FillLevel(item) == 0) {
        // Nothing to show: the folder stays closed and is read again at the next try.
        collapseItem(item);
    }
}

bool ShellFolderTree::SelectTreePath(const QString& path) {
    const QString target = Canonical(path);
    if (target.isEmpty() || !QFileInfo(target).isDir()) {
        return false;
    }
    QTreeWidgetItem* item = nullptr;
    // Several roots may contain the target, and the nearest wins. For /home/ann/pics the root / is
    // 3 steps away and /home/ann only 1, so the search starts at the home folder.
    int bestDepth = -1;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const int depth = DepthBelow(Canonical(FolderOf(topLevelItem(i))), target);
        if (depth >= 0 && (item == nullptr || depth < bestDepth)) {
            item = topLevelItem(i);
            bestDepth = depth;
        }
    }
    // Goes down one level per round into the child that contains the target. When no child does,
    // for example below a hidden folder, item becomes null and the search fails, with the levels
    // opened so far left open.
    while (item != nullptr && Canonical(FolderOf(item)) != target) {
        FillLevel(item);
        // This also runs Expanding, whose FillLevel finds the level already read and returns at
        // once.
        expandItem(item);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && next == nullptr; ++i) {
            if (DepthBelow(Canonical(FolderOf(item->child(i))), target) >= 0) {
                next = item->child(i);
            }
        }
        item = next;
    }
    if (item == nullptr) {
        return false;
    }
    expandItem(item);
    // Emits FolderSelected if the current item changes, so the file list is filled before this
    // method returns.
    setCurrentItem(item);
    return true;
}

} // namespace files
