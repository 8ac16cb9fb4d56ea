/*
 * Carries the general settings between the profile, the display layer, the program's switches and
 * the values the dialog edits. GeneralSettingsCommand seeds a fresh GeneralSettingsModel from the
 * switches, lets the host show it and copies the switches back on OK. It calls neither
 * LoadSettings nor Accept itself, so the profile values are loaded and saved only if that happens
 * while the host shows the dialog. Field texts pass through one table that ties a control to its
 * value; the order is TakeFieldText for the fields, then Accept, which checks the values and
 * writes them.
 */
#include "cam/general_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cam/cam_texts.h"
#include "engine/commands/display_colors.h"
#include "engine/display/display_layer.h"
#include "engine/display/line_width_factors.h"
#include "engine/display/object_snap.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/shell_settings.h"
#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace cam {
namespace {

constexpr size_t SettingsTextBytes = 256;
// The fallback for the select colour: 1 gives background 0, black.
constexpr std::string_view DefaultSelectColor = "1";
constexpr int SettingsDecimals = 3;

// A number field's place among the values: a slot of the CAM block or the tool diameter.
struct FieldSlot {
    int field;
    // True when slot indexes the CAM block's ints; false when it indexes reals or is
    // ToolDiameterSlot.
    bool whole;
    size_t slot;
};

// Stands for a value kept outside the CAM block, so code must test for it before using a slot as
// an index into reals.
constexpr size_t ToolDiameterSlot = CamParamSlots;
constexpr std::array<size_t, DepthSlotCount> DepthRealSlots = {DepthSlot1, DepthSlot2, DepthSlot3,
                                                               DepthSlot4, DepthSlot5};

// Rows are found by field, so their order is free. The array size must match the rows: spare ones
// would be zero-filled and answer to field 0.
constexpr std::array<FieldSlot, 14> FieldSlots = {{
    {SpindleField, true, SpindleSpeedSlot},
    {EscapeHeightField, false, EscapeHeightSlot},
    {DepthField1, false, DepthSlot1},
    {DepthField2, false, DepthSlot2},
    {DepthField3, false, DepthSlot3},
    {DepthField4, false, DepthSlot4},
    {DepthField5, false, DepthSlot5},
    {CutSpeedField, true, CutSpeedSlot},
    {PlungeSpeedField, true, PlungeSpeedSlot},
    {ToolUpLowerField, false, ToolUpLowerSlot},
    {CutReturnField, false, CutReturnSlot},
    {EndXField, false, EndXSlot},
    {EndYField, false, EndYSlot},
    {ToolDiameterField, false, ToolDiameterSlot},
}};

// The pointer leads into the constant table and stays valid; null means the control is not a
// number field.
const FieldSlot* FindField(int field) {
    const auto found = std::find_if(FieldSlots.begin(), FieldSlots.end(),
                                    [field](const FieldSlot& slot) { return slot.field == field; });
    return found == FieldSlots.end() ? nullptr : &*found;
}

// The range is checked before narrowing, so 3000000000 is refused instead of wrapping to a
// negative number.
std::optional<int32_t> ParseWhole(std::string_view text) {
    const std::optional<long long> value = platform::ParseInteger(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

// Infinity has to be stopped here, because it would pass the lower-bound tests in Acceptable.
std::optional<double> ParseDecimal(std::string_view text) {
    const std::optional<double> value = platform::ParseReal(text);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

bool ProfileSettingsStore::PutText(std::string_view section, std::string_view key,
                                   std::string_view text) {
    return platform::ProfilePutText(section, key, text);
}

// The factors in memory change before the write, so they keep the new diameter even when saving
// fails.
bool ProfileSettingsStore::SaveToolDiameter(double diameter) {
    display::LineWidthFactors& factors = display::Layer().lineWidthFactors;
    factors[0] = diameter;
    factors[1] = diameter;
    return display::SaveLineWidthFactors();
}

GeneralSettingsModel::GeneralSettingsModel() {
    m_values.cam.ints[EndPositionSlot] = -1;
}

// Any non-zero switch counts as on. The order of snapTargets must match ApplySwitches, which reads
// the same four places by index. The box size is reduced to a choice: 6.0 becomes choice 2, which
// ApplySwitches writes back as 8.0.
void GeneralSettingsModel::SeedSwitches(const settings::ConditionSettings& condition,
                                        const settings::SearchSettings& search) {
    m_values.confirmElement = condition.confirmElement != 0;
    m_values.snapTargets = {search.edgeSearch != 0, search.crossSearch != 0,
                            search.centerSearch != 0, search.circleSearch != 0};
    m_values.searchRange = SearchRangeChoice(search.searchBoxSize);
}

void GeneralSettingsModel::ApplySwitches(settings::ConditionSettings& condition,
                                         settings::SearchSettings& search) const {
    condition.confirmElement = m_values.confirmElement ? 1 : 0;
    search.edgeSearch = m_values.snapTargets[0] ? 1 : 0;
    search.crossSearch = m_values.snapTargets[1] ? 1 : 0;
    search.centerSearch = m_values.snapTargets[2] ? 1 : 0;
    search.circleSearch = m_values.snapTargets[3] ? 1 : 0;
    // A choice of -1 leaves both the box size and its flag as they are; the check also protects
    // the index below.
    if (m_values.searchRange >= 0 &&
        m_values.searchRange < static_cast<int32_t>(SearchRanges.size())) {
        search.searchBoxSize = SearchRanges[static_cast<size_t>(m_values.searchRange)];
        // The flag goes with the narrowest range only and is cleared for the other three.
        search.searchBoxFlag = m_values.searchRange == 0 ? 1 : 0;
    }
}

void GeneralSettingsModel::LoadSettings() {
    LoadCamOutputParams(m_values.cam);
    const std::string color = platform::ProfileGetText(
        commands::ColorSection, commands::SelectColorKey, DefaultSelectColor, SettingsTextBytes);
    // The stored colour counts from 1 and the background from 0, so "2" becomes 1, white.
    // SaveSettings adds the 1 again.
    m_values.background = platform::TextToInt(color) - 1;
    // The reference value for BackgroundChanged; without it, a dialog left untouched would look
    // like a new choice.
    m_loadedBackground = m_values.background;
    m_values.toolDiameter = display::Layer().lineWidthFactors[0];
}

std::string GeneralSettingsModel::FieldText(int field) const {
    const FieldSlot* slot = FindField(field);
    if (slot == nullptr) {
        return {};
    }
    // Whole numbers and decimals sit in separate arrays, so this test must come before the slot is
    // used.
    if (slot->whole) {
        return std::to_string(m_values.cam.ints[slot->slot]);
    }
    const double value =
        slot->slot == ToolDiameterSlot ? m_values.toolDiameter : m_values.cam.reals[slot->slot];
    return platform::FormatRealShortest(value);
}

// Only the form of the text is judged here: "-5" is taken for a depth and refused later by
// Acceptable. Each field is stored on its own, so fields taken before a failing one keep their new
// values.
bool GeneralSettingsModel::TakeFieldText(int field, std::string_view text) {
    const FieldSlot* slot = FindField(field);
    if (slot == nullptr) {
        return false;
    }
    if (slot->whole) {
        const std::optional<int32_t> value = ParseWhole(text);
        if (value) {
            m_values.cam.ints[slot->slot] = *value;
        }
        return value.has_value();
    }
    const std::optional<double> value = ParseDecimal(text);
    if (!value) {
        return false;
    }
    (slot->slot == ToolDiameterSlot ? m_values.toolDiameter : m_values.cam.reals[slot->slot]) =
        *value;
    return true;
}

// A control that is not a number field gets the decimal message.
int GeneralSettingsModel::FieldErrorMessage(int field) {
    const FieldSlot* slot = FindField(field);
    return slot != nullptr && slot->whole ? EnterWholeNumberText : EnterNumberText;
}

// Judges the values already held, so every field must have gone through TakeFieldText first. A
// depth of 0 passes, while an escape height of 0 does not.
bool GeneralSettingsModel::Acceptable() const {
    const CamOutputParams& cam = m_values.cam;
    const bool speeds = cam.ints[SpindleSpeedSlot] >= 0 && cam.ints[CutSpeedSlot] >= 0 &&
                        cam.ints[PlungeSpeedSlot] >= 0;
    const bool depths = std::all_of(DepthRealSlots.begin(), DepthRealSlots.end(),
                                    [&cam](size_t slot) { return cam.reals[slot] >= 0; });
    return speeds && depths && cam.reals[EscapeHeightSlot] > 0 && cam.reals[ToolUpLowerSlot] > 0 &&
           cam.reals[CutReturnSlot] >= 0;
}

// Nothing is rolled back: keys written before a failed one stay written. The tool diameter comes
// last because saving it also changes the display's factors, which an earlier failure thus leaves
// alone.
bool GeneralSettingsModel::SaveSettings(GeneralSettingsStore& store) const {
    for (const CamOutputParamKey& key : CamOutputParamKeys) {
        // Decimals are written with a fixed three places, 0.1 as 0.100, while FieldText shows the
        // shortest form.
        const std::string text =
            key.isInt ? std::to_string(m_values.cam.ints[key.slot])
                      : platform::FormatRealFixed(m_values.cam.reals[key.slot], SettingsDecimals);
        if (!store.PutText(CamOutputParamSection, key.key, text)) {
            return false;
        }
    }
    if (BackgroundChanged() && !store.PutText(commands::ColorSection, commands::SelectColorKey,
                                              std::to_string(m_values.background + 1))) {
        return false;
    }
    return store.SaveToolDiameter(m_values.toolDiameter);
}

bool GeneralSettingsModel::Accept(GeneralSettingsStore& store) const {
    if (!Acceptable()) {
        return false;
    }
    SaveSettings(store);
    return true;
}

// Follows the choice held at the moment of the call, so it has to be asked again when that choice
// changes.
bool GeneralSettingsModel::EndPositionFieldsEnabled() const {
    return m_values.cam.ints[EndPositionSlot] == EndAnyPosition;
}

// Relies on SearchRanges rising. The loop leaves out the last entry, so whatever exceeds 8.0 gets
// index 3, even a size above 12.0. A limit belongs to its own range: 5.0 gives 1 and 5.1 gives 2.
int32_t SearchRangeChoice(double range) {
    for (size_t i = 0; i + 1 < SearchRanges.size(); ++i) {
        if (range <= SearchRanges[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return static_cast<int32_t>(SearchRanges.size() - 1);
}

int GeneralSettingsCommand(GeneralSettingsHost& host, GeneralSettingsTargets targets) {
    // The prompt state is saved before the messages below replace it, and restored after the
    // dialog on OK and Cancel alike.
    host.SendPromptMessage(input::SavePromptState, 0);
    host.SendPromptMessage(input::SetPromptMode, GeneralSettingsCommandId);
    host.SendPromptMessage(input::SetPromptCommand, 0);
    host.SendPromptMessage(input::SetPromptText, DialogPromptText);
    host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                  GeneralSettingsCommandId);

    GeneralSettingsModel dialog;
    dialog.SeedSwitches(targets.condition, targets.search);
    if (host.ShowGeneralSettingsDialog(dialog)) {
        dialog.ApplySwitches(targets.condition, targets.search);
        // Has to follow ApplySwitches, since it works from the settings just updated.
        display::ApplySnapSettings(targets.search, targets.condition);
        // Still answers correctly after a save, because Accept is const and leaves the loaded
        // background untouched.
        if (dialog.BackgroundChanged()) {
            commands::ApplyColorSettings(host.Screen());
        }
    }

    host.SendPromptMessage(input::RestorePromptState, 0);
    // The buttons now follow the running command's id instead of this command's, undoing the call
    // made before the dialog.
    host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                  model::GlobalDrawingState().view.runningCommand.commandId);
    return 0;
}

} // namespace cam
