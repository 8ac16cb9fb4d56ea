#pragma once
// The centre-and-radius dialog (1577) of the arc command: radius, start and end angle, the mark
// put on the centre and the projection length of the centre cross, each number with its spin and
// the calculator. The projection length takes input only while the centre cross is chosen.

#include <QDialog>
#include <array>

#include "engine/input/command_dialogs.h"

class QGridLayout;
class QLineEdit;
class QRadioButton;

namespace input {
class MessageBoxes;
}

namespace shell {

class NumberSpinButtonWidget;

class ArcCenterRadiusDialog : public QDialog {
    Q_OBJECT
public:
    // boxes may be null (no calculator errors shown, no calculator).
    ArcCenterRadiusDialog(const input::ArcCenterRadiusValues& values, QWidget* parent,
                          input::MessageBoxes* boxes);

    // The values of the fields; false when a field holds no number.
    bool Values(input::ArcCenterRadiusValues& values) const;

    QLineEdit* RadiusField() const { return m_radius; }
    QLineEdit* StartAngleField() const { return m_start; }
    QLineEdit* EndAngleField() const { return m_end; }
    QLineEdit* ProjectionField() const { return m_projection; }
    NumberSpinButtonWidget* SpinOf(QLineEdit* field) const;
    QRadioButton* CentreMarkButton(input::CentreMarkKind kind) const;

private:
    QLineEdit* AddNumberRow(QGridLayout* grid, int row, const char* label, double value,
                            input::MessageBoxes* boxes);
    input::CentreMarkKind CheckedMark() const;
    void ApplyProjectionRule();
    void Accept();

    QLineEdit* m_radius;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QLineEdit* m_projection;
    std::array<QRadioButton*, 4> m_marks{};
    std::array<std::pair<QLineEdit*, NumberSpinButtonWidget*>, 4> m_spins{};
    size_t m_spinCount = 0;
};

} // namespace shell
