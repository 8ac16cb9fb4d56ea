/*
 * Puts the model of extending and shortening into a window with three radios for the end and a
 * field for the amount. The two inputs reach the model at different times: an end as soon as its
 * radio is clicked, the amount only on OK. The model then decides whether the text is a number,
 * and the window closes only if it is.
 */
#include "cam/ui/extend_shorten_window.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cam/cam_texts.h"
#include "engine/input/dialog_messages.h"
#include "engine/input/ui/number_spin_field.h"
#include "engine/settings/shell_texts.h"

namespace cam {

namespace {

// Ties a radio's dialog id to the end it stands for and to its label.
struct EndRadioRow {
    int id;
    RunEnd end;
    const char* text;
};

constexpr std::array<EndRadioRow, 3> EndRadios = {{
    {StartEndRadio, RunEnd::Start, "始点(&S)"},
    {EndEndRadio, RunEnd::End, "終点(&E)"},
    {BothEndsRadio, RunEnd::Both, "均等(&A)"},
}};

} // namespace

ExtendShortenWindow::ExtendShortenWindow(CExtendShortenDialog& model, input::MessageBoxes& boxes,
                                         QWidget* parent)
    : QDialog(parent), m_model(model), m_boxes(boxes) {
    setWindowTitle(QString::fromUtf8("要素の延長短縮"));
    auto* layout = new QVBoxLayout(this);
    auto* radios = new QHBoxLayout;
    for (const EndRadioRow& row : EndRadios) {
        auto* radio = new QRadioButton(QString::fromUtf8(row.text), this);
        radio->setObjectName(QStringLiteral("radio%1").arg(row.id));
        radio->setChecked(model.End() == row.end);
        // clicked is sent for the user's click and not for setChecked, so showing the model's end
        // does not call ChooseEnd.
        connect(radio, &QRadioButton::clicked, this,
                [this, end = row.end] { m_model.ChooseEnd(end); });
        // The end's own value is the index, which EndRadio relies on, so the values of RunEnd used
        // here must lie within 0 to 2.
        m_radios[static_cast<size_t>(row.end)] = radio;
        radios->addWidget(radio);
    }
    layout->addLayout(radios);

    auto* amountRow = new QHBoxLayout;
    auto* label = new QLabel(QString::fromUtf8("値(&D)："), this);
    m_amount = new input::NumberSpinField(-AmountSpinLimit, AmountSpinLimit, AmountSpinStep, false,
                                          &m_boxes, this);
    m_amount->setObjectName(QStringLiteral("edit%1").arg(AmountEdit));
    m_amount->SetText(QString::fromStdString(model.AmountText()));
    // Keeps the Japanese input method out of the field, so digits go in directly without being
    // composed first.
    m_amount->setAttribute(Qt::WA_InputMethodEnabled, false);
    label->setBuddy(m_amount);
    amountRow->addWidget(label);
    amountRow->addWidget(m_amount);
    layout->addLayout(amountRow);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromUtf8("了解"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    // Leads to the override below, so the amount is checked before the window can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &ExtendShortenWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExtendShortenWindow::reject);
    layout->addWidget(buttons);
}

// A text that is not a number is refused with the number-entry message and the dialog stays.
void ExtendShortenWindow::accept() {
    // Blanks around the number are taken off first: " 12.5 " reaches the model as "12.5".
    if (!m_model.Accept(m_amount->Text().trimmed().toStdString())) {
        m_boxes.Show({std::string(CamText(EnterNumberText)), std::string(settings::ProgramTitle),
                      input::MessageIcon::Error, false});
        // With the whole text selected, the next key typed replaces the refused entry.
        m_amount->setFocus();
        m_amount->selectAll();
        return;
    }
    QDialog::accept();
}

} // namespace cam
