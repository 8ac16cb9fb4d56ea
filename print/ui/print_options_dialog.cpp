/*
 * Runs the print dialog against its model. OK, preview and painting in mode 1 follow one pattern:
 * collect the controls into the model, call the matching model handler, and close with the
 * accepted result if it returns true. Controls are registered under an id and fetched back with an
 * unchecked cast, so an id and its widget type must stay in step. Most controls sit in one hidden
 * container, yet they take part in the exchange just like the visible ones.
 */
#include "print/ui/print_options_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "print/ui/width_spin_box.h"

namespace print {

CPrintOptionsDialog::CPrintOptionsDialog(PrintOptionsDialogModel& model, QWidget* parent)
    : OutputDialog(model, PrintDialogPresetIndex(), parent), m_model(model) {
    setWindowTitle(QString::fromUtf8("印刷"));
    auto* layout = new QVBoxLayout(this);
    auto* printer = new QHBoxLayout;
    printer->addWidget(new QLabel(QString::fromUtf8("使用するプリンタ："), this));
    m_printer = Register(PrinterTextId, new QLabel(this));
    printer->addWidget(m_printer, 1);
    layout->addLayout(printer);
    m_hidden = BuildHiddenControls();
    // A hidden widget takes up no room in the layout, so the container can keep its place here
    // until it is shown.
    layout->addWidget(m_hidden);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QString::fromUtf8("了解"), this);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    auto* setup =
        Register(PrinterSetupButton, new QPushButton(QString::fromUtf8("プリンタの設定..."), this));
    auto* preview = Register(PreviewButton, new QPushButton(QString::fromUtf8("ﾌﾟﾚﾋﾞｭｰ"), this));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(setup, &QPushButton::clicked, this, [this] { OnPrinterSetup(); });
    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    // Stays disabled until SetPrinterSetup() supplies a function, since OnPrinterSetup() calls
    // m_setup without a test.
    setup->setEnabled(false);
    for (QPushButton* button : {ok, cancel, setup, preview}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

// The template creates these without the visible style and nothing shows them.
QWidget* CPrintOptionsDialog::BuildHiddenControls() {
    auto* hidden = new QWidget(this);
    auto* layout = new QVBoxLayout(hidden);
    layout->addWidget(BuildPaperGroup(hidden));
    auto* numbers = new QWidget(hidden);
    auto* grid = new QGridLayout(numbers);
    grid->setContentsMargins(0, 0, 0, 0);
    AddNumberField(*grid, 0, 1, OffsetXId, "オフセット X(&O)：");
    AddNumberField(*grid, 0, 3, OffsetYId, "Y(&F)：");
    AddNumberField(*grid, 0, 5, CopiesId, "部数(&P)：", 1, 9999);
    layout->addWidget(numbers);
    auto* extras = new QHBoxLayout;
    const std::pair<int, const char*> checks[] = {{DivisionCheck, "分割(&B)"},
                                                  {RotateCheck, "９０度回転(&T)"},
                                                  {PaperSetCheck, "自動用紙設定(&A)"},
                                                  {PenSortCheck, "ペン番号順(&E)"}};
    for (const auto& [id, text] : checks) {
        extras->addWidget(Register(id, new QCheckBox(QString::fromUtf8(text), hidden)));
    }
    // The clicked signal is not sent by setChecked(), so showing the model's values does not run
    // this handler.
    connect(static_cast<QCheckBox*>(Control(DivisionCheck)), &QCheckBox::clicked, this,
            [this] { Run([this] { m_model.OnDivisionClicked(); }); });
    layout->addLayout(extras);
    layout->addWidget(BuildPenGroup(hidden));
    connect(static_cast<QPushButton*>(Control(InitializeButton)), &QPushButton::clicked, this,
            [this] { Run([this] { m_model.OnInitializeSettings(); }); });
    // Hiding the container hides all its children while they keep their values, so one show() is
    // enough to reveal them.
    hidden->hide();
    return hidden;
}

void CPrintOptionsDialog::ShowAllControls() {
    m_hidden->show();
}

void CPrintOptionsDialog::SetPrinterSetup(PrinterSetup setup) {
    m_setup = std::move(setup);
    // Tests the member, because the parameter has been moved from. An empty function disables the
    // button again.
    Control(PrinterSetupButton)->setEnabled(static_cast<bool>(m_setup));
}

void CPrintOptionsDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_model.mode == 1) {
        // The model's handler sees what the controls hold, so they are collected before it runs,
        // as for OK.
        CollectControls();
        if (m_model.OnPaint()) {
            // Closing waits for the event loop, so the dialog is not closed in the middle of its
            // own painting. The base accept() is called, so OnOK() does not run on this path. With
            // this as context, the call is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, this, [this] { QDialog::accept(); });
        }
    }
}

