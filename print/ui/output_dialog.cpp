/*
 * Builds the paper and pen controls of an output dialog and keeps them in step with its model.
 * BuildPaperGroup and BuildPenGroup must both have run before the dialog is first shown, since
 * ShowControls uses the widgets of both. From then on a user action goes through Run:
 * CollectControls copies the widgets into the model, the model's handler works on that, and
 * ShowControls writes the result back. Register enters widgets in m_controls, where Control finds
 * them by number.
 */
#include "print/ui/output_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "print/ui/pen_combo_box.h"
#include "print/ui/print_preset_dialog.h"
#include "print/ui/width_spin_box.h"

namespace print {

QString TextOf(const std::string& text) {
    return QString::fromStdString(text);
}

// The model and the preset index are held by reference, so both must outlive the dialog, and a
// preset chosen here changes the caller's index.
OutputDialog::OutputDialog(OutputDialogModel& model, int& presetIndex, QWidget* parent)
    : QDialog(parent), m_model(model), m_presetIndex(presetIndex),
      m_presets([this](int& index, PrintPreset& preset) {
          return RunPrintPresetDialog(this, index, preset);
      }) {}

QWidget* OutputDialog::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

template <typename Widget> Widget* OutputDialog::Register(int id, Widget* control) {
    control->setObjectName(QString::number(id));
    m_controls[id] = control;
    return control;
}

// The template's body is visible only in this file, so a widget type that another file registers
// needs an instantiation here, or the program does not link.
template QCheckBox* OutputDialog::Register<QCheckBox>(int, QCheckBox*);
template QPushButton* OutputDialog::Register<QPushButton>(int, QPushButton*);
template QLabel* OutputDialog::Register<QLabel>(int, QLabel*);
template WidthSpinBox* OutputDialog::Register<WidthSpinBox>(int, WidthSpinBox*);

void OutputDialog::AddNumberField(QGridLayout& grid, int row, int column, int id, const char* label,
                                  double minimum, double maximum) {
    // The grid must already be set on a widget, which becomes the parent of field and label. A
    // label needs column 1 or higher, because it goes one column to the left.
    QWidget* parent = grid.parentWidget();
    auto* field = Register(id, new WidthSpinBox(minimum, maximum, 1, parent));
    grid.addWidget(field, row, column);
    if (label != nullptr) {
        auto* text = new QLabel(QString::fromUtf8(label), parent);
        text->setBuddy(field);
        grid.addWidget(text, row, column - 1);
    }
}

QWidget* OutputDialog::BuildPaperGroup(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    auto* format = new QGroupBox(QString::fromUtf8("出力形式"), box);
    auto* grid = new QGridLayout(format);
    AddNumberField(*grid, 0, 1, SizeWidthId, "サイズ(&I)：");
    grid->addWidget(new QLabel(QStringLiteral("x"), format), 0, 2);
    AddNumberField(*grid, 0, 3, SizeHeightId, nullptr);
    m_paper = Register(PaperComboId, new QComboBox(format));
    // Rows follow PaperSizeTable, so the paperRow exchanged with the model is an index into that
    // table.
    for (const PaperSize& paper : PaperSizeTable()) {
        m_paper->addItem(QString::fromUtf8(paper.name.data(), static_cast<int>(paper.name.size())));
    }
    // The activated signal comes from the user's choice, not from setCurrentIndex, so ShowControls
    // does not set off the handler again. The clicked signals of the radios serve the same
    // purpose.
    connect(m_paper, &QComboBox::activated, this,
            [this] { Run([this] { m_model.OnPaperSelected(); }); });
    grid->addWidget(m_paper, 1, 1, 1, 3);
    AddNumberField(*grid, 2, 1, MagnificationId, "倍率(&C)：");
    grid->addWidget(new QLabel(QStringLiteral("(%)"), format), 2, 2);
    layout->addWidget(format);

    auto* size = new QGroupBox(QString::fromUtf8("出力サイズ"), box);
    auto* sizeLayout = new QHBoxLayout(size);
    m_sizeModes = new QButtonGroup(this);
    const std::pair<int, const char*> modes[] = {{FullSizeRadio, "原寸(&M)"},
                                                 {ChosenSizeRadio, "サイズ選択(&Y)"},
                                                 {ActualSizeRadio, "実寸(&J)"}};
    for (int mode = 0; mode < 3; ++mode) {
        auto* radio = Register(modes[mode].first,
                               new QRadioButton(QString::fromUtf8(modes[mode].second), size));
        // The button's id is the mode number 0 to 2, which the model knows as sizeMode.
        m_sizeModes->addButton(radio, mode);
        sizeLayout->addWidget(radio);
    }
    connect(m_sizeModes, &QButtonGroup::idClicked, this, [this](int mode) {
        Run([this, mode] {
            if (mode == 0) {
                m_model.OnFullSize();
            } else if (mode == 1) {
                m_model.OnChosenSize();
            } else {
                m_model.OnActualSize();
            }
        });
    });
    layout->addWidget(size);
    return box;
}

QWidget* OutputDialog::BuildPenGroup(QWidget* parent) {
    auto* group = new QGroupBox(QString::fromUtf8("線幅と出力色の指定"), parent);
    auto* layout = new QVBoxLayout(group);
    auto* colours = new QHBoxLayout;
    m_colours = new QButtonGroup(this);
    auto* colour =
        Register(OutputColourRadio, new QRadioButton(QString::fromUtf8("カラー(&L)"), group));
    auto* mono =
        Register(OutputMonochromeRadio, new QRadioButton(QString::fromUtf8("モノクロ(&R)"), group));
    m_colours->addButton(colour, 0);
    m_colours->addButton(mono, 1);
    connect(colour, &QRadioButton::clicked, this, [this] { Run([this] { m_model.OnColour(); }); });
    connect(mono, &QRadioButton::clicked, this,
            [this] { Run([this] { m_model.OnMonochrome(); }); });
    colours->addWidget(colour);
    colours->addWidget(mono);
    layout->addLayout(colours);
    // This grid has no parent widget until addLayout below, so AddPenRow is handed the group
    // instead of asking the grid as AddNumberField does.
    auto* grid = new QGridLayout;
    m_penGrid = grid;
    for (int pen = 1; pen <= OutputPenCount; ++pen) {
        AddPenRow(*grid, group, pen);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto* reset =
        Register(InitializeButton, new QPushButton(QString::fromUtf8("初期化(&N)"), group));
    auto* presets =
        Register(PresetButton, new QPushButton(QString::fromUtf8("プリセット設定"), group));
    connect(presets, &QPushButton::clicked, this, [this] { OnPrintPresets(); });
    buttons->addWidget(reset);
    buttons->addWidget(presets);
    buttons->addStretch();
    layout->addLayout(buttons);
    return group;
}

// Pens 1 to 6 in the left half, 7 to 12 in the right.
void OutputDialog::AddPenRow(QGridLayout& grid, QWidget* parent, int pen) {
    const auto n = static_cast<size_t>(pen - 1);
    // Pen 8 gives row 1 and column 3. The division drops its remainder before the multiplication,
    // so column is 0 or 3, the first of the three columns the row fills.
    const int row = (pen - 1) % 6;
    const int column = (pen - 1) / 6 * 3;
    m_printed[n] = Register(PenCheckIds[n], new QCheckBox(QString::number(pen), parent));
    m_pens[n] = Register(FirstPenCombo + pen - 1, new CPenComboBox(parent));
    m_pens[n]->FillPens(1);
    m_widths[n] = Register(WidthFieldIds[n], new WidthSpinBox(parent));
    // The width field can be found under this second id too; its object name stays the one from
    // WidthFieldIds.
    m_controls[FirstWidthSpin + pen - 1] = m_widths[n];
    grid.addWidget(m_printed[n], row, column);
    grid.addWidget(m_pens[n], row, column + 1);
    grid.addWidget(m_widths[n], row, column + 2);
}

void OutputDialog::ShowPenSwatches(const PenSwatchMaker& make) {
    for (int pen = 1; pen <= OutputPenCount; ++pen) {
        CPenComboBox* combo = m_pens[static_cast<size_t>(pen - 1)];
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        // The swatch takes the cell of the box. The hidden box still carries the pen number for
        // ShowControls and CollectControls, so it must not be deleted. Each call adds new
        // swatches.
        m_penGrid->getItemPosition(m_penGrid->indexOf(combo), &row, &column, &rows, &columns);
        combo->hide();
        m_penGrid->addWidget(make(pen, combo->parentWidget()), row, column);
    }
}

void OutputDialog::showEvent(QShowEvent* event) {
    InitDialog();
    QDialog::showEvent(event);
}

void OutputDialog::InitDialog() {
    // Show events can come again, for instance after the window was hidden; a second pass would
    // overwrite the user's input.
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    InitModel();
    // Nothing is collected first: the widgets are not filled yet and would overwrite what
    // InitModel has set.
    ShowControls();
}

void OutputDialog::Run(const std::function<void()>& handler) {
    // Without this step the handler would miss text typed since the last one, and ShowControls
    // would replace it with the model's old values.
    CollectControls();
    handler();
    ShowControls();
}

void OutputDialog::OnPrintPresets() {
    PrintPreset preset;
    // The runner works on a copy, so Cancel leaves the caller's index alone even if the runner
    // changed it.
    int index = m_presetIndex;
    if (!m_presets || !m_presets(index, preset)) {
        return;
    }
    m_presetIndex = index;
    Run([this, &preset] { m_model.ApplyPreset(preset); });
}

void OutputDialog::ShowField(int id, const std::string& text, bool enabled) {
    auto* field = static_cast<WidthSpinBox*>(Control(id));
    field->SetText(TextOf(text));
    field->setEnabled(enabled);
}

void OutputDialog::ShowControls() {
    const OutputControls& c = m_model.Controls();
    m_paper->setCurrentIndex(c.paperRow);
    m_paper->setEnabled(c.paperComboEnabled);
    ShowField(SizeWidthId, c.widthText, c.sizeEnabled);
    ShowField(SizeHeightId, c.heightText, c.sizeEnabled);
    ShowField(MagnificationId, c.magnificationText, c.magnificationEnabled);
    // sizeMode must be 0 to 2 and colourIndex 0 or 1, because button() returns null for an id the
    // group lacks.
    m_sizeModes->button(c.sizeMode)->setChecked(true);
    m_colours->button(c.colourIndex)->setChecked(true);
    for (size_t n = 0; n < OutputPenCount; ++n) {
        m_printed[n]->setChecked(c.printed[n]);
        m_pens[n]->SelectPen(c.pens[n]);
        m_pens[n]->setEnabled(c.penCombosEnabled);
        m_widths[n]->SetText(TextOf(c.widths[n]));
    }
    ShowExtraControls();
}

void OutputDialog::CollectControls() {
    OutputControls& c = m_model.Controls();
    c.paperRow = m_paper->currentIndex();
    c.widthText = static_cast<WidthSpinBox*>(Control(SizeWidthId))->text().toStdString();
    c.heightText = static_cast<WidthSpinBox*>(Control(SizeHeightId))->text().toStdString();
    c.magnificationText =
        static_cast<WidthSpinBox*>(Control(MagnificationId))->text().toStdString();
    // checkedId is -1 when no radio is checked; that becomes 0, which is full size here and colour
    // below.
    c.sizeMode = std::max(0, m_sizeModes->checkedId());
    c.colourIndex = std::max(0, m_colours->checkedId());
    for (size_t n = 0; n < OutputPenCount; ++n) {
        c.printed[n] = m_printed[n]->isChecked();
        c.pens[n] = m_pens[n]->GetPen();
        c.widths[n] = m_widths[n]->text().toStdString();
    }
    CollectExtraControls();
}

// Both outputs are written only after OK, so on Cancel the caller's values stay.
bool RunPrintPresetDialog(QWidget* parent, int& presetIndex, PrintPreset& preset) {
    CPrintPresetDialog dialog(parent);
    dialog.Model().SetPresetIndex(presetIndex);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    presetIndex = dialog.Model().PresetIndex();
    preset = dialog.Model().Preset();
    return true;
}

} // namespace print
