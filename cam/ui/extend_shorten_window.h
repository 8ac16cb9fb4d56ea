#pragma once
// The window of dialog 859 "要素の延長短縮" over its model (extend_shorten_dialog.h): the three
// end radios, the amount with its spin and the calculator, OK and Cancel. OK closes the window
// only when the amount is a number. Radios and the edit carry their dialog ids as object names
// ("radio1008", "edit105").

#include <QDialog>
#include <array>

#include "cam/extend_shorten_dialog.h"

class QRadioButton;

namespace input {
class MessageBoxes;
class NumberSpinField;
} // namespace input

namespace cam {

class ExtendShortenWindow : public QDialog {
    Q_OBJECT
public:
    // boxes shows the calculator's and the number-entry messages and must outlive the window.
    ExtendShortenWindow(CExtendShortenDialog& model, input::MessageBoxes& boxes,
                        QWidget* parent = nullptr);

    QRadioButton* EndRadio(RunEnd end) const { return m_radios[static_cast<size_t>(end)]; }
    input::NumberSpinField* AmountField() const { return m_amount; }

    void accept() override;

private:
    CExtendShortenDialog& m_model;
    input::MessageBoxes& m_boxes;
    std::array<QRadioButton*, 3> m_radios{};
    input::NumberSpinField* m_amount = nullptr;
};

} // namespace cam