void CPrintOptionsDialog::OnPreview() {
    CollectControls();
    if (m_model.OnPreview()) {
        // Skips this class's accept(), and with it OnOK(). The dialog's result is the same as
        // after OK, so the result code alone does not tell the two apart.
        QDialog::accept();
    }
}

void CPrintOptionsDialog::accept() {
    CollectControls();
    // A false answer leaves the dialog open for the user to correct the values.
    if (m_model.OnOK()) {
        QDialog::accept();
    }
}

void CPrintOptionsDialog::OnPrinterSetup() {
    // A cancelled set-up changes neither the model nor the label.
    if (const std::optional<std::string> text = m_setup()) {
        // Both are updated because ShowExtraControls() sets the label from the model again, and
        // the label is never read back.
        m_model.printerText = *text;
        m_printer->setText(TextOf(*text));
    }
}

void CPrintOptionsDialog::ShowExtraControls() {
    const OutputControls& c = m_model.Controls();
    m_printer->setText(TextOf(m_model.printerText));
    // Pointers to the two texts avoid copying them into the pairs. Both offset fields follow the
    // one offsetEnabled flag.
    for (const auto& [id, text] :
         {std::pair{OffsetXId, &c.offsetXText}, std::pair{OffsetYId, &c.offsetYText}}) {
        auto* field = static_cast<WidthSpinBox*>(Control(id));
        field->SetText(TextOf(*text));
        field->setEnabled(c.offsetEnabled);
    }
    static_cast<WidthSpinBox*>(Control(CopiesId))->SetText(TextOf(c.copiesText));
    static_cast<QCheckBox*>(Control(DivisionCheck))->setChecked(c.division);
    static_cast<QCheckBox*>(Control(RotateCheck))->setChecked(c.rotate);
    auto* paperSet = static_cast<QCheckBox*>(Control(PaperSetCheck));
    paperSet->setChecked(c.paperSet);
    paperSet->setEnabled(c.paperSetEnabled);
    static_cast<QCheckBox*>(Control(PenSortCheck))->setChecked(c.penSort);
}

// The counterpart of ShowExtraControls(): a control shown there but not read here would lose the
// user's change. The enabled flags and the printer text are left out, as the user cannot edit them
// in these controls. Numbers travel as raw text, with no conversion here.
void CPrintOptionsDialog::CollectExtraControls() {
    OutputControls& c = m_model.Controls();
    c.offsetXText = static_cast<WidthSpinBox*>(Control(OffsetXId))->text().toStdString();
    c.offsetYText = static_cast<WidthSpinBox*>(Control(OffsetYId))->text().toStdString();
    c.copiesText = static_cast<WidthSpinBox*>(Control(CopiesId))->text().toStdString();
    c.division = static_cast<QCheckBox*>(Control(DivisionCheck))->isChecked();
    c.rotate = static_cast<QCheckBox*>(Control(RotateCheck))->isChecked();
    c.paperSet = static_cast<QCheckBox*>(Control(PaperSetCheck))->isChecked();
    c.penSort = static_cast<QCheckBox*>(Control(PenSortCheck))->isChecked();
}

} // namespace print
