#pragma once
// The spin controls on screen: MicroScroll, the two-halved arrow control of the plain input
// dialogs, the number spin button that steps a decimal number in its buddy field, and the list of
// cursor steps.

#include <QListWidget>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "engine/input/spin_fields.h"
#include "engine/input/spin_micro_scroll.h"

class QLineEdit;

namespace shell {

class MicroScrollWidget : public QWidget {
    Q_OBJECT
public:
    // The associate is the receiver of the notifications (the dialog holding the control).
    MicroScrollWidget(uint32_t style, const QString& text, input::MicroScrollAssociate* associate,
                      QWidget* parent = nullptr);
    ~MicroScrollWidget() override;

    input::MicroScroll& Control() { return *m_control; }
    // A message to the control; repaints after the colour messages.
    long SendMessage(int message, uintptr_t wParam = 0, intptr_t lParam = 0);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Press(const QPoint& at);
    void SyncTimer();
    QColor ColourOf(int slot) const;
    void PaintHalf(QPainter& painter, const QRect& half, bool first) const;

    std::unique_ptr<input::MicroScroll> m_control;
    QTimer m_timer;
};

// Steps its numeric field by one, without limits, when a MicroScroll beside it is pressed.
class MicroScrollFieldStepper final : public input::MicroScrollAssociate {
public:
    explicit MicroScrollFieldStepper(QLineEdit* field) : m_field(field) {}
    void MicroScrollCommand(input::MicroScroll&, int) override {}
    void MicroScrollScroll(input::MicroScroll& control, bool vertical, int code,
                           int position) override;

private:
    QLineEdit* m_field;
};

// Up and down arrows beside a buddy field: each press steps the field's number within the
// limits and selects and focuses the field.
class NumberSpinButtonWidget : public QWidget {
    Q_OBJECT
public:
    explicit NumberSpinButtonWidget(QLineEdit* buddy, QWidget* parent = nullptr);

    input::NumberSpinButton& Spin() { return m_spin; }
    // One step: positive up, negative down.
    void StepBy(int position);

private:
    QLineEdit* m_buddy;
    input::NumberSpinButton m_spin;
};

// The list of the eight cursor steps: item n shows step n of the table.
class NumberedListBox : public QListWidget {
    Q_OBJECT
public:
    explicit NumberedListBox(QWidget* parent = nullptr);
    void FillItems(std::span<const double, input::CursorStepCount> steps);
};

} // namespace shell
