/*
 * Draws and drives the small controls that step a number, plus a list of numbered cursor steps.
 * MicroScrollWidget leaves all behaviour to an input::MicroScroll: Qt events are passed to it,
 * then the Qt timer is matched to the interval it asks for and the widget is redrawn from its
 * state. MicroScrollFieldStepper and NumberSpinButtonWidget both read a line edit's text, have the
 * engine compute the stepped text and write it back, so the field itself holds the current value.
 */
#include "shell/ui/spin_widgets.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {
namespace {

constexpr int MicroScrollWidth = 16;
constexpr int MicroScrollHeight = 22;

QColor FromColorRef(int32_t colour) {
    // Colours are stored as 0x00BBGGRR.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The arrow of a half: a triangle pointing away from the middle, a quarter of the control's
// length from the outer edge.
QPolygon Arrow(const QRect& half, bool vertical, bool first, int controlLength) {
    // For a vertical control 16 wide and 22 high, the upper half spans x 1 to 13 and y 1 to 10.
    // The tip distance is 22 / 4 = 5 and the size 10 / 4 = 2, so the point is at y = 1 + 5 - 1 = 5
    // and the base at y = 7, from x = 5 to x = 9.
    const int tip = controlLength / 4;
    const int size = std::max(2, std::min(half.width(), half.height()) / 4);
    const QPoint centre = half.center();
    if (vertical) {
        const int y = first ? half.top() + tip - size / 2 : half.bottom() - tip + size / 2;
        const int base = first ? y + size : y - size;
        return QPolygon({QPoint(centre.x(), y), QPoint(centre.x() - size, base),
                         QPoint(centre.x() + size, base)});
    }
    const int x = first ? half.left() + tip - size / 2 : half.right() - tip + size / 2;
    const int base = first ? x + size : x - size;
    return QPolygon(
        {QPoint(x, centre.y()), QPoint(base, centre.y() - size), QPoint(base, centre.y() + size)});
}

} // namespace

MicroScrollWidget::MicroScrollWidget(uint32_t style, const QString& text,
                                     input::MicroScrollAssociate* associate, QWidget* parent)
    : QWidget(parent),
      m_control(std::make_unique<input::MicroScroll>(associate, style, text.toStdString())) {
    setCursor(Qt::ArrowCursor);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A tick may change the interval the control wants or end the repeat, so the Qt timer is
        // matched again after each one.
        m_control->Timer(m_control->ActiveTimer());
        SyncTimer();
        update();
    });
}

MicroScrollWidget::~MicroScrollWidget() = default;

QSize MicroScrollWidget::sizeHint() const {
    // A horizontal control is the vertical one turned, with the two lengths swapped.
    return m_control->Vertical() ? QSize(MicroScrollWidth, MicroScrollHeight)
                                 : QSize(MicroScrollHeight, MicroScrollWidth);
}

long MicroScrollWidget::SendMessage(int message, uintptr_t wParam, intptr_t lParam) {
    const long result = m_control->HandleMessage(message, wParam, lParam);
    // Of the messages sent this way, only a colour change schedules a redraw here.
    if (message == input::MsSetColour) {
        update();
    }
    return result;
}

void MicroScrollWidget::Press(const QPoint& at) {
    // The control gets the current size with the point, because it keeps no geometry from the
    // widget and must tell which half was hit.
    m_control->Press(at.x(), at.y(), width(), height());
    SyncTimer();
    update();
}

void MicroScrollWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Press(event->position().toPoint());
    }
}

void MicroScrollWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second press of two quick clicks as a double click, so without this a fast
    // clicker would lose steps.
    mousePressEvent(event);
}

void MicroScrollWidget::mouseMoveEvent(QMouseEvent* event) {
    // Moves come often, so the widget is redrawn only when the pointer's move changes which half
    // looks pressed.
    const input::MicroScrollHalf before = m_control->SunkenHalf();
    const QPoint at = event->position().toPoint();
    m_control->Move(at.x(), at.y(), width(), height());
    if (m_control->SunkenHalf() != before) {
        update();
    }
}

void MicroScrollWidget::mouseReleaseEvent(QMouseEvent*) {
    m_control->Release();
    SyncTimer();
    update();
}

void MicroScrollWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        m_control->SetEnabled(isEnabled());
        if (!isEnabled()) {
            // A widget disabled during a press must not go on stepping: the press is cancelled
            // first, and SyncTimer then follows the interval that is left.
            m_control->CancelMode();
            SyncTimer();
        }
        update();
    }
    QWidget::changeEvent(event);
}

void MicroScrollWidget::hideEvent(QHideEvent* event) {
    m_control->SetVisible(false);
    // Hiding ends a press in the same way as disabling does, so no repeat goes on behind a hidden
    // control.
    m_control->CancelMode();
    SyncTimer();
    QWidget::hideEvent(event);
}

void MicroScrollWidget::showEvent(QShowEvent* event) {
    m_control->SetVisible(true);
    QWidget::showEvent(event);
}

// Makes the Qt timer follow the control's interval, where 0 means no timer. It has to be called
// after whatever may start, change or end a repeat.
void MicroScrollWidget::SyncTimer() {
    const int interval = m_control->TimerInterval();
    if (interval == 0) {
        m_timer.stop();
    } else if (!m_timer.isActive() || m_timer.interval() != interval) {
        // Starting a running timer would begin its countdown again, so one that already has the
        // right interval is left alone.
        m_timer.start(interval);
    }
}

