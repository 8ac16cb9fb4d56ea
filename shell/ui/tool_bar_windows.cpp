/*
 * Builds the window side of the tool bars: a frame with one child window per docking edge and a
 * separate tool window for each floating bar. The bar windows turn mouse events into calls on the
 * frame, which looks up the bar and item in the shared bar model and then runs a command, a field
 * action, a bar drag or an icon drag. Painting and hit testing both take item positions from the
 * same model, so what is drawn is what can be clicked. A timer polls the host for field values
 * while the frame is shown. Changes to the bars end by laying the client out again in the space
 * they leave.
 */
#include "shell/ui/tool_bar_windows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "shell/ui/tool_bar_definition.h"
#include "shell/ui/tool_bar_field_painting.h"

namespace shell {
namespace {

const QColor LightGrey(192, 192, 192);
const QColor DarkEdge(50, 50, 50);
const QColor MidGrey(127, 127, 127);
const QColor PaleGrey(180, 180, 180);
const QColor InnerShadow(155, 155, 155);
// Ten polls a second; a poll that finds the same values repaints nothing.
constexpr int FieldRefreshMilliseconds = 100;

// Draws two strokes that meet at b. Both end points are painted, so where calls overlap, the later
// colour wins the shared corner pixel.
void Line(QPainter& painter, const QColor& colour, QPoint a, QPoint b, QPoint c) {
    painter.setPen(colour);
    painter.drawLine(a, b);
    painter.drawLine(b, c);
}

// Here right and bottom lie one past the last pixel, unlike QRect::right(): for a rectangle 24
// wide at x 0, right is 24 and the last column is right - 1 = 23. The top row and left column keep
// the background fill.
void DrawRaisedEdge(QPainter& painter, const QRect& r) {
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    Line(painter, DarkEdge, {right - 1, top + 1}, {right - 1, bottom - 1}, {left + 1, bottom - 1});
    Line(painter, Qt::white, {right - 2, top + 1}, {left + 1, top + 1}, {left + 1, bottom - 2});
    Line(painter, MidGrey, {right - 2, top + 2}, {right - 2, bottom - 2}, {left + 2, bottom - 2});
}

// The raised edge with the light reversed. White comes after the grey because both strokes touch
// the top right corner and white has to win there; starting it at left + 2 leaves the bottom left
// corner grey.
void DrawSunkenEdge(QPainter& painter, const QRect& r) {
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    Line(painter, MidGrey, {right - 1, top + 1}, {left + 1, top + 1}, {left + 1, bottom - 1});
    Line(painter, Qt::white, {left + 2, bottom - 1}, {right - 1, bottom - 1}, {right - 1, top + 1});
    Line(painter, PaleGrey, {left + 2, bottom - 2}, {left + 2, top + 2}, {right - 2, top + 2});
}

// The frame of a docked bar in its edge window.
void DrawBarFrame(QPainter& painter, const QRect& r) {
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    painter.fillRect(r, LightGrey);
    Line(painter, InnerShadow, {right - 2, top + 1}, {right - 2, bottom - 2},
         {left + 2, bottom - 2});
    Line(painter, MidGrey, {left + 1, bottom - 1}, {right - 1, bottom - 1}, {right - 1, top});
    // Drawn last so that white takes the top right and bottom left corners from the grey line. The
    // leftmost column stays in the fill colour.
    Line(painter, Qt::white, {right - 1, top}, {left + 1, top}, {left + 1, bottom - 1});
}

void DrawButtonItem(QPainter& painter, const ToolBarItem& item, QPoint at,
                    const ButtonFaces& faces) {
    const QRect r(at, QSize(item.width, item.height));
    painter.fillRect(r, LightGrey);
    if (item.state == ButtonPressed) {
        DrawSunkenEdge(painter, r);
    } else {
        DrawRaisedEdge(painter, r);
    }
    // An item with no picture still shows as an empty button with its edge.
    const QPixmap* face = faces.Face(item.bitmapId, item.state == ButtonDisabled);
    if (face == nullptr) {
        return;
    }
    // A pressed or disabled face moves one pixel right and down. A 24 by 24 button has a 20 by 20
    // face, at offset 2 when up and at offset 3 otherwise; the picture is scaled to that size.
    const int shift = item.state == ButtonUp ? 0 : 1;
    const QRect target(at.x() + 2 + shift, at.y() + 2 + shift, item.width - 4, item.height - 4);
    painter.drawPixmap(target, *face);
    if (item.state == ButtonPressed) {
        // The pressed face is dimmed the way a held-down button looks.
        painter.fillRect(target, QColor(127, 127, 127, 60));
    }
}

BarPoint ToBar(QPoint p) {
    return {p.x(), p.y()};
}

} // namespace

// Edge numbers serve as window handles, and the edge's place in m_edges is its number less one.
// The button logic knows bars by index only, so it gets a callback that finds and repaints the
// right window.
ToolBarFrame::ToolBarFrame(std::function<void(int commandId)> onCommand, QWidget* parent)
    : QWidget(parent), m_onCommand(std::move(onCommand)),
      m_buttons(m_bars, [this](int bar) { RepaintBar(bar); }) {
    for (int edge = TopEdge; edge <= RightEdge; ++edge) {
        m_edges[edge - 1] = new BarWindowWidget(*this, edge, this);
    }
    m_fieldTimer = new QTimer(this);
    m_fieldTimer->setInterval(FieldRefreshMilliseconds);
    connect(m_fieldTimer, &QTimer::timeout, this, [this] { RefreshFields(); });
    // A tip belongs to the window it was shown over: another window taking the activation ends
    // it (a platform that activates the tip itself changes nothing).
    m_activation =
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            // The tip stays if the focus went to the tip's own window, or if the main window or
            // the definition dialog is still the active one.
            if (m_tip != nullptr && focus != m_tip->windowHandle() && !TipWindowActive()) {
                CloseToolTip();
            }
        });
}

