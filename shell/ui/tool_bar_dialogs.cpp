/*
 * Builds two small choosers out of list boxes with OK and Cancel beneath them. The current rows of
 * the lists are the whole selection: a caller sets them before running the dialog and reads them
 * after it is accepted, and the dialogs themselves store nothing elsewhere.
 */
#include "shell/ui/tool_bar_dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "print/ui/pen_list_boxes.h"
#include "shell/ui/spin_widgets.h"

namespace shell {
namespace {

// The dialog is the parent and so deletes the box; the layout only places it.
QDialogButtonBox* AddButtons(QDialog& dialog, QVBoxLayout& layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    return buttons;
}

} // namespace

PenLineTypeDialog::PenLineTypeDialog(QWidget* parent)
    : QDialog(parent), m_pens(new print::CPenListBox(this)),
      m_lineTypes(new print::CLineTypeListBox(this)) {
    setWindowTitle(QString::fromUtf8("ペン線種の選択"));
    m_pens->FillPens();
    m_lineTypes->FillLineTypes();
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    lists->addWidget(m_pens);
    lists->addWidget(m_lineTypes);
    layout->addLayout(lists);
    AddButtons(*this, *layout);
    SetSelection(-1, -1);
}

// The lists must be filled first, since a row that does not exist cannot become current. An index
// of -1 clears the choice.
void PenLineTypeDialog::SetSelection(int penIndex, int lineType) {
    m_pens->setCurrentRow(penIndex);
    m_lineTypes->setCurrentRow(lineType);
}

int PenLineTypeDialog::PenIndex() const {
    return m_pens->currentRow();
}
int PenLineTypeDialog::LineType() const {
    return m_lineTypes->currentRow();
}

StepValueDialog::StepValueDialog(const std::array<double, input::CursorStepCount>& steps,
                                 QWidget* parent)
    : QDialog(parent), m_list(new NumberedListBox(this)) {
    setWindowTitle(QString::fromUtf8("ステップ値の選択"));
    m_list->FillItems(steps);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    AddButtons(*this, *layout);
    SetSelection(-1);
}

void StepValueDialog::SetSelection(int index) {
    m_list->setCurrentRow(index);
}

// The row is not returned raw: -1, for no row chosen, also goes through CursorStepIndex and comes
// back as a step index.
int StepValueDialog::Selection() const {
    return input::CursorStepIndex(m_list->currentRow());
}

} // namespace shell
