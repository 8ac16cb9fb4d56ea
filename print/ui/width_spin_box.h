#pragma once
// A pen width field with its spin arrows: the shared number field with the width fields' range
// and step (0 to 1000 mm by 0.1) unless a dialog gives its own (size, offset, copies).

#include <QStyle>
#include <QStyleOptionSpinBox>

#include "engine/input/ui/number_spin_field.h"

namespace print {

class WidthSpinBox : public input::NumberSpinField {
public:
    explicit WidthSpinBox(QWidget* parent = nullptr) : WidthSpinBox(0, 1000, 0.1, parent) {}
    WidthSpinBox(double minimum, double maximum, double step, QWidget* parent = nullptr)
        : NumberSpinField(minimum, maximum, step, false, nullptr, parent) {
        FitValues();
    }

private:
    // The field takes no width from its range, so it is given room for a value of five digits
    // and two decimals beside its arrows: a layout that squeezes it leaves its value readable.
    void FitValues() {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        const QSize text(fontMetrics().horizontalAdvance(QStringLiteral("-00000.00")),
                         fontMetrics().height());
        setMinimumWidth(style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this).width());
    }
};

} // namespace print