// The order matters. The application object outlives the frame, so its connection goes before the
// tip it looks at. Deleting the dialog ends any icon drag, which hides the icon outline, so that
// outline must still exist then. It is set to null afterwards because a bar window destroyed later
// can end a drag the same way.
ToolBarFrame::~ToolBarFrame() {
    disconnect(m_activation);
    CloseToolTip();
    delete m_definition;
    delete m_outline;
    delete m_iconOutline;
    m_iconOutline = nullptr;
}

void ToolBarFrame::SetClient(QWidget* client) {
    m_client = client;
    PlaceClient();
}

// The saved layout has to be loaded before the bars are created from it; the client then gets the
// space the bars leave.
void ToolBarFrame::StartToolBars() {
    m_bars.LoadToolBarLayout();
    m_bars.CreateToolBars();
    PlaceClient();
}

// A preview takes the whole frame and the bars are not laid out at all. Otherwise the model takes
// the docked bars off the full rectangle, and the client gets the rest.
void ToolBarFrame::PlaceClient() {
    if (m_preview) {
        m_preview->setGeometry(0, 0, width(), height());
        return;
    }
    const BarRect inner = m_bars.AdjustRectForToolBars({0, 0, width(), height()}, true);
    if (m_client != nullptr) {
        m_client->setGeometry(inner.left, inner.top, inner.Width(), inner.Height());
    }
    for (BarWindowWidget* edge : m_edges) {
        edge->update();
    }
}

// Passing null ends the preview and brings back the bars, the client and the menu bar. The frame
// owns the preview it is given.
void ToolBarFrame::ShowPreview(QWidget* preview) {
    if (preview == m_preview) {
        return;
    }
    if (m_preview) {
        m_preview->hide();
        // Deletion waits for the event loop, so a preview can ask for its own end from one of its
        // event handlers.
        m_preview->deleteLater();
    }
    // Set before the layout at the end, since PlaceClient chooses between preview and client by
    // this member.
    m_preview = preview;
    if (preview != nullptr) {
        m_bars.HideBarWindows();
        preview->setParent(this);
        preview->raise();
        // Qt hides a widget when its parent changes, so it has to be shown again after setParent.
        preview->show();
    } else {
        m_bars.ShowBarWindows();
    }
    if (m_client != nullptr) {
        m_client->setVisible(preview == nullptr);
    }
    // The frame may also sit in a window that is not a QMainWindow, which then has no menu bar to
    // switch.
    if (auto* frame = qobject_cast<QMainWindow*>(window())) {
        frame->menuBar()->setEnabled(preview == nullptr);
    }
    PlaceClient();
}

void ToolBarFrame::resizeEvent(QResizeEvent*) {
    PlaceClient();
}

// Polling is tied to visibility: it starts here and stops in hideEvent, so a hidden frame does not
// question the host.
void ToolBarFrame::showEvent(QShowEvent*) {
    m_fieldTimer->start();
}

void ToolBarFrame::hideEvent(QHideEvent*) {
    m_fieldTimer->stop();
    CloseToolTip();
}

bool ToolBarFrame::LoadButtonFaces(const std::filesystem::path& file) {
    const bool loaded = m_faces.Load(file);
    // Repaints even when loading failed, so the edges show whatever faces are held now.
    UpdateEdges();
    return loaded;
}

bool ToolBarFrame::LoadButtonFaces(const std::filesystem::path& file,
                                   std::span<const int> faceIds) {
    const bool loaded = m_faces.Load(file, faceIds);
    UpdateEdges();
    return loaded;
}

void ToolBarFrame::UpdateEdges() {
    for (BarWindowWidget* edge : m_edges) {
        edge->update();
    }
}

// The area used for drop zones and refitting: the frame plus the prompt line's height below it. It
// is larger than the rectangle PlaceClient lays out, so the two must not be swapped.
BarRect ToolBarFrame::ZoneClient() const {
    return {0, 0, width(), height() + PromptLineHeight};
}

