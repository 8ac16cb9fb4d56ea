#pragma once
// A numeric edit field with its spin arrows, as the settings, print and parameter dialogs show
// them. The field keeps the text as the user typed it, so that the dialog's data exchange decides
// whether it converts; the arrows, the arrow keys and the wheel step the number it begins with
// within the field's range: whole numbers by one, decimal fields through the number spin button.
// Given message boxes, a text that ends in "=" is replaced by the value of its expression.

#include <QAbstractSpinBox>

#include "engine/input/spin_fields.h"

namespace input {

class MessageBoxes;

class NumberSpinField : public QAbstractSpinBox {
    Q_OBJECT
public:
    // boxes (may be null: no calculator) shows the calculator's error box and must outlive the
    // field. A step of 0 makes a field without arrows.
    NumberSpinField(double minimum, double maximum, double step, bool whole, MessageBoxes* boxes,
                    QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    void Evaluate(const QString& text);

    NumberSpinButton m_spin;
    bool m_whole;
    MessageBoxes* m_boxes;
};

} // namespace input
