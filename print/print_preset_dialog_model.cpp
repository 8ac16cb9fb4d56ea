/*
 * Carries preset values between the profile and the dialog's controls through one working copy,
 * m_preset. Showing a preset loads it into that copy and derives the controls from it; registering
 * or accepting goes the other way, and of these two just registering writes to the profile. The
 * chosen index stays in the model, so a later InitDialog opens the same preset again.
 */
#include "print/print_preset_dialog_model.h"

#include "platform/text_to_number.h"
#include "print/width_text.h"

namespace print {

PrintPresetDialogModel::PrintPresetDialogModel() {
    m_preset.colourIndex = -1;
}

PresetControls PrintPresetDialogModel::InitDialog() {
    if (m_presetIndex == -1) {
        m_presetIndex = 0;
    }
    LoadPreset(m_presetIndex, m_preset);
    return ShowPreset();
}

PresetControls PrintPresetDialogModel::SelectPreset(int index) {
    m_presetIndex = index;
    LoadPreset(m_presetIndex, m_preset);
    return ShowPreset();
}

bool PrintPresetDialogModel::RegisterPreset(int index, const PresetControls& controls) {
    m_presetIndex = index;
    // The controls are taken in before saving, so m_preset holds them even when SavePreset fails.
    CollectPreset(controls);
    return SavePreset(m_presetIndex, m_preset);
}

PresetControls PrintPresetDialogModel::ShowPreset() const {
    PresetControls controls;
    for (size_t n = 0; n < PresetPenCount; ++n) {
        controls.pens[n] = m_preset.penno[n];
        controls.widths[n] = FormatRealKeepOneDecimal(m_preset.width[n]);
        controls.printed[n] = m_preset.chkPen[n] != 0;
    }
    // Compared with 1 and not with 0, so the initial -1 shows as colour too.
    controls.colour = m_preset.colourIndex != 1;
    controls.penByPen = m_preset.penByPen != 0;
    return controls;
}

void PrintPresetDialogModel::CollectPreset(const PresetControls& controls) {
    for (size_t n = 0; n < PresetPenCount; ++n) {
        m_preset.penno[n] = static_cast<int16_t>(controls.pens[n]);
        m_preset.width[n] = platform::TextToReal(controls.widths[n]);
        m_preset.chkPen[n] = controls.printed[n] ? 1 : 0;
    }
    m_preset.colourIndex = controls.colour ? 0 : 1;
    m_preset.penByPen = controls.penByPen ? 1 : 0;
}

} // namespace print