// Half the style's title bar, but at least 8 pixels: 30 gives 15, while 12 would give 6 and
// becomes 8.
int ToolBarFrame::CaptionHeight() const {
    return std::max(8, style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2);
}

// Handles from TopEdge to RightEdge mean the fixed edge windows; others are looked up among the
// floating ones. An unknown handle gives null, so callers have to check.
BarWindowWidget* ToolBarFrame::BarWidget(int window) const {
    if (window >= TopEdge && window <= RightEdge) {
        return m_edges[window - 1];
    }
    auto found = m_floating.find(window);
    return found != m_floating.end() ? found->second.get() : nullptr;
}

// Positions are in the client area of the bar's window. A docked bar shares its edge window with
// others and starts at its docked rectangle; a floating bar has the window to itself and starts at
// the origin.
std::vector<BarPoint> ToolBarFrame::ItemPositions(const BarRecord& bar, int clientWidth) const {
    BarPoint origin;
    if (bar.side != SideFloating) {
        const BarRect rect = m_bars.DockedRect(bar);
        origin = {rect.left, rect.top};
    }
    return ItemWindowPositions(bar.items, bar.side, origin, clientWidth);
}

// The point is in client coordinates, below any caption. The two outputs are written only when the
// result is true.
bool ToolBarFrame::FindItem(int window, QPoint point, int& bar, int& item) const {
    const QWidget* widget = BarWidget(window);
    const auto& bars = m_bars.Records();
    for (size_t b = 0; b < bars.size() && widget != nullptr; ++b) {
        if (bars[b].window != window || !bars[b].shown) {
            continue;
        }
        const int found = FindBarItemAtPoint(bars[b].items, ItemPositions(bars[b], widget->width()),
                                             ToBar(point));
        if (found >= 0) {
            bar = static_cast<int>(b);
            item = found;
            return true;
        }
    }
    return false;
}

// False means that nothing took the click, and the caller then starts dragging the bar. An empty
// part of a bar and an inactive part of a field both end up that way.
bool ToolBarFrame::ClickAt(int window, QPoint point) {
    CloseToolTip();
    int bar = -1;
    int item = -1;
    if (!FindItem(window, point, bar, item)) {
        return false;
    }
    const ButtonSwitches switches = m_host != nullptr ? m_host->Switches() : ButtonSwitches{};
    bool handled = true;
    if (m_bars.Records()[bar].items[item].kind == ButtonItem) {
        m_buttons.ClickButtonItem(bar, item, m_onCommand, switches);
    } else {
        handled = ClickField(bar, item, point);
    }
    // A refresh callback, where set, takes over updating the buttons, and the steps below are
    // skipped.
    if (m_refresh) {
        m_refresh();
        return handled;
    }
    // The switches are read a second time because the command just run may have opened, closed or
    // changed a drawing.
    const ButtonSwitches after = m_host != nullptr ? m_host->Switches() : ButtonSwitches{};
    m_buttons.ResetCommandButtons(after);
    // With a drawing, command 1009 is enabled exactly when that drawing is modified; without one,
    // command 57602 is greyed.
    if (after.drawing) {
        m_buttons.SetCommandButtonsEnabled(1009, 1009, after.modified);
    } else {
        m_buttons.SetCommandButtonsEnabled(57602, 57602, false);
    }
    return handled;
}

// A field handler gets the first say on fields it owns. Both routes receive the point relative to
// the field: a click at (130, 12) on a field at (100, 4) arrives as (30, 8).
bool ToolBarFrame::ClickField(int bar, int item, QPoint point) {
    const BarRecord& record = m_bars.Records()[bar];
    const BarWindowWidget* widget = BarWidget(record.window);
    const BarPoint at = ItemPositions(record, widget->width())[item];
    if (m_fieldHandler != nullptr && m_fieldHandler->OwnsField(record.items[item])) {
        return m_fieldHandler->ClickField(record.items[item], point - QPoint(at.x, at.y));
    }
    // With no drawing the click counts as handled, so pressing on a field does not start a bar
    // drag.
    if (m_host == nullptr || !m_host->FieldState().drawing) {
        return true;
    }
    const FieldClick click =
        FieldClickAt(record.items[item].kind, FieldGeometryOf(record.items[item], font()),
                     {point.x() - at.x, point.y() - at.y});
    if (click.action == FieldAction::None) {
        return false;
    }
    m_host->RunFieldAction(click);
    RefreshFields();
    // RefreshFields repaints only if a value changed; this call repaints the fields after an
    // action in either case.
    m_buttons.RepaintToolBarFields();
    return true;
}

// Compares the host's current values with the last ones drawn, so the frequent timer calls cost a
// repaint only when something differs.
void ToolBarFrame::RefreshFields() {
    if (m_host == nullptr) {
        return;
    }
    BarFieldState fields = m_host->FieldState();
    if (fields == m_fields) {
        return;
    }
    m_fields = std::move(fields);
    m_buttons.RepaintToolBarFields();
}

void ToolBarFrame::RepaintBar(int bar) {
    if (QWidget* widget = BarWidget(m_bars.Records()[bar].window)) {
        widget->update();
    }
}

