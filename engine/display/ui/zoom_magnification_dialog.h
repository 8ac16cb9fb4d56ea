#pragma once
// The magnification dialog of the magnification command: one field, offered with the value
// accepted last. OK is available only while the field holds a number; the command itself asks
// again when the number is out of range.

#include <QDialog>
#include <optional>

#include "engine/display/zoom_commands.h"

class QDialogButtonBox;
class QLineEdit;

namespace display {

class ZoomMagnificationDialog : public QDialog {
    Q_OBJECT
public:
    ZoomMagnificationDialog(double current, QWidget* parent = nullptr);

    QLineEdit* Field() const { return m_field; }
    std::optional<double> Value() const { return m_input.Value(); }

    // Runs the dialog; nothing on Cancel.
    static std::optional<double> Ask(double current, QWidget* parent);

private:
    MagnificationInput m_input;
    QLineEdit* m_field = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace display
