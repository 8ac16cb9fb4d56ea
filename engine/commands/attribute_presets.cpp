/*
 * Keeps the presets and the vector division in one program-wide object and moves them between it
 * and the profile. Each Load function parses the stored text into that object, and each Save
 * function formats the object back. RegisterPresetSettings hands the three pairs to the settings
 * registry. The Format and Parse functions touch no shared state, so they can be used on their
 * own.
 */
#include "engine/commands/attribute_presets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/settings/settings_registry.h"
#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace commands {

namespace {

constexpr std::string_view AttributeSection = "Attribute";
constexpr std::string_view VectorSection = "Vector";
constexpr std::string_view DivisionKey = "Division";
// The position of a key is the index of its preset in AttributePresets, so the order here must
// match the arrays there. The same holds for EasyInputKeys.
constexpr std::array<std::string_view, 2> ArrowCommentKeys = {"ArrowComment1", "ArrowComment2"};
constexpr std::array<std::string_view, 2> EasyInputKeys = {"EasyInput4", "CountUpInput4"};
constexpr size_t PresetTextBuffer = 256;
constexpr int PresetDecimals = 6; // "%lf"

// The integer field: the value read as a real, truncated, held within the 32-bit range.
int32_t TruncatedCount(double value) {
    constexpr double Lowest = std::numeric_limits<int32_t>::min();
    constexpr double Highest = std::numeric_limits<int32_t>::max();
    // Clamped before the cast, because converting a double outside the range of the integer is
    // undefined. So -2.7 gives -2 and 3e9 gives 2147483647; a NaN also ends at the highest value,
    // since fmin and fmax prefer the number.
    return static_cast<int32_t>(std::trunc(std::fmax(Lowest, std::fmin(Highest, value))));
}

std::string StoredPreset(std::string_view key) {
    return platform::ProfileGetText(AttributeSection, key, "", PresetTextBuffer);
}

} // namespace

AttributePresets& ProgramAttributePresets() {
    // Built on the first call, so it can be used whatever the order in which other globals are
    // initialised.
    static AttributePresets presets;
    return presets;
}

std::string FormatArrowCommentPreset(const ArrowCommentPreset& preset) {
    // The defaults give "0.000000,3.000000,2.700000,0.300000"; digits beyond the sixth decimal are
    // lost on saving.
    return platform::FormatRealsFixed(preset.values, PresetDecimals);
}

std::string FormatEasyInputPreset(const EasyInputPreset& preset) {
    return platform::FormatRealsFixed(preset.values, PresetDecimals) + "," +
           std::to_string(preset.count);
}

ArrowCommentPreset ParseArrowCommentPreset(std::string_view text) {
    ArrowCommentPreset preset;
    if (text.empty()) {
        return preset;
    }
    // The new preset holds the defaults, so it is cleared first: "1,2" then gives 1, 2, 0, 0 and
    // not 1, 2, 2.7, 0.3.
    preset.values = {};
    platform::TextToReals(text, preset.values);
    return preset;
}

EasyInputPreset ParseEasyInputPreset(std::string_view text) {
    EasyInputPreset preset;
    if (text.empty()) {
        return preset;
    }
    // All five fields are read as reals and the last becomes the count, so "0,3,2.7,0.3,4.9" gives
    // a count of 4.
    std::array<double, 5> fields{};
    platform::TextToReals(text, fields);
    std::copy_n(fields.begin(), preset.values.size(), preset.values.begin());
    preset.count = TruncatedCount(fields.back());
    return preset;
}

void LoadArrowCommentPresets() {
    AttributePresets& presets = ProgramAttributePresets();
    for (size_t i = 0; i < ArrowCommentKeys.size(); ++i) {
        presets.arrowComments[i] = ParseArrowCommentPreset(StoredPreset(ArrowCommentKeys[i]));
    }
}

void SaveArrowCommentPresets() {
    const AttributePresets& presets = ProgramAttributePresets();
    for (size_t i = 0; i < ArrowCommentKeys.size(); ++i) {
        platform::ProfilePutTextIfChanged(AttributeSection, ArrowCommentKeys[i],
                                          FormatArrowCommentPreset(presets.arrowComments[i]));
    }
}

void LoadEasyInputPresets() {
    AttributePresets& presets = ProgramAttributePresets();
    for (size_t i = 0; i < EasyInputKeys.size(); ++i) {
        presets.easyInputs[i] = ParseEasyInputPreset(StoredPreset(EasyInputKeys[i]));
    }
}

void SaveEasyInputPresets() {
    const AttributePresets& presets = ProgramAttributePresets();
    for (size_t i = 0; i < EasyInputKeys.size(); ++i) {
        platform::ProfilePutTextIfChanged(AttributeSection, EasyInputKeys[i],
                                          FormatEasyInputPreset(presets.easyInputs[i]));
    }
}

void LoadVectorDivision() {
    // A missing key gives 7, replacing the 10 the object starts with. The cast keeps the low 16
    // bits: a stored 70000 would become 4464.
    ProgramAttributePresets().vectorDivision = static_cast<int16_t>(
        platform::ProfileGetInt(VectorSection, DivisionKey, DefaultVectorDivision));
}

void SaveVectorDivision() {
    platform::ProfilePutInt(VectorSection, DivisionKey, ProgramAttributePresets().vectorDivision);
}

void RegisterPresetSettings(settings::SettingsRegistry& registry) {
    using settings::SettingsModule;
    registry.Register(SettingsModule::VectorDivision, LoadVectorDivision, SaveVectorDivision);
    registry.Register(SettingsModule::ArrowComments, LoadArrowCommentPresets,
                      SaveArrowCommentPresets);
    registry.Register(SettingsModule::EasyInput, LoadEasyInputPresets, SaveEasyInputPresets);
}

} // namespace commands
