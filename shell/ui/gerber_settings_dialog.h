#pragma once
// The settings dialog of the Gerber import on screen: unit, coordinates, digits, scales and the
// default aperture, opened with the file's own format; OK keeps the dialog open while a field is
// not a number, the size is negative or a scale is not above 0.

#include <QDialog>

#include "shell/gerber_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;

namespace input {
class MessageBoxes;
}

namespace shell {

class NumberSpinButtonWidget;

class GerberSettingsDialogWidget : public QDialog {
    Q_OBJECT
public:
    // boxes (not owned) shows the message of a field that is not a number; may be null.
    GerberSettingsDialogWidget(const GerberDialogValues& values, input::MessageBoxes* boxes,
                               QWidget* parent = nullptr);

    const GerberDialogValues& Values() const { return m_values; }

    void accept() override;

private:
    void BuildUnitsAndDigits(QGridLayout* layout);
    void BuildScalesAndAperture(QGridLayout* layout);
    void BuildOptions(QGridLayout* layout);
    // The fields' numbers into values; false (with the message) for a field without one.
    bool TakeNumbers(GerberDialogValues& values);

    GerberDialogValues m_values;
    input::MessageBoxes* m_boxes;
    QButtonGroup* m_unit = nullptr;
    QButtonGroup* m_coordinates = nullptr;
    QComboBox* m_zeroOmission = nullptr;
    QComboBox* m_integerDigits = nullptr;
    QComboBox* m_decimalDigits = nullptr;
    QComboBox* m_shape = nullptr;
    QLineEdit* m_scaleX = nullptr;
    QLineEdit* m_scaleY = nullptr;
    QLineEdit* m_size = nullptr;
    NumberSpinButtonWidget* m_sizeSpin = nullptr;
    NumberSpinButtonWidget* m_scaleXSpin = nullptr;
    NumberSpinButtonWidget* m_scaleYSpin = nullptr;
    QCheckBox* m_readAll = nullptr;
    QCheckBox* m_penChange = nullptr;
    QCheckBox* m_cutPath = nullptr;
};

// Runs the dialog for ImportGerber.
class QtGerberSettingsDialog final : public GerberSettingsDialog {
public:
    QtGerberSettingsDialog(input::MessageBoxes* boxes, QWidget* parent)
        : m_boxes(boxes), m_parent(parent) {}
    bool Run(GerberDialogValues& values) override;

private:
    input::MessageBoxes* m_boxes;
    QWidget* m_parent;
};

} // namespace shell
