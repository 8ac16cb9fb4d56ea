/*
 * Puts the new drawing model on screen and carries the user's entries back to it. The constructor
 * fills the controls from the model, MachineChosen passes a new choice to it and ShowSize reads
 * the resulting size back, so the model decides both the values and whether they can be edited. On
 * confirmation, accept hands over the author and the two size texts and closes the dialog only if
 * the model refuses neither size. QtNewDrawingDialog wraps all this in one modal run for the work
 * table.
 */
#include "shell/ui/new_drawing_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/cp932.h"
#include "platform/number_text.h"
#include "shell/ui/dialog_support.h"
#include "shell/ui/spin_widgets.h"

namespace shell {
namespace {

constexpr int SizeDecimals = 3;

QString SizeText(double value) {
    return QString::fromStdString(platform::FormatRealTrimmed(value, SizeDecimals));
}

// The spin buttons write into the field they are given, so the field must exist before its spin is
// made.
NumberSpinButtonWidget* SheetSpin(QLineEdit* field, QWidget* parent) {
    auto* spin = new NumberSpinButtonWidget(field, parent);
    spin->Spin().SetValueRange(files::SheetSpinMinimum, files::SheetSpinMaximum);
    spin->Spin().SetStep(files::SheetSpinStep);
    return spin;
}

void AddSheetRow(QGridLayout* grid, int row, const char* label, QWidget* control,
                 QWidget* spin = nullptr) {
    auto* text = new QLabel(QString::fromUtf8(label));
    // The buddy makes the label's & letter a shortcut to the control: Alt+X, for example, moves
    // the focus to the width field.
    text->setBuddy(control);
    grid->addWidget(text, row, 0);
    grid->addWidget(control, row, 1);
    if (spin != nullptr) {
        grid->addWidget(spin, row, 2);
    }
}

} // namespace

NewDrawingDialogWidget::NewDrawingDialogWidget(files::NewDrawingDialogModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(
        QString::fromStdString(m_model.Title().empty() ? "新規に作成" : m_model.Title()));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    m_machines = new QComboBox(this);
    for (const std::string& entry : m_model.ComboEntries()) {
        m_machines->addItem(Cp932Text(entry));
    }
    m_machines->setCurrentIndex(m_model.Selection());
    m_width = new QLineEdit(this);
    m_height = new QLineEdit(this);
    m_widthSpin = SheetSpin(m_width, this);
    m_heightSpin = SheetSpin(m_height, this);
    AddSheetRow(grid, 0, "サイズ(&F)：", m_machines);
    AddSheetRow(grid, 1, "&X(mm)：", m_width, m_widthSpin);
    AddSheetRow(grid, 2, "&Y(mm)：", m_height, m_heightSpin);
    layout->addLayout(grid);

    auto* author = new QGroupBox(QString::fromUtf8("作成者氏名"), this);
    auto* authorLayout = new QVBoxLayout(author);
    m_author = new QLineEdit(Cp932Text(m_model.Author()), author);
    authorLayout->addWidget(m_author);
    layout->addWidget(author);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf8("了解"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    // QDialog::accept is virtual, so this connection reaches the override below and the sizes are
    // checked before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Adding the first entry and setting the index above both change the combo's current index.
    // Connecting only now keeps those changes from reaching the model as choices of the user;
    // ShowSize then fills the fields once for the initial selection.
    connect(m_machines, &QComboBox::currentIndexChanged, this,
            &NewDrawingDialogWidget::MachineChosen);
    ShowSize();
    OpenIme(m_author);
    PlaceDialog(this, 0);
}

void NewDrawingDialogWidget::MachineChosen(int position) {
    m_model.Select(position);
    ShowSize();
}

// Replaces whatever was typed in the size fields with the model's size, so it runs only at the
// start and after a machine is chosen. The spins are switched together with their fields, since a
// spin left enabled could still change a locked field.
void NewDrawingDialogWidget::ShowSize() {
    m_width->setText(SizeText(m_model.Width()));
    m_height->setText(SizeText(m_model.Height()));
    const bool enabled = m_model.SizeFieldsEnabled();
    for (QWidget* control :
         {static_cast<QWidget*>(m_width), static_cast<QWidget*>(m_height),
          static_cast<QWidget*>(m_widthSpin), static_cast<QWidget*>(m_heightSpin)}) {
        control->setEnabled(enabled);
    }
}

void NewDrawingDialogWidget::accept() {
    CloseIme(m_author);
    // The author goes to the model before the sizes are checked, so the name is already there when
    // a refused size keeps the dialog open.
    m_model.SetAuthor(
        platform::Utf8ToCp932Lossy(m_author->text().toStdString(), files::AuthorBytes));
    const files::NewDrawingField bad = m_model.Accept(m_width->text().trimmed().toStdString(),
                                                      m_height->text().trimmed().toStdString());
    if (bad != files::NewDrawingField::None) {
        // A refused field other than the width is taken to be the height. Its text is selected so
        // that typing replaces it.
        QLineEdit* field = bad == files::NewDrawingField::Width ? m_width : m_height;
        field->setFocus();
        field->selectAll();
        return;
    }
    QDialog::accept();
}

bool QtNewDrawingDialog::Run(files::NewDrawingDialogModel& dialog) {
    // The widget keeps only a reference to the model, so the entries are still in the caller's
    // model once the widget is gone.
    NewDrawingDialogWidget widget(dialog, m_parent);
    return RunModalDialog(widget, m_activeView) == QDialog::Accepted;
}

} // namespace shell
