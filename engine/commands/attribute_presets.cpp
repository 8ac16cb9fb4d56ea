#include "engine/commands/attribute_presets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/settings/settings_registry.h"
#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace commands {

namespace {

constexpr std::string_view AttributeSection = "Attribute";
constexpr std::string_view VectorSection = "Vector";
constexpr std::string_view DivisionKey = "Division";
constexpr std::array<std::string_view, 2> ArrowCommentKeys = {"ArrowComment1", "ArrowComment2"};
constexpr std::array<std::string_view, 2> EasyInputKeys = {"EasyInput4", "CountUpInput4"};
constexpr size_t PresetTextBuffer = 256;
constexpr int PresetDecimals = 6; // "%lf"

std::vector<double> PresetFields(std::string_view text, size_t count) {
    std::vector<double> fields(count, 0.0);
    size_t index = 0;
    while (index < count) {
        const size_t comma = text.find(',');
        fields[index++] = platform::TextToReal(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return fields;
}

std::string JoinValues(const std::array<double, 4>& values) {
    std::string text;
    for (double value : values) {
        if (!text.empty()) {
            text += ',';
        }
        text += platform::FormatRealFixed(value, PresetDecimals);
    }
    return text;
}

// The integer field: the value read as a real, truncated, held within the 32-bit range.
int32_t TruncatedCount(double value) {
    constexpr double Lowest = std::numeric_limits<int32_t>::min();
    constexpr double Highest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::fmax(Lowest, std::fmin(Highest, value))));
}

std::string StoredPreset(std::string_view key) {
    return platform::ProfileGetText(AttributeSection, key, "", PresetTextBuffer);
}

} // namespace

AttributePresets& ProgramAttributePresets() {
    static AttributePresets presets;
    return presets;
}

std::string FormatArrowCommentPreset(const ArrowCommentPreset& preset) {
    return JoinValues(preset.values);
}

std::string FormatEasyInputPreset(const EasyInputPreset& preset) {
    return JoinValues(preset.values) + "," + std::to_string(preset.count);
}

ArrowCommentPreset ParseArrowCommentPreset(std::string_view text) {
    ArrowCommentPreset preset;
    if (text.empty()) {
        return preset;
    }
    const std::vector<double> fields = PresetFields(text, preset.values.size());
    std::copy(fields.begin(), fields.end(), preset.values.begin());
    return preset;
}

EasyInputPreset ParseEasyInputPreset(std::string_view text) {
    EasyInputPreset preset;
    if (text.empty()) {
        return preset;
    }
    const std::vector<double> fields = PresetFields(text, preset.values.size() + 1);
    std::copy(fields.begin(), fields.end() - 1, preset.values.begin());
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
