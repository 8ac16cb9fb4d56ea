#pragma once
// A pen width field with its spin arrows. The field keeps the text as the user typed it (the
// dialogs read the number it begins with); the arrows, the arrow keys and the wheel step that
// number by the step within the value range and write it back.

#include <QAbstractSpinBox>

#include "engine/input/spin_fields.h"

namespace print {

class WidthSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    // The width fields' range and step: 0 to 1000 mm by 0.1.
    explicit WidthSpinBox(QWidget* parent = nullptr);
    // A number field with other limits: the size, offset, magnification and copies fields.
    WidthSpinBox(double minimum, double maximum, double step, QWidget* parent = nullptr);

    void SetText(const QString& text);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    input::NumberSpinButton m_spin;
};

} // namespace print
