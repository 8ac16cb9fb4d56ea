#pragma once
// The tool-bar definition dialog "ツールバーの定義": the icon groups and the palette of the
// selected group's icons, which are dragged onto the bars; while it is open the bars are in
// definition mode.

#include <QDialog>
#include <vector>

#include "shell/tool_bar_items.h"

class QListWidget;

namespace shell {

class ToolBarFrame;

struct ToolBarDefinitionGroup {
    const char* name;
    int groupId;
};
std::span<const ToolBarDefinitionGroup> ToolBarDefinitionGroups();
// The group id of a list line "name\tid"; the line index for a line without a tab.
int GetGroupIdOfLine(const QString& line, int index);

// The palette of icons ("KS$ItemSelect").
class ItemPalette : public QWidget {
    Q_OBJECT
public:
    explicit ItemPalette(ToolBarFrame& frame, QWidget* parent = nullptr);
    void BuildPaletteIcons(int groupId);
    const std::vector<ToolBarItem>& Icons() const { return m_icons; }
    // The icons' places, lines broken at the palette's width.
    std::vector<BarPoint> IconPositions() const;
    int FindPaletteIconAtPoint(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A move off the palette closes its tip.
    void leaveEvent(QEvent* event) override;

private:
    ToolBarFrame& m_frame;
    std::vector<ToolBarItem> m_icons;
};

class ToolBarDefinitionDialog : public QDialog {
    Q_OBJECT
public:
    explicit ToolBarDefinitionDialog(ToolBarFrame& frame, QWidget* parent = nullptr);
    QListWidget* GroupList() const { return m_groups; }
    ItemPalette* Palette() const { return m_palette; }

protected:
    // Closed or hidden, the dialog takes the palette's tip with it.
    void hideEvent(QHideEvent* event) override;

private:
    void OnSelectGroup();

    ToolBarFrame& m_frame;
    QListWidget* m_groups;
    ItemPalette* m_palette;
};

} // namespace shell
