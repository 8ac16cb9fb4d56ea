#pragma once
// What the print dialog (205) and the save-as-PDF dialog (730) share on screen: the paper
// controls (combo box 601, the size and magnification fields, the three size radios), the
// colour radios, the twelve pen rows, "初期化(&N)" and "プリセット設定". The widgets mirror the
// dialog's model: each handler takes the widgets' input into the model, runs the model's
// handler and shows the model's controls again.

#include <QDialog>
#include <array>
#include <functional>
#include <map>

#include "print/output_dialog_model.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLayout;
class QRadioButton;

namespace print {

class CPenComboBox;
class WidthSpinBox;

inline constexpr int PaperComboId = 601;
inline constexpr int SizeWidthId = 209;
inline constexpr int SizeHeightId = 211;
inline constexpr int MagnificationId = 1022;
inline constexpr int FullSizeRadio = 2108;   // "原寸(&M)"
inline constexpr int ChosenSizeRadio = 2109; // "サイズ選択(&Y)"
inline constexpr int ActualSizeRadio = 2110; // "実寸(&J)"
inline constexpr int OutputColourRadio = 303;
inline constexpr int OutputMonochromeRadio = 304;
inline constexpr int InitializeButton = 2111;
inline constexpr int PresetButton = 1245;
// The limits of the number fields whose spins only step them (size, offset, magnification).
inline constexpr double NumberFieldLimit = 100000000.0;

QString TextOf(const std::string& text);

class OutputDialog : public QDialog {
    Q_OBJECT
public:
    // The control of a control id; null for an id the dialog does not have.
    QWidget* Control(int id) const;
    // The preset dialog, run with the index; true for OK. The program runs the preset dialog;
    // tests put their own in.
    using PresetRunner = std::function<bool(int& presetIndex, PrintPreset& preset)>;
    void SetPresetRunner(PresetRunner runner) { m_presets = std::move(runner); }

    // Runs the model's initialisation and shows its controls; once, when the dialog is first
    // shown.
    void InitDialog();
    // Shows the model's controls.
    void ShowControls();
    // Takes the widgets' input into the model's controls.
    void CollectControls();
    // A program's own picture in place of each pen row's pen-number box (the viewer shows the
    // colour each pen prints in); the boxes stay, hidden.
    using PenSwatchMaker = std::function<QWidget*(int pen, QWidget* parent)>;
    void ShowPenSwatches(const PenSwatchMaker& make);

protected:
    OutputDialog(OutputDialogModel& model, int& presetIndex, QWidget* parent);

    template <typename Widget> Widget* Register(int id, Widget* control);
    QWidget* BuildPaperGroup(QWidget* parent);
    // A number field registered under id at (row, column) of the grid; with a label, the label
    // stands in the column before it and its key moves the focus to the field.
    void AddNumberField(QGridLayout& grid, int row, int column, int id, const char* label,
                        double minimum = -NumberFieldLimit, double maximum = NumberFieldLimit);
    QWidget* BuildPenGroup(QWidget* parent);
    // Runs a model handler between taking the input and showing the controls.
    void Run(const std::function<void()>& handler);
    void OnPrintPresets();

    void showEvent(QShowEvent* event) override;
    virtual void InitModel() = 0;
    virtual void ShowExtraControls() {}
    virtual void CollectExtraControls() {}

private:
    void AddPenRow(QGridLayout& grid, QWidget* parent, int pen);
    void ShowField(int id, const std::string& text, bool enabled);

    OutputDialogModel& m_model;
    int& m_presetIndex;
    PresetRunner m_presets;
    std::map<int, QWidget*> m_controls;
    QComboBox* m_paper = nullptr;
    QButtonGroup* m_sizeModes = nullptr;
    QButtonGroup* m_colours = nullptr;
    std::array<QCheckBox*, OutputPenCount> m_printed{};
    std::array<CPenComboBox*, OutputPenCount> m_pens{};
    QGridLayout* m_penGrid = nullptr;
    std::array<WidthSpinBox*, OutputPenCount> m_widths{};
    bool m_initialised = false;
};

// Runs CPrintPresetDialog with the index; on OK gives back its index and preset.
bool RunPrintPresetDialog(QWidget* parent, int& presetIndex, PrintPreset& preset);

} // namespace print
