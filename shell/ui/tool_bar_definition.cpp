/*
 * Lists the icon groups and shows the chosen group's icons in a palette from which they are
 * dragged. Choosing a row reads the group id back out of the row's text, and the palette rebuilds
 * its icons from that group's item table, sized by the tool-bar frame. Painting, hit testing and
 * the start of a drag take their places from one layout function, so they agree at whatever width
 * the palette has. The drag and the tool tips belong to the frame; the palette forwards mouse
 * events to it in global coordinates.
 */
#include "shell/ui/tool_bar_definition.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/model/view_update_sink.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/tool_bar_windows.h"

namespace shell {
namespace {

constexpr ToolBarDefinitionGroup Groups[] = {{"CAM", 1104}};

} // namespace

std::span<const ToolBarDefinitionGroup> ToolBarDefinitionGroups() {
    return Groups;
}

// The line "CAM\t1104" has its tab at 3, so the text from 4 on gives 1104. Text after the tab that
// is not a number gives 0, as toInt does on failure.
int GetGroupIdOfLine(const QString& line, int index) {
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    return tab < 0 ? index : line.mid(tab + 1).toInt();
}

ItemPalette::ItemPalette(ToolBarFrame& frame, QWidget* parent) : QWidget(parent), m_frame(frame) {
    setMinimumSize(320, 120);
    // Without tracking, Qt sends moves only while a button is held, and hovering would show no
    // tip.
    setMouseTracking(true);
}

void ItemPalette::BuildPaletteIcons(int groupId) {
    m_icons.clear();
    for (const ItemTableEntry& entry : GetBarItemTable(groupId)) {
        ToolBarItem icon;
        icon.kind = entry.kind;
        icon.commandId = entry.commandId;
        icon.bitmapId = entry.bitmapId;
        // The size is measured once here and kept in the icon; the layout and the hit test rely on
        // it, so icons must be rebuilt if their measure changes.
        const BarPoint size = m_frame.MeasureItem(icon);
        icon.width = static_cast<int16_t>(size.x);
        icon.height = static_cast<int16_t>(size.y);
        m_icons.push_back(icon);
    }
    update();
}

std::vector<BarPoint> ItemPalette::IconPositions() const {
    const int bx = fontMetrics().averageCharWidth();
    const int by = fontMetrics().height();
    std::vector<BarPoint> positions;
    int x = bx / 2;
    int y = by / 4;
    for (const ToolBarItem& icon : m_icons) {
        // The first test keeps an icon wider than the palette from leaving an empty row before it.
        // With a character width of 8, a text height of 16, a palette 320 wide and icons 23 wide,
        // x runs 4, 27 and on to 280; at 303 the sum 4 + 303 + 23 passes 320, so the fourteenth
        // icon starts a new row at x 4, y 36.
        if (x > bx / 2 && bx / 2 + x + icon.width >= width()) {
            y += 2 * by;
            x = bx / 2;
        }
        positions.push_back({x, y});
        x += icon.width;
    }
    return positions;
}

int ItemPalette::FindPaletteIconAtPoint(QPoint point) const {
    return FindBarItemAtPoint(m_icons, IconPositions(), {point.x(), point.y()});
}

void ItemPalette::paintEvent(QPaintEvent*) {
    const model::WaitCursorScope wait;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(192, 192, 192));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const std::vector<BarPoint> positions = IconPositions();
    for (size_t i = 0; i < m_icons.size(); ++i) {
        m_frame.PaintItem(painter, m_icons[i], QPoint(positions[i].x, positions[i].y));
    }
}

void ItemPalette::mousePressEvent(QMouseEvent* event) {
    const int found = FindPaletteIconAtPoint(event->position().toPoint());
    if (event->button() != Qt::LeftButton || found < 0) {
        return;
    }
    // A found index holds for the icons and the positions alike. The drag gets the press point
    // relative to the icon's corner: a press at (30, 10) on an icon placed at (27, 4) gives (3,
    // 6).
    const BarPoint at = IconPositions()[found];
    const QPoint point = event->position().toPoint();
    m_frame.BeginIconDrag(this, m_icons[found], -1, -1, {point.x() - at.x, point.y() - at.y},
                          event->globalPosition().toPoint());
}

void ItemPalette::mouseMoveEvent(QMouseEvent* event) {
    // A running drag takes the moves before any tip is considered. Qt keeps sending them here
    // while the button is down, even off the palette, which is why global positions are passed on.
    if (m_frame.IconDragging()) {
        m_frame.MoveIconDrag(event->globalPosition().toPoint());
        return;
    }
    const int found = FindPaletteIconAtPoint(event->position().toPoint());
    if (found >= 0 && m_icons[found].kind == ButtonItem) {
        m_frame.ShowToolTip(m_icons[found].commandId, event->globalPosition().toPoint());
    } else {
        m_frame.CloseToolTip();
    }
}

void ItemPalette::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_frame.EndIconDrag(event->globalPosition().toPoint());
    }
}

void ItemPalette::leaveEvent(QEvent*) {
    m_frame.CloseToolTip();
}

ToolBarDefinitionDialog::ToolBarDefinitionDialog(ToolBarFrame& frame, QWidget* parent)
    : QDialog(parent), m_frame(frame) {
    setWindowTitle(QString::fromUtf8("ツールバーの定義"));
    // Closing deletes the dialog, so it must be created with new and not be used after it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* groupsLabel = new QLabel(QString::fromUtf8("グループ(&G):"), this);
    layout->addWidget(groupsLabel);
    m_groups = new QListWidget(this);
    // Its buddy makes the label's "&G" the list's key instead of a character shown.
    groupsLabel->setBuddy(m_groups);
    m_groups->setObjectName(QStringLiteral("groupList701"));
    for (const ToolBarDefinitionGroup& group : Groups) {
        m_groups->addItem(
            QStringLiteral("%1\t%2").arg(QString::fromUtf8(group.name)).arg(group.groupId));
    }
    layout->addWidget(m_groups);
    layout->addWidget(new QLabel(QString::fromUtf8("アイコン一覧:"), this));
    m_palette = new ItemPalette(frame, this);
    layout->addWidget(m_palette, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromUtf8("了解"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The palette must exist before this connection, because the handler fills it. The direct call
    // below may repeat the work of the row signal; that does no harm, since building starts by
    // clearing the icons.
    connect(m_groups, &QListWidget::currentRowChanged, this, [this] { OnSelectGroup(); });
    m_groups->setCurrentRow(0);
    OnSelectGroup();
    adjustSize();
    PlaceDialog(this, 0, ok);
}

void ToolBarDefinitionDialog::hideEvent(QHideEvent* event) {
    m_frame.CloseToolTip();
    QDialog::hideEvent(event);
}

void ToolBarDefinitionDialog::OnSelectGroup() {
    const int row = m_groups->currentRow();
    // The row is -1 when nothing is selected, and item() would then return null.
    if (row < 0) {
        return;
    }
    m_palette->BuildPaletteIcons(GetGroupIdOfLine(m_groups->item(row)->text(), row));
}

} // namespace shell
