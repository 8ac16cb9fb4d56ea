/*
 * Steps the text in the line edit through m_spin: each round starts from the text the round before
 * returned, and the field is written once, after the last round.
 */
#include "print/ui/width_spin_box.h"

#include <QLineEdit>
#include <cstdlib>

namespace print {

WidthSpinBox::WidthSpinBox(QWidget* parent) : WidthSpinBox(0, 1000, 0.1, parent) {}

WidthSpinBox::WidthSpinBox(double minimum, double maximum, double step, QWidget* parent)
    : QAbstractSpinBox(parent) {
    m_spin.SetValueRange(minimum, maximum);
    m_spin.SetStep(step);
}

void WidthSpinBox::SetText(const QString& text) {
    lineEdit()->setText(text);
}

void WidthSpinBox::stepBy(int steps) {
    std::string text = lineEdit()->text().toStdString();
    for (int n = 0; n < std::abs(steps); ++n) {
        text = m_spin.SpinStep(text, steps);
    }
    SetText(QString::fromStdString(text));
}

} // namespace print
