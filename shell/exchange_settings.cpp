/*
 * Fills the option structs for the DXF and DWG readers and the DXF R12 writer from the caller's
 * save options, the program's attribute presets and the profile's Condition section. Nothing is
 * kept between calls, so each result reflects its sources at that moment.
 */
#include "shell/exchange_settings.h"

#include <string>
#include <string_view>

#include "engine/commands/attribute_presets.h"
#include "engine/settings/shell_settings.h"
#include "platform/profile.h"

namespace shell {
namespace {

constexpr std::string_view ConditionSection = "Condition";
constexpr size_t FontSettingBytes = 260;
constexpr int MaxAlignmentCode = 8;

// NONE is also the default of the read, so a missing key and a stored NONE both give noneFile. The
// match is exact: "none" in lower case is returned as a file name.
std::string FontFileSetting(std::string_view key, std::string_view noneFile) {
    std::string text = platform::ProfileGetText(ConditionSection, key, "NONE", FontSettingBytes);
    return text == "NONE" ? std::string(noneFile) : text;
}

// A bad code is reset, not clamped: 8 stays 8, but 9 gives 0.
int AlignmentSetting(std::string_view key) {
    int code = platform::ProfileGetInt(ConditionSection, key, 0);
    return code >= 0 && code <= MaxAlignmentCode ? code : 0;
}

} // namespace

exchange::DxfReadOptions LoadDxfReadOptions(const settings::SaveOptions& saveOptions) {
    exchange::DxfReadOptions options;
    options.compatMapping = saveOptions.dxfsave5 != 0;
    options.keepSingleByte = saveOptions.dxfsave8 != 0;
    options.pointVertices = saveOptions.dxfsavemw != 0;
    // The option comes from the call's return value; this local is not read afterwards.
    int16_t eucOnly = 0;
    options.eucText = platform::ProfileGetOnOff(eucOnly, ConditionSection, "DXFInEUCOnly") != 0;
    // LoadExchangeOptions passes on the same preset, so both sets of reader options agree on the
    // division.
    options.splineDivision = commands::ProgramAttributePresets().vectorDivision;
    return options;
}

exchange::ExchangeOptions LoadExchangeOptions(const settings::SaveOptions& saveOptions) {
    return exchange::ExchangeOptionsFrom(saveOptions,
                                         commands::ProgramAttributePresets().vectorDivision);
}

exchange::DxfR12Condition LoadDxfR12Condition() {
    exchange::DxfR12Condition condition;
    condition.shxFont = FontFileSetting("AutoCadShxFont", "txt.shx");
    condition.bigFont = FontFileSetting("AutoCadBigFont", "extfont.shx");
    condition.textPosH = AlignmentSetting("AutoCadTextPosH");
    condition.textPosZ = AlignmentSetting("AutoCadTextPosZ");
    return condition;
}

} // namespace shell