int ToolBarFrame::FindBarAtPoint(int window, QPoint point) const {
    const BarWindowWidget* widget = BarWidget(window);
    const auto& bars = m_bars.Records();
    for (size_t b = 0; b < bars.size() && widget != nullptr; ++b) {
        if (bars[b].window != window || !bars[b].shown) {
            continue;
        }
        // A floating bar fills its window below the caption, so the caption height is taken off.
        BarRect area{0, 0, widget->width(), widget->height() - widget->ClientTop()};
        if (bars[b].side != SideFloating) {
            area = m_bars.DockedRect(bars[b]);
        }
        // All four borders count as inside. A point on a line shared by two touching bars goes to
        // the one that comes first in the records.
        if (point.x() >= area.left && point.x() <= area.right && point.y() >= area.top &&
            point.y() <= area.bottom) {
            return static_cast<int>(b);
        }
    }
    return -1;
}

// Accepts the -1 that FindBarAtPoint gives for a miss and does nothing. No record changes during
// the drag; only the outline moves.
void ToolBarFrame::BeginBarDrag(int bar, QPoint global) {
    if (bar < 0 || bar >= static_cast<int>(m_bars.Records().size())) {
        return;
    }
    const BarRecord& record = m_bars.Records()[bar];
    BarWindowWidget* widget = BarWidget(record.window);
    if (widget == nullptr) {
        return;
    }
    // A floating window's geometry is already in screen coordinates, while a docked bar's corner
    // has to be mapped from its edge window. Pressing at (510, 310) with the corner at (500, 300)
    // gives a grab of (10, 10).
    QPoint corner = widget->geometry().topLeft();
    if (record.side != SideFloating) {
        const BarRect docked = m_bars.DockedRect(record);
        corner = widget->mapToGlobal(QPoint(docked.left, docked.top));
    }
    CloseToolTip();
    m_drag.bar = bar;
    m_drag.saved = record;
    m_drag.startGrab = ToBar(global - corner);
    m_drag.grab = m_drag.startGrab;
    if (m_outline == nullptr) {
        // Created without a parent, so it is a window of its own and can follow the pointer
        // outside the frame.
        m_outline = new QRubberBand(QRubberBand::Rectangle);
    }
    MoveBarDrag(global);
    m_outline->show();
}

void ToolBarFrame::MoveBarDrag(QPoint global) {
    if (!Dragging()) {
        return;
    }
    // Each move starts again from the saved record and the first grab point, so reshaping for one
    // zone does not carry over into the next.
    BarRecord shape = m_drag.saved;
    const DropZone zone = FindDropZone(m_bars, ToBar(mapFromGlobal(global)), ZoneClient());
    const DragFrame frame = ShapeDragFrame(m_bars, shape, zone, ToBar(global), m_drag.startGrab);
    m_drag.grab = frame.grab;
    m_outline->setGeometry(frame.rect.left, frame.rect.top, frame.rect.Width(),
                           frame.rect.Height());
}

void ToolBarFrame::EndBarDrag(QPoint global) {
    if (!Dragging()) {
        return;
    }
    // Brings the grab point up to date for the release position. It must run before the bar index
    // is cleared, because MoveBarDrag does nothing once no drag is active.
    MoveBarDrag(global);
    m_outline->hide();
    const int index = m_drag.bar;
    m_drag.bar = -1;
    BarRecord& record = m_bars.Records()[index];
    // The bar goes back to its state at the start of the drag, with the new grab point added, and
    // DropBar works from there.
    record = m_drag.saved;
    record.grabX = m_drag.grab.x;
    record.grabY = m_drag.grab.y;
    if (m_host != nullptr) {
        m_host->AutoSaveDocuments();
    }
    const QPoint client = mapFromGlobal(global);
    const DropZone zone = FindDropZone(m_bars, ToBar(client), ZoneClient());
    DropBar(m_bars, index, zone, ToBar(client), ToBar(global), ZoneClient());
    PlaceClient();
}

QWidget* ToolBarFrame::DragOutline() const {
    return m_outline;
}

QWidget* ToolBarFrame::IconDragOutline() const {
    return m_iconOutline;
}

// Gives null while a bar is being dragged. The caller shows the menu and sees to its deletion.
QMenu* ToolBarFrame::BarListMenu(QWidget* parent) {
    if (Dragging()) {
        return nullptr;
    }
    auto* menu = new QMenu(parent);
    for (const BarListEntry& entry : FillBarListMenu(m_bars)) {
        QAction* action = menu->addAction(QString::fromStdString(entry.name));
        action->setCheckable(true);
        action->setChecked(entry.checked);
        // The id is captured by value because the list of entries is gone by the time an entry is
        // chosen.
        connect(action, &QAction::triggered, this,
                [this, id = entry.id] { RunBarListCommand(id); });
    }
    menu->addSeparator();
    // Defining the bars is its own entry; the list command has no routine and stays greyed.
    if (m_host == nullptr || m_host->OffersBarDefinition()) {
        QAction* define = menu->addAction(QString::fromUtf8("ツールバーの定義..."));
        connect(define, &QAction::triggered, this, [this] { OpenDefinitionDialog(); });
    }
    QAction* list = menu->addAction(QString::fromUtf8(ToolBarListText));
    list->setEnabled(false);
    return menu;
}

