#pragma once
// The attribute presets of section "Attribute" (two arrow-comment presets and two input presets)
// and the vector division of section "Vector". They are read when the program starts and written
// back when it shuts down, each in its slot of the settings order; a preset is written only when
// its text changed, so a missing key gets its defaults at the first shut-down.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace settings {
class SettingsRegistry;
}

namespace commands {

inline constexpr std::array<double, 4> DefaultPresetValues = {0.0, 3.0, 2.7, 0.3};
inline constexpr int16_t DefaultVectorDivision = 7;

struct ArrowCommentPreset {
    std::array<double, 4> values = DefaultPresetValues;
    bool operator==(const ArrowCommentPreset&) const = default;
};

struct EasyInputPreset {
    std::array<double, 4> values = DefaultPresetValues;
    int32_t count = 0;
    bool operator==(const EasyInputPreset&) const = default;
};

struct AttributePresets {
    std::array<ArrowCommentPreset, 2> arrowComments{}; // "ArrowComment1", "ArrowComment2"
    std::array<EasyInputPreset, 2> easyInputs{};       // "EasyInput4", "CountUpInput4"
    // Curves of exchange files are sampled this often per span; 10 until the settings are read.
    int16_t vectorDivision = 10;
};

AttributePresets& ProgramAttributePresets();

// The settings texts: "%lf,%lf,%lf,%lf" and "%lf,%lf,%lf,%lf,%d", without the locale.
std::string FormatArrowCommentPreset(const ArrowCommentPreset& preset);
std::string FormatEasyInputPreset(const EasyInputPreset& preset);
// An empty text gives the defaults; otherwise the fields are read in order, a missing one is 0.
ArrowCommentPreset ParseArrowCommentPreset(std::string_view text);
EasyInputPreset ParseEasyInputPreset(std::string_view text);

void LoadArrowCommentPresets();
void SaveArrowCommentPresets();
void LoadEasyInputPresets();
void SaveEasyInputPresets();
void LoadVectorDivision();
void SaveVectorDivision();

// The three pairs in their slots of the settings order.
void RegisterPresetSettings(settings::SettingsRegistry& registry);

} // namespace commands
