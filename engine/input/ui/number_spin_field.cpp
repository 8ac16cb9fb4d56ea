/*
 * The field edits plain text: stepping rewrites the number at its start, and with message boxes
 * given, changed text also goes to the calculator. Both write back through SetText, whose change
 * signal brings the new text to Evaluate once more.
 */
#include "engine/input/ui/number_spin_field.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/input/calculator.h"
#include "platform/text_to_number.h"

namespace input {

NumberSpinField::NumberSpinField(double minimum, double maximum, double step, bool whole,
                                 MessageBoxes* boxes, QWidget* parent)
    : QAbstractSpinBox(parent), m_whole(whole), m_boxes(boxes) {
    m_spin.SetValueRange(minimum, maximum);
    m_spin.SetStep(step);
    setButtonSymbols(step > 0 ? UpDownArrows : NoButtons);
    // Evaluate dereferences m_boxes unchecked, which holds because the signal is connected solely
    // when boxes were given.
    if (m_boxes != nullptr) {
        connect(lineEdit(), &QLineEdit::textChanged, this, &NumberSpinField::Evaluate);
    }
}

QString NumberSpinField::Text() const {
    return lineEdit()->text();
}

void NumberSpinField::SetText(const QString& text) {
    lineEdit()->setText(text);
}

void NumberSpinField::stepBy(int steps) {
    if (buttonSymbols() == NoButtons) {
        return;
    }
    std::string text = Text().toStdString();
    // The sum is formed in double, so a number near the integer limit cannot overflow before the
    // clamp. With a range of 0 to 100, 99 and three steps give 102, clamped to 100.
    if (m_whole) {
        // Whole fields keep a whole number: the leading number moves by the steps within range.
        const double moved =
            std::clamp<double>(platform::TextToInt(text) + static_cast<double>(steps),
                               m_spin.Minimum(), m_spin.Maximum());
        text = std::to_string(static_cast<long long>(std::floor(moved)));
    } else {
        for (int n = 0; n < std::abs(steps); ++n) {
            text = m_spin.SpinStep(text, steps);
        }
    }
    SetText(QString::fromStdString(text));
    lineEdit()->selectAll();
}

void NumberSpinField::Evaluate(const QString& now) {
    std::string text = now.toStdString();
    if (EvaluateFieldText(text, *m_boxes)) {
        SetText(QString::fromStdString(text));
    }
}

} // namespace input