void ToolBarFrame::RunBarListCommand(int id) {
    if (OnBarListCommand(m_bars, id)) {
        PlaceClient();
    }
}

void ToolBarFrame::HoverAt(int window, QPoint point, QPoint global) {
    int bar = -1;
    int item = -1;
    // FindItem has to come before the kind is tested, since it fills in bar and item. Fields and
    // gaps close the tip, as does a host with tips switched off.
    if (Dragging() || m_host == nullptr || !m_host->ToolTipsOn() ||
        !FindItem(window, point, bar, item) ||
        m_bars.Records()[bar].items[item].kind != ButtonItem) {
        CloseToolTip();
        return;
    }
    ShowToolTip(m_bars.Records()[bar].items[item].commandId, global);
}

void ToolBarFrame::ShowToolTip(int commandId, QPoint global) {
    // While the pointer stays on one button, the tip stays where it first appeared.
    if (m_tip != nullptr && m_tipCommand == commandId) {
        return;
    }
    CloseToolTip();
    if (!TipWindowActive()) {
        return;
    }
    const std::string text =
        m_host != nullptr ? m_host->ButtonTipText(commandId) : ToolTipText(commandId);
    // Owned by the main window, so it never outlives it.
    m_tip =
        new QLabel(QString::fromStdString(text), window(), Qt::ToolTip | Qt::FramelessWindowHint);
    m_tip->setAttribute(Qt::WA_ShowWithoutActivating);
    m_tip->setFont(font());
    m_tip->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid black; background: palette(tooltip-base);"
                       " color: palette(tooltip-text); padding: 1px; }"));
    // The size must be settled before placing, because PlaceToolTip needs it along with the
    // screen's right limit.
    m_tip->adjustSize();
    QScreen* screen = QGuiApplication::screenAt(global);
    // QRect::right() is the last pixel, so one is added: a screen 1920 wide at x 0 gives 1920. If
    // the point is on no screen, the limit is 1000 pixels to the right of it.
    const int right = screen != nullptr ? screen->geometry().right() + 1 : global.x() + 1000;
    const BarPoint at = PlaceToolTip(ToBar(global), {m_tip->width(), m_tip->height()}, right);
    m_tip->move(at.x, at.y);
    m_tip->show();
    m_tipCommand = commandId;
}

QLabel* ToolBarFrame::ToolTip() const {
    return m_tip;
}

// An active floating bar does not count, so no tip opens while one holds the activation.
bool ToolBarFrame::TipWindowActive() const {
    const QWidget* active = QApplication::activeWindow();
    return active != nullptr &&
           (active == window() || (m_definition != nullptr && active == m_definition));
}

void ToolBarFrame::CloseToolTip() {
    if (m_tip != nullptr) {
        // Remembers the screen area the tip covered, so that the repaint caused by its removal can
        // be told from a real one.
        m_underGoneTips += m_tip->frameGeometry();
    }
    delete m_tip;
    m_tip = nullptr;
    m_tipCommand = 0;
}

// A paint lying wholly in areas uncovered by closed tips leaves the present tip open; otherwise
// the tip closes. The test comes before the subtraction, which uses up the area: if a closed tip
// covered 80 by 20 and a 60 by 20 part is painted, 20 by 20 remains for later paints. The region
// is in screen coordinates.
void ToolBarFrame::CloseToolTipForPaint(const QRegion& painted) {
    const bool underGoneTips = painted.subtracted(m_underGoneTips).isEmpty();
    m_underGoneTips -= painted;
    if (!underGoneTips) {
        CloseToolTip();
    }
}

// Asks the field handler first, in the same order as MeasureItem and ClickField, so one side
// sizes, paints and answers for a field.
void ToolBarFrame::PaintItem(QPainter& painter, const ToolBarItem& item, QPoint at) const {
    if (m_fieldHandler != nullptr && m_fieldHandler->OwnsField(item)) {
        m_fieldHandler->PaintField(painter, item, QRect(at, QSize(item.width, item.height)));
    } else if (item.kind == ButtonItem) {
        DrawButtonItem(painter, item, at, m_faces);
    } else {
        DrawFieldItem(painter, item, at, font(), m_fields);
    }
}

// One dialog is kept and shown again on later calls. If it is destroyed during an icon drag, that
// drag ends with it.
ToolBarDefinitionDialog* ToolBarFrame::OpenDefinitionDialog() {
    if (m_definition == nullptr) {
        m_definition = new ToolBarDefinitionDialog(*this, window());
        connect(m_definition, &QObject::destroyed, this, [this] { EndIconDragQuietly(); });
        connect(m_definition, &QDialog::finished, this, [this] {
            if (m_host != nullptr) {
                m_host->RestorePrompt();
            }
        });
    }
    m_definition->show();
    m_definition->raise();
    return m_definition;
}