QColor MicroScrollWidget::ColourOf(int slot) const {
    const int32_t colour = m_control->Colour(slot);
    // -1 marks a slot without a colour of its own, which then follows the palette or a fixed
    // default. It cannot be mistaken for a stored colour, whose top byte is zero.
    if (colour != -1) {
        return FromColorRef(colour);
    }
    switch (slot) {
    case input::MicroScrollFace:
        return palette().color(QPalette::Button);
    case input::MicroScrollArrow:
        return palette().color(QPalette::ButtonText);
    case input::MicroScrollShadow:
        return palette().color(QPalette::Dark);
    case input::MicroScrollHighlight:
        return Qt::black;
    default:
        return palette().color(QPalette::WindowText);
    }
}

// Draws one half inside the frame. A pressed half has shadow lines on its top and left edges only;
// a raised one has the highlight there and a shadow two pixels thick at the bottom and right.
void MicroScrollWidget::PaintHalf(QPainter& painter, const QRect& half, bool first) const {
    const input::MicroScrollHalf which =
        first ? input::MicroScrollHalf::TopLeft : input::MicroScrollHalf::BottomRight;
    const bool sunken = m_control->SunkenHalf() == which;
    const QColor shadow = ColourOf(input::MicroScrollShadow);
    if (sunken) {
        painter.setPen(shadow);
        painter.drawLine(half.topLeft(), half.topRight());
        painter.drawLine(half.topLeft(), half.bottomLeft());
    } else {
        painter.setPen(ColourOf(input::MicroScrollHighlight));
        painter.drawLine(half.topLeft(), half.topRight());
        painter.drawLine(half.topLeft(), half.bottomLeft());
        painter.setPen(shadow);
        painter.drawLine(half.bottomLeft(), half.bottomRight());
        painter.drawLine(half.topRight(), half.bottomRight());
        painter.drawLine(half.bottomLeft() + QPoint(1, -1), half.bottomRight() + QPoint(0, -1));
        painter.drawLine(half.topRight() + QPoint(-1, 1), half.bottomRight() + QPoint(-1, 0));
    }
    const bool vertical = m_control->Vertical();
    QPolygon arrow = Arrow(half, vertical, first, vertical ? height() : width());
    if (sunken) {
        // The arrow shifts by one pixel with the pressed half, so that it seems to go down with
        // it.
        arrow.translate(1, 1);
    }
    if (m_control->Enabled()) {
        painter.setPen(ColourOf(input::MicroScrollArrow));
        painter.setBrush(ColourOf(input::MicroScrollArrow));
        painter.drawPolygon(arrow);
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(ColourOf(input::MicroScrollHighlight));
        // A disabled arrow is two outlines, the highlight one pixel down and right; the arrow
        // colour is drawn second so that it stays on top.
        painter.drawPolygon(arrow.translated(1, 1));
        painter.setPen(ColourOf(input::MicroScrollArrow));
        painter.drawPolygon(arrow);
    }
    painter.setBrush(Qt::NoBrush);
}

void MicroScrollWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A one-pixel outline drawn by drawRect reaches one pixel beyond the rectangle's width and
    // height, so the rectangle is made smaller to keep the frame inside the widget.
    const QRect all = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), ColourOf(input::MicroScrollFace));
    painter.setPen(ColourOf(input::MicroScrollFrame));
    painter.drawRect(all);
    const QRect inner = all.adjusted(1, 1, -1, -1);
    QRect first = inner;
    QRect second = inner;
    if (m_control->Vertical()) {
        // The dividing line belongs to neither half: at a height of 22 it lies at y = 11, the
        // first half ends at 10 and the second starts at 12.
        const int middle = height() / 2;
        painter.drawLine(0, middle, width() - 1, middle);
        first.setBottom(middle - 1);
        second.setTop(middle + 1);
    } else {
        const int middle = width() / 2;
        painter.drawLine(middle, 0, middle, height() - 1);
        first.setRight(middle - 1);
        second.setLeft(middle + 1);
    }
    PaintHalf(painter, first, true);
    PaintHalf(painter, second, false);
}

void MicroScrollFieldStepper::MicroScrollScroll(input::MicroScroll&, bool, int code, int) {
    const std::optional<std::string> stepped =
        input::SteppedFieldText(m_field->text().toStdString(), code, 0, 0, 1);
    // Without a stepped text the field keeps its content, selection and focus.
    if (!stepped) {
        return;
    }
    m_field->setText(QString::fromStdString(*stepped));
    m_field->selectAll();
    m_field->setFocus();
}

// Puts an up and a down button over each other beside a line edit. The edit is not owned here and
// is used on every click, so it must outlive the clicks.
NumberSpinButtonWidget::NumberSpinButtonWidget(QLineEdit* buddy, QWidget* parent)
    : QWidget(parent), m_buddy(buddy) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up, down}) {
        // A button held down repeats its clicked signal, so each repeat makes one more step
        // through StepBy.
        button->setAutoRepeat(true);
        // The buttons take no focus themselves; StepBy gives it to the field instead.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
    }
    connect(up, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(down, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void NumberSpinButtonWidget::StepBy(int position) {
    // Each step starts from the text shown now, so a number typed by hand is where the next step
    // begins.
    const std::string shown = m_spin.SpinStep(m_buddy->text().toStdString(), position);
    m_buddy->setText(QString::fromStdString(shown));
    m_buddy->selectAll();
    m_buddy->setFocus();
}

NumberedListBox::NumberedListBox(QWidget* parent) : QListWidget(parent) {
    // Equal character widths let the numbers and values line up from row to row.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void NumberedListBox::FillItems(std::span<const double, input::CursorStepCount> steps) {
    // Clearing first lets the list be filled again without doubling its rows. The span's fixed
    // length makes the caller supply exactly CursorStepCount values.
    clear();
    // Items are numbered from 1, so the text for number n lands in row n - 1.
    for (int n = 1; n <= static_cast<int>(input::CursorStepCount); ++n) {
        addItem(QString::fromStdString(input::NumberedListItemText(n, steps)));
    }
}

} // namespace shell
