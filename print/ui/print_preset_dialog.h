#pragma once
// The preset dialog (727 "プリセット設定") over its model: five preset radios, colour or
// monochrome output, pen-by-pen drawing, and for each of the twelve pens its print check, its
// output pen and its line width. The caller sets the preset index before running it and reads
// Model().Preset() and Model().PresetIndex() after OK.

#include <QDialog>
#include <array>
#include <map>

#include "print/print_preset_dialog_model.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QRadioButton;

namespace print {

class CPenComboBox;
class WidthSpinBox;

inline constexpr int PresetDialogTemplate = 727;
inline constexpr int FirstPresetRadio = 1337; // 1337 to 1341: presets 1 to 5
inline constexpr int ColourRadio = 1342;
inline constexpr int MonochromeRadio = 1343;
inline constexpr int PenByPenCheck = 1344;
inline constexpr int RegisterPresetButton = 1300;
inline constexpr std::array<int, PresetPenCount> PenCheckIds = {1086, 1087, 1088, 1089, 1090, 1091,
                                                                2106, 1112, 1114, 1116, 1118, 1120};
inline constexpr int FirstPenCombo = 1141; // 1141 to 1152: pens 1 to 12
inline constexpr std::array<int, PresetPenCount> WidthFieldIds = {220, 240, 241, 242, 243, 244,
                                                                  223, 245, 246, 247, 248, 249};
inline constexpr int FirstWidthSpin = 1100; // 1100 to 1111: pens 1 to 12

class CPrintPresetDialog : public QDialog {
    Q_OBJECT
public:
    explicit CPrintPresetDialog(QWidget* parent = nullptr);

    PrintPresetDialogModel& Model() { return m_model; }
    // The control of a control id; null for an id the dialog does not have. A width field and
    // its spin are one control.
    QWidget* Control(int id) const;

    // Fills the pen combo boxes and shows the preset to open with; runs once, when the dialog
    // is first shown.
    void InitDialog();

    void OnPresetSelected();
    void OnRegisterPreset();
    void OnColour();
    void OnMonochrome();
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildPresetGroup();
    QWidget* BuildPenGroup();
    void AddPenRow(QGridLayout& grid, int pen);
    QWidget* BuildButtons();
    template <typename Widget> Widget* Register(int id, Widget* control);

    void ShowPreset(const PresetControls& controls);
    PresetControls CollectPreset() const;
    void EnablePenCombos(bool enabled);

    PrintPresetDialogModel m_model;
    std::map<int, QWidget*> m_controls;
    QButtonGroup* m_presets = nullptr;
    QRadioButton* m_colour = nullptr;
    QRadioButton* m_monochrome = nullptr;
    QCheckBox* m_penByPen = nullptr;
    std::array<QCheckBox*, PresetPenCount> m_printed{};
    std::array<CPenComboBox*, PresetPenCount> m_pens{};
    std::array<WidthSpinBox*, PresetPenCount> m_widths{};
    bool m_initialised = false;
};

} // namespace print