// A negative sourceBar means the item does not come from a bar, so nothing is removed when it is
// dropped. Any earlier drag is ended first, which also drops its connection to the old holder.
void ToolBarFrame::BeginIconDrag(QWidget* holder, const ToolBarItem& item, int sourceBar,
                                 int sourceIndex, BarPoint grab, QPoint global) {
    CloseToolTip();
    EndIconDragQuietly();
    m_icon = {holder, item, sourceBar, sourceIndex, grab, {}};
    // If the widget that started the drag is destroyed, the drag is dropped, since the release
    // would not arrive.
    m_icon.holderGone =
        connect(holder, &QObject::destroyed, this, [this] { EndIconDragQuietly(); });
    if (m_iconOutline == nullptr) {
        m_iconOutline = new QRubberBand(QRubberBand::Rectangle);
    }
    MoveIconDrag(global);
    m_iconOutline->show();
}

void ToolBarFrame::MoveIconDrag(QPoint global) {
    if (IconDragging()) {
        m_iconOutline->setGeometry(global.x() - m_icon.grab.x, global.y() - m_icon.grab.y,
                                   m_icon.item.width, m_icon.item.height);
    }
}

void ToolBarFrame::EndIconDragQuietly() {
    // Disconnected before the reset, which would lose the connection handle. With no drag running
    // this does nothing, so the method can be called at any time.
    disconnect(m_icon.holderGone);
    m_icon = {};
    if (m_iconOutline != nullptr) {
        m_iconOutline->hide();
    }
}

void ToolBarFrame::EndIconDrag(QPoint global) {
    if (!IconDragging()) {
        return;
    }
    // Copied because the next call clears m_icon.
    const IconDrag drag = m_icon;
    EndIconDragQuietly();
    int target = DropItemOnBar(global, drag.item, drag.grab);
    // The new copy goes in before the old one is taken out. Dropped on another bar the item moves
    // there; dropped on no bar it is simply removed.
    if (drag.sourceBar >= 0) {
        if (FindBarAtScreenPoint(global) != drag.sourceBar) {
            target = -1;
        }
        int source = drag.sourceIndex;
        // An insertion at or before the source pushes the old item up by one. Moving C in A B C to
        // place 0 gives C A B C, so index 3 is removed, not 2. Moving A to place 2 gives A B A C,
        // and index 0 is still right.
        if (target != -1 && source >= target) {
            ++source;
        }
        RemoveItemAndRefit(drag.sourceBar, source);
    }
    const ButtonSwitches switches = m_host != nullptr ? m_host->Switches() : ButtonSwitches{};
    // A dropped item arrives in the up state, so the buttons must be matched to the present
    // drawing again.
    m_buttons.EnableDocumentCommands(switches.drawing);
    // Greying the document commands greyed the selection modes the running command offers.
    m_buttons.RefreshSelectionModeButtons(switches.drawing, switches.selectionModeMask,
                                          switches.selectionMode);
    PlaceClient();
}

void ToolBarFrame::RemoveItemAndRefit(int bar, int item) {
    RemoveBarItem(m_bars.Records()[bar], item);
    RefitBarInPlace(m_bars, bar, ZoneClient());
    RepaintBar(bar);
}

int ToolBarFrame::FindBarAtScreenPoint(QPoint global) const {
    const auto& bars = m_bars.Records();
    for (size_t b = 0; b < bars.size(); ++b) {
        const BarWindowWidget* widget = BarWidget(bars[b].window);
        // Each bar is tested in the client coordinates of its own window, and the hit must be that
        // same bar, because several bars can share an edge window.
        if (bars[b].shown && widget != nullptr &&
            FindBarAtPoint(bars[b].window,
                           widget->mapFromGlobal(global) - QPoint(0, widget->ClientTop())) ==
                static_cast<int>(b)) {
            return static_cast<int>(b);
        }
    }
    return -1;
}

int ToolBarFrame::DropItemOnBar(QPoint global, const ToolBarItem& item, BarPoint grab) {
    const int index = FindBarAtScreenPoint(global);
    if (index < 0) {
        return -1;
    }
    BarRecord& bar = m_bars.Records()[index];
    const BarWindowWidget* widget = BarWidget(bar.window);
    // The test point is the middle of the dragged outline's leading side: the top side for a
    // vertical bar, the left side otherwise. With a 24 by 24 item grabbed at (5, 6) and the
    // pointer at (200, 100), a horizontal bar is tested at (195, 106).
    QPoint reference = bar.side == SideVertical
                           ? QPoint(global.x() + item.width / 2 - grab.x, global.y() - grab.y)
                           : QPoint(global.x() - grab.x, global.y() + item.height / 2 - grab.y);
    reference = widget->mapFromGlobal(reference) - QPoint(0, widget->ClientTop());
    const ItemDrop drop = FindItemDrop(bar, ItemPositions(bar, widget->width()), ToBar(reference));
    if (drop.index < 0) {
        return -1;
    }
    ToolBarItem added = item;
    // The copy may come from a button that was pressed or greyed, and that state should not travel
    // with it.
    added.state = ButtonUp;
    InsertBarItem(bar, drop.index, drop.gap, added);
    RefitBarInPlace(m_bars, index, ZoneClient());
    RepaintBar(index);
    return drop.index;
}

