/*
 * Shows thumbnails in a scrolling grid, with the layout, scrolling and selection kept in a
 * ThumbnailGridModel. The base window turns Qt events into model calls, hands over the current
 * viewport rectangle before painting, hit testing and key moves, and then updates the scroll bar
 * or repaints. The derived grids supply the number of items, the captions and the pictures: one
 * for the files of a folder, one for the symbols of a library.
 */
#include "engine/files/ui/thumbnail_grid_windows.h"

#include <QDialog>
#include <QFileIconProvider>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "engine/files/icon_drawing.h"
#include "engine/files/thumbnail_grid_items.h"
#include "engine/files/ui/graphic_list_tree.h"
#include "engine/files/ui/raster_image.h"
#include "platform/cp932.h"
#include "platform/raster_device.h"

namespace files {

namespace {

platform::Color ColourOf(const QColor& colour) {
    return platform::Rgb(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                         static_cast<uint8_t>(colour.blue()));
}

GridKey GridKeyOf(int key) {
    switch (key) {
    case Qt::Key_Left:
        return GridKey::Left;
    case Qt::Key_Up:
        return GridKey::Up;
    case Qt::Key_Right:
        return GridKey::Right;
    case Qt::Key_Down:
        return GridKey::Down;
    default:
        return GridKey::Other;
    }
}

// QRect's right and bottom name the last pixel inside, while a DeviceRect ends one past it: a
// 100-pixel-wide rectangle at 0 has right() 99 and becomes 0 to 100.
platform::DeviceRect DeviceRectOf(const QRect& rect) {
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

QRect QRectOf(const platform::DeviceRect& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace

DialogBaseUnits BaseUnitsOf(const QWidget& widget) {
    const QFontMetrics metrics = widget.fontMetrics();
    static const QString Letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width of the 52 letters, rounded to the nearest pixel. A total advance of 390
    // gives 15 for a pair, then (15 + 1) / 2 = 8. Both units are at least 1, so sizes computed
    // from them do not collapse to zero.
    const int width = (metrics.horizontalAdvance(Letters) / 26 + 1) / 2;
    return {std::max(width, 1), std::max(metrics.height(), 1)};
}

ThumbnailGridWindow::ThumbnailGridWindow(QWidget* parent, GridKind kind)
    : QAbstractScrollArea(parent), m_model(kind, BaseUnitsOf(*this)) {
    // A bar that is always there keeps the viewport's width, and with it the room for columns,
    // independent of the number of items.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setRange(0, 0);
    // Every change the user makes on the bar, by dragging or by its arrows, arrives as a new value
    // and is treated as a thumb position.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { ScrollByCode(ScrollCode::ThumbTrack, value); });
}

// Read from the palette at each use, so a change of the colour scheme shows at the next paint.
FrameColours ThumbnailGridWindow::Colours() const {
    return {ColourOf(palette().color(QPalette::Base)),
            ColourOf(palette().color(QPalette::Highlight))};
}

int ThumbnailGridWindow::CaptionStrip() const {
    return fontMetrics().height() + fontMetrics().leading() + 3;
}

// Only the file grid hands the model a way to get paths. In the symbol grid the selection text
// holds the library path, which DrawPicture needs for loading the icons.
ThumbnailGridModel::ItemPath ThumbnailGridWindow::PathSource() const {
    if (m_model.Kind() != GridKind::Files) {
        return {};
    }
    return [this](int index) { return ItemPath(index); };
}

void ThumbnailGridWindow::UpdateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    // Without the blocker setRange and setValue would emit valueChanged and start another scroll
    // from inside this one. The range is set before the value, because setValue limits the value
    // to the range.
    const QSignalBlocker blocker(bar);
    bar->setRange(0, m_model.State().maxTopRow);
    bar->setPageStep(std::max(m_model.State().rowsPerPage, 1));
    bar->setValue(m_model.State().topRow);
}

void ThumbnailGridWindow::ResetScroll() {
    // The model gets the viewport's size first, as the scroll range depends on how many rows fit.
    m_model.SetClient(DeviceRectOf(viewport()->rect()));
    m_model.ResetScroll(ItemCount());
    UpdateScrollBar();
    viewport()->update();
}

void ThumbnailGridWindow::ScrollByCode(ScrollCode code, int thumbPosition) {
    ApplyStep(m_model.ScrollStepOf(code, thumbPosition));
}

void ThumbnailGridWindow::ApplyStep(int step) {
    const ScrollMove move = m_model.Scroll(step);
    // Done even when the model does not move, so a bar the user has shifted returns to the model's
    // top row.
    UpdateScrollBar();
    if (move.step == 0) {
        return;
    }
    // Moves the pixels already on screen, so only the strip from repaintFromY down has to be drawn
    // anew; a negative value means no such strip.
    viewport()->scroll(0, move.dy);
    if (move.repaintFromY >= 0) {
        viewport()->update(0, move.repaintFromY, viewport()->width(),
                           viewport()->height() - move.repaintFromY);
    }
}

// Does nothing by default; it is called only for cells whose DrawPicture returned false.
void ThumbnailGridWindow::DrawShellIcon(QPainter&, int, bool) {}

// Paints in two passes. Pictures go into an off-screen device first, and its image is copied to
// the viewport; shell icons and captions follow with the painter, because the image would cover
// them if they came earlier.
void ThumbnailGridWindow::paintEvent(QPaintEvent* event) {
    const QRect region = event->rect();
    const FrameColours colours = Colours();
    // As large as the whole viewport even for a small update, so the model's cell positions can be
    // used unchanged.
    platform::RasterDevice device(viewport()->width(), viewport()->height(), colours.window);
    struct Cell {
        int index;
        platform::DeviceRect rect;
        bool shellIcon;
    };
    std::vector<Cell> cells;
    m_model.SetClient(DeviceRectOf(viewport()->rect()));
    m_model.BeginLayout();
    m_model.WalkVisibleCells(ItemCount(), [&](int index) {
        const platform::DeviceRect rect = m_model.CellRect();
        // CellRect belongs to the cell the walk is at, so the rectangle is saved for the second
        // pass. Cells outside the update region are skipped.
        if (QRectOf(rect).intersects(region)) {
            cells.push_back({index, rect, !DrawPicture(device, index)});
        }
    });
    QPainter painter(viewport());
    painter.drawImage(region.topLeft(), ImageOfRaster(device), region);
    const int captionOffset = m_model.CaptionOffset();
    for (const Cell& cell : cells) {
        const bool selected = cell.index == m_model.State().selectedIndex;
        if (cell.shellIcon) {
            painter.save();
            // DrawShellIcon works from the cell's top left corner; restore() below puts the origin
            // back for the caption.
            painter.translate(cell.rect.left, cell.rect.top);
            DrawShellIcon(painter, cell.index, selected);
            painter.restore();
        }
        const QRect captionRect(cell.rect.left, cell.rect.top + captionOffset,
                                cell.rect.right - cell.rect.left, cell.rect.bottom - cell.rect.top);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        const QString caption = Caption(cell.index);
        // Only the area the wrapped text takes up is filled, so the highlight of a selected item
        // fits its caption and not the full cell.
        const QRect used = painter.boundingRect(captionRect, flags, caption);
        painter.fillRect(used, palette().color(selected ? QPalette::Highlight : QPalette::Base));
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(captionRect, flags, caption);
    }
}

void ThumbnailGridWindow::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the number of columns and so the rows to scroll; the bar is set after
    // the model has worked them out.
    m_model.Resize(viewport()->width(), viewport()->height(), ItemCount());
    UpdateScrollBar();
}

void ThumbnailGridWindow::wheelEvent(QWheelEvent* event) {
    // The wheel goes through the model like other scrolling. The base class is not called, so the
    // bar does not scroll a second time.
    ApplyStep(ThumbnailGridModel::WheelStep(event->angleDelta().y()));
    event->accept();
}

void ThumbnailGridWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) {
        return;
    }
    setFocus();
    // The hit test works in viewport coordinates and needs the current client rectangle.
    m_model.SetClient(DeviceRectOf(viewport()->rect()));
    const QPoint point = event->position().toPoint();
    m_model.SelectAt(point.x(), point.y(), ItemCount(), PathSource());
    viewport()->update();
}

