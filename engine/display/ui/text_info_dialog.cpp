/*
 * Copies the model's texts into Qt labels once, at construction, so a later change to the model
 * does not reach an open window.
 */
#include "engine/display/ui/text_info_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace display {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

TextInfoDialog::TextInfoDialog(const TextInfoDialogModel& model, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(Utf8(TextInfoDialogModel::Title));
    auto* layout = new QFormLayout(this);
    for (int i = 0; i < TextInfoDialogModel::ValueCount; ++i) {
        const auto index = static_cast<size_t>(i);
        m_values[index] = new QLabel(Utf8(model.values[index]), this);
        m_values[index]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addRow(Utf8(TextInfoDialogModel::Labels[index]), m_values[index]);
    }
    // AcceptRole makes a click emit accepted, which the connection below turns into closing the
    // dialog.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(Utf8(TextInfoDialogModel::OkText), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

} // namespace display