int ToolBarFrame::CreateFloatingWindow(const BarRect& rect) {
    // Numbers only count up, so the handle of a destroyed window is not given to a later one.
    const int handle = m_nextFloating++;
    auto widget = std::make_unique<BarWindowWidget>(*this, handle, nullptr);
    widget->setParent(window(), Qt::Tool | Qt::FramelessWindowHint);
    widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    widget->show();
    m_floating[handle] = std::move(widget);
    return handle;
}

void ToolBarFrame::DestroyFloatingWindow(int window) {
    auto found = m_floating.find(window);
    if (found == m_floating.end()) {
        return;
    }
    // The window may be the one whose mouse release docked it: it goes once the event is done.
    BarWindowWidget* widget = found->second.release();
    // The handle stops resolving at once, although the widget itself lives until the event loop
    // deletes it.
    m_floating.erase(found);
    widget->hide();
    widget->deleteLater();
}

void ToolBarFrame::MoveFloatingWindow(int window, const BarRect& rect) {
    if (QWidget* widget = BarWidget(window); widget != nullptr && window > RightEdge) {
        widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    }
}

BarPoint ToolBarFrame::ClientOffset(int window) const {
    if (window >= TopEdge && window <= RightEdge) {
        return {};
    }
    return {0, CaptionHeight()};
}

BarPoint ToolBarFrame::EdgeWindowSize(int edge) const {
    if (edge < TopEdge || edge > RightEdge) {
        return {};
    }
    return {m_edges[edge - 1]->width(), m_edges[edge - 1]->height()};
}

void ToolBarFrame::InvalidateEdge(int edge) {
    if (edge >= TopEdge && edge <= RightEdge) {
        m_edges[edge - 1]->update();
    }
}

// The edge must lie between TopEdge and RightEdge, as it is used directly as an index. An edge
// with no width or height is hidden.
void ToolBarFrame::PlaceEdgeWindow(int edge, const BarRect& rect) {
    m_edges[edge - 1]->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    m_edges[edge - 1]->setVisible(rect.Width() > 0 && rect.Height() > 0);
}

void ToolBarFrame::ShowBarWindows(bool show) {
    for (BarWindowWidget* edge : m_edges) {
        // An edge without docked bars has an empty size and stays hidden even when the windows are
        // shown.
        edge->setVisible(show && edge->width() > 0 && edge->height() > 0);
    }
    for (auto& [handle, widget] : m_floating) {
        widget->setVisible(show);
    }
}

BarPoint ToolBarFrame::MeasureItem(const ToolBarItem& item) const {
    if (m_fieldHandler != nullptr && m_fieldHandler->OwnsField(item)) {
        return m_fieldHandler->MeasureField(item);
    }
    if (item.kind == ButtonItem) {
        // Buttons are square, with the face height used for both sides.
        return {ButtonFaceHeight, ButtonFaceHeight};
    }
    const BarPoint size = MeasureField(item, font(), m_fields);
    // A field keeps its measured width, but its height is limited to 8 pixels less than a cell.
    return {size.x, std::min(size.y, ToolBarCellHeight - 8)};
}

BarWindowWidget::BarWindowWidget(ToolBarFrame& frame, int window, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_window(window) {
    setAutoFillBackground(true);
    // Without tracking, Qt sends moves only while a button is held, and tips could not follow the
    // pointer.
    setMouseTracking(true);
}

void BarWindowWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), LightGrey);
    if (Floating()) {
        PaintCaption(painter);
        // From here y 0 is the first row under the caption, as in hit testing. With a height of
        // 100 and a caption of 11, the last client row is 88.
        painter.translate(0, ClientTop());
        const int bottom = height() - ClientTop() - 1;
        painter.setPen(Qt::black);
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(width() - 1, 0, width() - 1, bottom);
        painter.drawLine(width() - 1, bottom, 0, bottom);
        painter.setPen(Qt::white);
        painter.drawLine(0, 1, width() - 2, 1);
    }
    PaintBars(painter, event->region());
}

