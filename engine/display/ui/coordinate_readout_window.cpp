/*
 * Paints the coordinate readout in a small tool window and keeps the current instance in a
 * file-level pointer that the constructor sets and End clears. The menu entries all lead to
 * RunMenuCommand, which changes the settings object; the checks, the size and the painted rows are
 * then taken from it. Refresh and the coordinate texts listener only ask for a repaint, and
 * paintEvent fetches the values itself, so callers pass nothing in. Settings are loaded on
 * construction and saved in End, which closeEvent and the destructor both call.
 */
#include "engine/display/ui/coordinate_readout_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QWindow>

#include "engine/settings/shell_texts.h"

namespace display {
namespace {

// Not an owner. If a second window is constructed, it takes over the pointer, and End of the first
// one then does nothing.
CoordinateReadoutWindow* g_window = nullptr;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The menu's texts with their access keys.
constexpr std::pair<int, const char*> MenuTexts[] = {
    {ReadoutAbsoluteItem, "絶対座標(&A)"}, {ReadoutRelativeItem, "相対座標(&R)"},
    {ReadoutBaseItem, "基準座標(&B)"},     {ReadoutPolarItem, "極座標(&P)"},
    {ReadoutMeasureItem, "計測値(&E)"},
};
constexpr const char* DecimalsMenuText = "小数点以下の桁(&D)";
constexpr const char* MoveMenuText = "移動(&M)";
constexpr const char* CloseMenuText = "閉じる(&C)";

} // namespace

// The order matters: the menu must exist before SyncMenuChecks walks its actions, and the settings
// must be loaded before the checks and the size are derived from them.
CoordinateReadoutWindow::CoordinateReadoutWindow(QWidget* focusOwner, DecimalsQuestion askDecimals)
    : QWidget(focusOwner,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_focusOwner(focusOwner), m_askDecimals(std::move(askDecimals)) {
    setWindowTitle(
        QString::fromUtf8(settings::ShellText(settings::CoordinateWindowCaptionText).data()));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the readout ends it; showing it again makes a new one with the saved settings.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    BuildMenu();
    m_settings.Load();
    SyncMenuChecks();
    Resize();
    g_window = this;
    // The listener captures this, so End has to replace it with an empty one before the window is
    // gone.
    SetCoordinateTextsListener([this] { update(); });
}

CoordinateReadoutWindow::~CoordinateReadoutWindow() {
    End();
}

// Runs twice for a closed window: from closeEvent, then from the destructor when Qt deletes it.
// The pointer test stops the second run, so it cannot save old settings over those of a newer
// readout or remove that one's listener.
void CoordinateReadoutWindow::End() {
    if (g_window != this) {
        return;
    }
    m_settings.Save();
    SetCoordinateTextsListener({});
    g_window = nullptr;
}

CoordinateReadoutWindow* CoordinateReadoutWindow::Instance() {
    return g_window;
}

void CoordinateReadoutWindow::Refresh() {
    if (g_window != nullptr) {
        g_window->update();
    }
}

void CoordinateReadoutWindow::BuildMenu() {
    m_menu.setTitle(Text(ReadoutText(ReadoutMoveItem)));
    for (const auto& [id, text] : MenuTexts) {
        QAction* action = m_menu.addAction(QString::fromUtf8(text));
        action->setCheckable(true);
        // The init capture copies the id for each action; the loop's binding itself does not
        // outlive the iteration.
        connect(action, &QAction::triggered, this, [this, id = id] { RunMenuCommand(id); });
        m_rowActions[id] = action;
    }
    m_menu.addSeparator();
    connect(m_menu.addAction(QString::fromUtf8(DecimalsMenuText)), &QAction::triggered, this,
            [this] { RunMenuCommand(ReadoutDecimalsItem); });
    m_menu.addSeparator();
    connect(m_menu.addAction(QString::fromUtf8(MoveMenuText)), &QAction::triggered, this,
            [this] { RunMenuCommand(ReadoutMoveItem); });
    connect(m_menu.addAction(QString::fromUtf8(CloseMenuText)), &QAction::triggered, this,
            [this] { RunMenuCommand(ReadoutCloseItem); });
}

// Takes the checks from the settings, not from the flip Qt makes on a click. setChecked does not
// emit triggered, so no command runs again.
void CoordinateReadoutWindow::SyncMenuChecks() {
    for (const auto& [id, action] : m_rowActions) {
        action->setChecked(m_settings.IsItemChecked(id));
    }
}

// Must follow each change of the rows or decimals, since both go into the fixed size. With a
// computed height of 100 and a caption of 24 the client area gets 76.
void CoordinateReadoutWindow::Resize() {
    const QFontMetrics metrics(font());
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const ReadoutSize size = ReadoutWindowSize(
        m_settings.ShownDecimals(), m_settings.RowCount(), metrics.averageCharWidth(),
        metrics.boundingRect(Text(ReadoutText(ReadoutAbsoluteItem))).height(), caption);
    // The caption lies outside the client area here; the rest of the height is the window's.
    setFixedSize(size.width, size.height - caption);
    update();
}

void CoordinateReadoutWindow::RunMenuCommand(int id) {
    switch (id) {
    case ReadoutDecimalsItem:
        AskDecimals();
        return;
    case ReadoutMoveItem:
        // The native handle is null until the window has been created on screen; the move is then
        // skipped.
        if (windowHandle() != nullptr) {
            windowHandle()->startSystemMove();
        }
        return;
    case ReadoutCloseItem:
        close();
        return;
    // Any other id is taken as that of a row to switch.
    default:
        m_settings.ToggleRow(id);
        SyncMenuChecks();
        Resize();
        return;
    }
}

// Repeats the question until the number is accepted or the user cancels. After a refused entry it
// starts again from the stored number, not from the refused one.
void CoordinateReadoutWindow::AskDecimals() {
    if (!m_askDecimals) {
        return;
    }
    for (;;) {
        const std::optional<double> entered = m_askDecimals(m_settings.Decimals());
        if (!entered) {
            return;
        }
        if (const std::optional<int16_t> decimals = AcceptReadoutDecimals(*entered)) {
            m_settings.SetDecimals(*decimals);
            Resize();
            return;
        }
    }
}

void CoordinateReadoutWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int h = metrics.averageCharWidth();
    // Kept so that PaintedRows returns exactly what was drawn, even if the values change
    // afterwards.
    m_painted =
        ReadoutRows(m_settings, CurrentReadoutValues(), MeasureFirstText(), MeasureSecondText());
    const ReadoutColumns columns = ReadoutColumnsFor(m_settings.Decimals(), h, width());
    const int rowHeight = metrics.height();
    int top = 0;
    for (const ReadoutRow& row : m_painted) {
        const int flags = Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignVCenter;
        painter.drawText(QRect(columns.labelLeft, top, columns.firstRight, rowHeight),
                         flags | Qt::AlignLeft, Text(row.label));
        // The rectangle starts at 0, so its width is also the right edge at which the
        // right-aligned value ends.
        painter.drawText(QRect(0, top, columns.firstRight, rowHeight), flags | Qt::AlignRight,
                         Text(row.first));
        painter.drawText(QRect(0, top, columns.secondRight, rowHeight), flags | Qt::AlignRight,
                         Text(row.second));
        top += rowHeight;
    }
}

void CoordinateReadoutWindow::contextMenuEvent(QContextMenuEvent* event) {
    // popup returns at once, which works because the menu is a member and outlives this call.
    m_menu.popup(event->globalPos());
}

void CoordinateReadoutWindow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (m_focusOwner) {
        m_focusOwner->activateWindow();
        m_focusOwner->setFocus();
    }
}

void CoordinateReadoutWindow::closeEvent(QCloseEvent* event) {
    // A closed readout is gone at once, though Qt deletes it later: showing the readout again
    // makes a new one from the settings saved here.
    End();
    // Emitted after End, so a slot that calls Instance no longer gets this window.
    emit Closed();
    QWidget::closeEvent(event);
}

} // namespace display
