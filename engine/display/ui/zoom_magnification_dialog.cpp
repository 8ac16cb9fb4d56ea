/*
 * Lets the user edit a magnification as text and hands back the parsed number. Each change of the
 * field goes through m_input, which both decides whether OK is enabled and supplies the value that
 * Ask returns.
 */
#include "engine/display/ui/zoom_magnification_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "engine/settings/command_texts.h"

namespace display {

namespace {

QString Text(int id) {
    return QString::fromUtf8(settings::CommandText(id).data(),
                             static_cast<int>(settings::CommandText(id).size()));
}

} // namespace

ZoomMagnificationDialog::ZoomMagnificationDialog(double current, QWidget* parent)
    : QDialog(parent), m_input(current) {
    setWindowTitle(Text(MagnificationCommandId));
    auto* layout = new QFormLayout(this);
    m_field = new QLineEdit(QString::fromStdString(m_input.Text()), this);
    layout->addRow(Text(settings::MagnificationLabelText), m_field);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the field has its first text, so that text does not run the handler and OK
    // starts enabled.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        const bool number = m_input.SetText(text.toStdString());
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(number);
    });
    m_field->selectAll();
}

// Blocks until the dialog closes; Escape or closing the window gives nullopt just as Cancel does.
std::optional<double> ZoomMagnificationDialog::Ask(double current, QWidget* parent) {
    ZoomMagnificationDialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Value();
}

} // namespace display