void BarWindowWidget::PaintCaption(QPainter& painter) {
    const int bar = m_frame.Model().FindBarByWindow(m_window);
    const bool active = isActiveWindow();
    const QRect strip(0, 0, width(), ClientTop());
    painter.fillRect(strip, palette().color(active ? QPalette::Active : QPalette::Inactive,
                                            QPalette::Highlight));
    // A window with no bar in the model yet, or no longer, shows just the coloured strip.
    if (bar < 0) {
        return;
    }
    QFont caption = font();
    caption.setPixelSize(std::max(6, ClientTop() - 2));
    painter.setFont(caption);
    painter.setPen(
        palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
    painter.drawText(strip, Qt::AlignCenter,
                     QString::fromStdString(m_frame.Model().Records()[bar].name));
    painter.setFont(font());
}

void BarWindowWidget::PaintBars(QPainter& painter, const QRegion& painted) {
    // The paint region is in widget coordinates and is moved to screen coordinates, which the
    // remembered tip areas use.
    m_frame.CloseToolTipForPaint(painted.translated(mapToGlobal(QPoint(0, 0))));
    for (const BarRecord& bar : m_frame.Model().Records()) {
        if (bar.window != m_window || !bar.shown) {
            continue;
        }
        if (!Floating()) {
            const BarRect r = m_frame.Model().DockedRect(bar);
            DrawBarFrame(painter, QRect(r.left, r.top, r.Width(), r.Height()));
        }
        const std::vector<BarPoint> positions = m_frame.ItemPositions(bar, width());
        for (size_t i = 0; i < bar.items.size(); ++i) {
            m_frame.PaintItem(painter, bar.items[i], QPoint(positions[i].x, positions[i].y));
        }
    }
}

// Takes off the caption, so a point on the caption has a negative y. Edge windows and floating
// ones can then use the same item positions.
QPoint BarWindowWidget::ClientPoint(const QMouseEvent* event) const {
    return event->position().toPoint() - QPoint(0, ClientTop());
}

void BarWindowWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (event->button() == Qt::RightButton) {
        if (QMenu* menu = m_frame.BarListMenu(this)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(global);
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Dragging the caption moves the window itself, with no outline and no docking; to dock a
    // floating bar, drag it by its body.
    if (Floating() && event->position().y() < ClientTop()) {
        m_moving = true;
        m_moveOffset = global - geometry().topLeft();
        return;
    }
    // While bars are being defined, a press picks up the item instead of running it, and a press
    // beside the items does nothing.
    if (m_frame.DefinitionMode()) {
        int bar = -1;
        int item = -1;
        if (m_frame.FindItem(m_window, ClientPoint(event), bar, item)) {
            const ToolBarItem& dragged = m_frame.Model().Records()[bar].items[item];
            const BarPoint at =
                m_frame.ItemPositions(m_frame.Model().Records()[bar], width())[item];
            const QPoint point = ClientPoint(event);
            m_frame.BeginIconDrag(this, dragged, bar, item, {point.x() - at.x, point.y() - at.y},
                                  global);
        }
        return;
    }
    // The click is tried first; only a press that nothing takes becomes a bar drag.
    if (!m_frame.ClickAt(m_window, ClientPoint(event))) {
        m_frame.BeginBarDrag(m_frame.FindBarAtPoint(m_window, ClientPoint(event)), global);
    }
}

void BarWindowWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    // At most one kind of drag is followed, in this order; tips are looked for only when none is
    // active.
    if (m_moving) {
        move(global - m_moveOffset);
    } else if (m_frame.IconDragging()) {
        m_frame.MoveIconDrag(global);
    } else if (m_frame.Dragging()) {
        m_frame.MoveBarDrag(global);
    } else {
        m_frame.HoverAt(m_window, ClientPoint(event), global);
    }
}

void BarWindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_moving = false;
    // A floating bar that took the focus with the press gives it back to the main window, where
    // the keys drive the drawing; a dock may take the bar's window away meanwhile.
    const bool hadFocus = Floating() && QApplication::activeWindow() == this;
    if (m_frame.IconDragging()) {
        m_frame.EndIconDrag(event->globalPosition().toPoint());
    } else if (m_frame.Dragging()) {
        m_frame.EndBarDrag(event->globalPosition().toPoint());
    }
    if (hadFocus) {
        m_frame.window()->activateWindow();
    }
}

void BarWindowWidget::leaveEvent(QEvent*) {
    m_frame.CloseToolTip();
}

// Null for edge windows and for a floating window that no record names, so the move and resize
// handlers leave the model alone then.
BarRecord* BarWindowWidget::OwnRecord() const {
    const int bar = Floating() ? m_frame.Model().FindBarByWindow(m_window) : -1;
    return bar >= 0 ? &m_frame.Model().Records()[bar] : nullptr;
}

// Keeps the record in step with the window, whether the user or the program moved it. The position
// is in screen coordinates and stored in 16 bits.
void BarWindowWidget::moveEvent(QMoveEvent*) {
    if (BarRecord* record = OwnRecord()) {
        record->floatingX = static_cast<int16_t>(x());
        record->floatingY = static_cast<int16_t>(y());
    }
}

void BarWindowWidget::resizeEvent(QResizeEvent*) {
    if (BarRecord* record = OwnRecord()) {
        record->floatingWidth = static_cast<int16_t>(width());
        // The stored height includes the caption strip.
        record->floatingHeight = static_cast<int16_t>(height());
    }
    update();
}

} // namespace shell