// Takes the current selection and accepts the enclosing dialog, which has the same effect as its
// OK button. In a window that is not a dialog only the selection is taken.
void ThumbnailGridWindow::mouseDoubleClickEvent(QMouseEvent*) {
    setFocus();
    m_model.SetClient(DeviceRectOf(viewport()->rect()));
    m_model.TakeSelection(ItemCount(), PathSource());
    if (auto* dialog = qobject_cast<QDialog*>(window())) {
        dialog->accept();
    }
}

void ThumbnailGridWindow::keyPressEvent(QKeyEvent* event) {
    const GridKey key = GridKeyOf(event->key());
    // Keys other than the four arrows go on to the base class.
    if (key == GridKey::Other) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    m_model.SetClient(DeviceRectOf(viewport()->rect()));
    // A negative index means there is no selected item to show, so nothing is repainted.
    if (m_model.MoveSelection(key, ItemCount(), PathSource()).selected >= 0) {
        viewport()->update();
    }
}

CThumbnailGrid::CThumbnailGrid(QWidget* parent, const ShellFileList& items)
    : ThumbnailGridWindow(parent, GridKind::Files), m_items(items) {
    setObjectName(QStringLiteral("thumbnailGrid"));
}

// The enlarged view changes the cell size, so the layout is worked out again although the viewport
// has kept its size.
void CThumbnailGrid::SetEnlarged(bool enlarged) {
    Model().State().enlarged = enlarged;
    Model().Resize(viewport()->width(), viewport()->height(), ItemCount());
    viewport()->update();
}

