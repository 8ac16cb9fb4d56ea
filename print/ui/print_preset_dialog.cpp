/*
 * Shows and edits one print preset at a time. Values travel as a PresetControls: the model hands
 * one over when the dialog first opens or a radio is clicked, ShowPreset() spreads it over the
 * widgets, and CollectPreset() gathers it again for registering or for OK. The constructor only
 * builds and registers the widgets; filling the pen boxes and showing the first preset wait for
 * the first show event.
 */
#include "print/ui/print_preset_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/input/ui/dialog_placing.h"
#include "print/ui/pen_combo_box.h"
#include "print/ui/width_spin_box.h"

namespace print {

namespace {

// The position in this array is the preset index, so entry 0 is the text of preset 1.
const char* const PresetRadioTexts[PresetCount] = {
    "プリセット１(&1)", "プリセット２(&2)", "プリセット３(&3)",
    "プリセット４(&4)", "プリセット５(&5)",
};

} // namespace

CPrintPresetDialog::CPrintPresetDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("プリセット設定"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildPresetGroup());
    layout->addWidget(BuildPenGroup());
    layout->addWidget(BuildButtons());
}

QWidget* CPrintPresetDialog::Control(int id) const {
    const auto found = m_controls.find(id);
    // Uses find() because operator[] would add a null entry for an unknown id, and does not
    // compile on a const map.
    return found == m_controls.end() ? nullptr : found->second;
}

// Returns the control with its own type, so a caller can create, register and store it in one
// expression. The object name is the id in decimal, which lets findChild() reach it too.
// Registering an id twice replaces the earlier entry.
template <typename Widget> Widget* CPrintPresetDialog::Register(int id, Widget* control) {
    control->setObjectName(QString::number(id));
    m_controls[id] = control;
    return control;
}

QWidget* CPrintPresetDialog::BuildPresetGroup() {
    auto* group = new QGroupBox(QString::fromUtf8("プリセット選択"), this);
    auto* layout = new QHBoxLayout(group);
    m_presets = new QButtonGroup(this);
    for (int index = 0; index < PresetCount; ++index) {
        auto* radio = Register(FirstPresetRadio + index,
                               new QRadioButton(QString::fromUtf8(PresetRadioTexts[index]), group));
        // The button id is the preset index, so checkedId() can go straight to the model: the
        // third radio, control 1339, gives 2.
        m_presets->addButton(radio, index);
        layout->addWidget(radio);
    }
    // Sent for user clicks but not for setChecked(), so checking the first radio in InitDialog()
    // does not load the preset a second time.
    connect(m_presets, &QButtonGroup::idClicked, this, [this] { OnPresetSelected(); });
    return group;
}

QWidget* CPrintPresetDialog::BuildPenGroup() {
    auto* group = new QGroupBox(QString::fromUtf8("線幅と出力色の設定"), this);
    auto* layout = new QVBoxLayout(group);
    auto* output = new QHBoxLayout;
    m_colour = Register(ColourRadio, new QRadioButton(QString::fromUtf8("カラー(&L)"), group));
    m_monochrome =
        Register(MonochromeRadio, new QRadioButton(QString::fromUtf8("モノクロ(&R)"), group));
    m_penByPen = Register(PenByPenCheck, new QCheckBox(QString::fromUtf8("ペン番号順(&E)"), group));
    auto* colours = new QButtonGroup(this);
    colours->addButton(m_colour);
    colours->addButton(m_monochrome);
    connect(m_colour, &QRadioButton::clicked, this, [this] { OnColour(); });
    connect(m_monochrome, &QRadioButton::clicked, this, [this] { OnMonochrome(); });
    for (QWidget* control : {static_cast<QWidget*>(m_colour), static_cast<QWidget*>(m_monochrome),
                             static_cast<QWidget*>(m_penByPen)}) {
        output->addWidget(control);
    }
    layout->addLayout(output);
    auto* grid = new QGridLayout;
    for (int pen = 1; pen <= PresetPenCount; ++pen) {
        AddPenRow(*grid, pen);
    }
    layout->addLayout(grid);
    return group;
}

