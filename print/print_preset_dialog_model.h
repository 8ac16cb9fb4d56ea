#pragma once
// The logic of the preset dialog: which preset it shows, what its controls show of it, and what
// the caller reads after OK. Choosing a preset replaces what the controls show without asking;
// "登録" saves the controls into the chosen preset and keeps the dialog open; OK takes the
// controls without saving them.

#include <array>
#include <string>

#include "print/print_preset.h"

namespace print {

// What the dialog's controls show, pen n at n - 1.
struct PresetControls {
    std::array<int, PresetPenCount> pens{};         // the pen of each pen combo box
    std::array<std::string, PresetPenCount> widths; // the texts of the width fields
    std::array<bool, PresetPenCount> printed{};     // the pens' check boxes
    bool colour = false;   // "カラー(&L)" checked, else "モノクロ(&R)"
    bool penByPen = false; // "ペン番号順(&E)"

    bool operator==(const PresetControls&) const = default;
};

class PrintPresetDialogModel {
public:
    PrintPresetDialogModel();

    // The preset the dialog opens with, 0 to 4; -1 (the start) opens the first. Callers keep
    // the index from one dialog to the next.
    void SetPresetIndex(int index) { m_presetIndex = index; }
    int PresetIndex() const { return m_presetIndex; }
    // The values the caller takes over after OK; colourIndex is -1 until a preset was shown.
    const PrintPreset& Preset() const { return m_preset; }

    // Loads the preset the dialog opens with and gives what the controls show.
    PresetControls InitDialog();
    // The user chose preset index.
    PresetControls SelectPreset(int index);
    // "登録": takes the controls and saves them as preset index. False when nothing was saved.
    bool RegisterPreset(int index, const PresetControls& controls);
    // OK: takes the controls; no preset is saved.
    void Accept(const PresetControls& controls) { CollectPreset(controls); }

    PresetControls ShowPreset() const;
    void CollectPreset(const PresetControls& controls);

private:
    PrintPreset m_preset;
    int m_presetIndex = -1;
};

} // namespace print