int CThumbnailGrid::ItemCount() const {
    return m_items.Count();
}

std::string CThumbnailGrid::ItemPath(int index) const {
    return m_items.Item(index).absoluteFilePath().toStdString();
}

// Draws at the cell the model's walk has reached, so it is meaningful only from within
// paintEvent's walk. False makes paintEvent use the shell icon.
bool CThumbnailGrid::DrawPicture(platform::RasterDevice& device, int index) {
    const GridState& state = Model().State();
    return DrawCellPicture(device, ItemPath(index), state.cellX, state.cellY, state.enlarged,
                           CaptionStrip(), Colours());
}

void CThumbnailGrid::DrawShellIcon(QPainter& painter, int index, bool selected) {
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
    const QIcon icon = QFileIconProvider().icon(m_items.Item(index));
    // Centres the icon in the part of the small box above the caption.
    painter.drawPixmap((SmallBoxWidth - size) / 2, (SmallCaptionOffset - size) / 2,
                       icon.pixmap(size, size, selected ? QIcon::Selected : QIcon::Normal));
}

QString CThumbnailGrid::Caption(int index) const {
    return m_items.Item(index).fileName();
}

CSymbolIconGrid::CSymbolIconGrid(QWidget* parent) : ThumbnailGridWindow(parent, GridKind::Symbols) {
    setObjectName(QStringLiteral("symbolIconGrid"));
}

// The names are listed before ResetScroll, which needs their number. The selected index is set
// after it, so the caller's choice is the one that stands.
void CSymbolIconGrid::SetLibrary(const std::string& libraryPath, int selectedIndex) {
    Model().State().selectionText = libraryPath;
    ListSymbolNames(libraryPath, m_entries);
    ResetScroll();
    Model().State().selectedIndex = selectedIndex;
}

bool CSymbolIconGrid::DrawPicture(platform::RasterDevice& device, int index) {
    const GridState& state = Model().State();
    // The frame comes first and the symbol's icon is drawn into it. The result is always true, so
    // this grid never asks for a shell icon.
    DrawThumbnailFrame(device, state.cellX, state.cellY, FrameStyle::Normal, CaptionStrip(),
                       Colours());
    LoadSymbolIcon(device, state.selectionText, static_cast<int16_t>(m_entries[index].slot),
                   state.cellX, state.cellY);
    return true;
}

QString CSymbolIconGrid::Caption(int index) const {
    // The names are CP932 bytes, while QString::fromStdString expects UTF-8.
    return QString::fromStdString(platform::Cp932ToUtf8Lossy(m_entries[index].name));
}

} // namespace files