// Pens 1 to 6 in the left half, 7 to 12 in the right.
void CPrintPresetDialog::AddPenRow(QGridLayout& grid, int pen) {
    const auto n = static_cast<size_t>(pen - 1);
    const int row = (pen - 1) % 6;
    // Each half takes three columns: check, pen, width. Pen 9 has (9 - 1) % 6 = 2 and (9 - 1) / 6
    // * 3 = 3, so it sits in row 2, columns 3 to 5.
    const int column = (pen - 1) / 6 * 3;
    m_printed[n] = Register(PenCheckIds[n], new QCheckBox(QString::number(pen), this));
    m_pens[n] = Register(FirstPenCombo + pen - 1, new CPenComboBox(this));
    m_widths[n] = Register(WidthFieldIds[n], new WidthSpinBox(this));
    // A second id for the same widget. It is entered directly because Register() would overwrite
    // the object name set from the width field's id.
    m_controls[FirstWidthSpin + pen - 1] = m_widths[n];
    grid.addWidget(m_printed[n], row, column);
    grid.addWidget(m_pens[n], row, column + 1);
    grid.addWidget(m_widths[n], row, column + 2);
}

QWidget* CPrintPresetDialog::BuildButtons() {
    auto* buttons = new QWidget(this);
    auto* layout = new QHBoxLayout(buttons);
    auto* save = Register(RegisterPresetButton, new QPushButton(QString::fromUtf8("登録"), this));
    auto* ok = new QPushButton(QString::fromUtf8("設定"), this);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    ok->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { OnRegisterPreset(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addStretch();
    for (QPushButton* button : {save, ok, cancel}) {
        layout->addWidget(button);
    }
    return buttons;
}

void CPrintPresetDialog::showEvent(QShowEvent* event) {
    // Runs before the base class handles the event, so the contents and position are set first.
    // Show events can come again, which the flag in InitDialog() absorbs.
    InitDialog();
    QDialog::showEvent(event);
}

void CPrintPresetDialog::InitDialog() {
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    for (CPenComboBox* pens : m_pens) {
        // A non-zero argument asks for swatches without texts plus the black item that disabled
        // boxes show.
        pens->FillPens(1);
    }
    const PresetControls controls = m_model.InitDialog();
    // button() gives null for an index without a radio; no radio is checked then, but the controls
    // are still filled.
    if (QAbstractButton* radio = m_presets->button(m_model.PresetIndex())) {
        radio->setChecked(true);
    }
    ShowPreset(controls);
    // Placed at its laid-out size, so that the whole dialog stays on the screen.
    adjustSize();
    input::PlaceDialog(this, 0);
}

void CPrintPresetDialog::OnPresetSelected() {
    // The current edits are not collected first, so picking another preset drops those that were
    // not registered.
    ShowPreset(m_model.SelectPreset(m_presets->checkedId()));
}

void CPrintPresetDialog::OnRegisterPreset() {
    // Stores the controls under the checked preset and leaves the dialog open.
    m_model.RegisterPreset(m_presets->checkedId(), CollectPreset());
}

void CPrintPresetDialog::OnColour() {
    EnablePenCombos(true);
}

void CPrintPresetDialog::OnMonochrome() {
    // Only the pen boxes are disabled; widths and print checks stay editable.
    EnablePenCombos(false);
}

// OK takes the controls into the preset values the caller reads; it saves no preset.
void CPrintPresetDialog::accept() {
    m_model.Accept(CollectPreset());
    QDialog::accept();
}

void CPrintPresetDialog::ShowPreset(const PresetControls& controls) {
    for (size_t n = 0; n < PresetPenCount; ++n) {
        // A pen given to a disabled box is still remembered and appears once the box is enabled.
        m_pens[n]->SelectPen(controls.pens[n]);
        m_widths[n]->SetText(QString::fromStdString(controls.widths[n]));
        m_printed[n]->setChecked(controls.printed[n]);
    }
    // setChecked() does not send clicked, so the handlers are called by hand to bring the pen
    // boxes into line with the radio.
    if (controls.colour) {
        m_colour->setChecked(true);
        OnColour();
    } else {
        m_monochrome->setChecked(true);
        OnMonochrome();
    }
    m_penByPen->setChecked(controls.penByPen);
}

PresetControls CPrintPresetDialog::CollectPreset() const {
    PresetControls controls;
    for (size_t n = 0; n < PresetPenCount; ++n) {
        // Takes the remembered pen instead of the current item, because a disabled box displays
        // the black item whatever its pen is.
        controls.pens[n] = m_pens[n]->GetPen();
        controls.widths[n] = m_widths[n]->text().toStdString();
        controls.printed[n] = m_printed[n]->isChecked();
    }
    // One radio is enough to read: the two share a button group, so not colour means monochrome.
    controls.colour = m_colour->isChecked();
    controls.penByPen = m_penByPen->isChecked();
    return controls;
}

void CPrintPresetDialog::EnablePenCombos(bool enabled) {
    for (CPenComboBox* pens : m_pens) {
        // A real change of state reaches CPenComboBox::changeEvent(), which switches the swatch
        // shown.
        pens->setEnabled(enabled);
    }
}

} // namespace print
