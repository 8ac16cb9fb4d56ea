/*
 * Moves a print preset between its struct and the text values of one profile section. LoadPreset
 * and SavePreset both check the index, build the section name from it and pass the same five keys
 * through matching converters, so a key or format changed on one side must change on the other.
 * Nothing is kept between calls; the caller owns the preset.
 */
#include "print/print_preset.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"
#include "print/profile_lists.h"

namespace print {

namespace {

constexpr std::string_view WidthKey = "Width";
constexpr std::string_view PennoKey = "Penno";
constexpr std::string_view ChkPenKey = "ChkPen";
constexpr std::string_view ChkColorKey = "ChkColor";
constexpr std::string_view ChkPennoKey = "ChkPenno";

constexpr std::string_view DefaultChkPenText = "1,1,1,1,1,1,1,1,1,1,1,1";

bool ValidPresetIndex(int index) {
    return index >= 0 && index < PresetCount;
}

std::string PresetSection(int index) {
    return "PrintPreset" + std::to_string(index + 1);
}

} // namespace

bool LoadPreset(int index, PrintPreset& preset) {
    if (!ValidPresetIndex(index)) {
        return false;
    }
    const std::string section = PresetSection(index);
    preset.width =
        ReadList<double, PresetPenCount>(section, WidthKey, DefaultWidthText, platform::TextToReal);
    preset.penno =
        ReadList<int16_t, PresetPenCount>(section, PennoKey, DefaultPennoText, platform::TextToInt);
    preset.chkPen =
        ReadList<int, PresetPenCount>(section, ChkPenKey, DefaultChkPenText, platform::TextToInt);
    // Just the number 1 selects monochrome, so a stored 2 gives colour, whereas the pen-by-pen
    // switch below takes any nonzero number as on.
    preset.colourIndex =
        platform::TextToInt(ReadProfileKey(section, ChkColorKey, "1")) == 1 ? 1 : 0;
    preset.penByPen = platform::TextToInt(ReadProfileKey(section, ChkPennoKey, "0")) != 0 ? 1 : 0;
    return true;
}

bool SavePreset(int index, const PrintPreset& preset) {
    if (!ValidPresetIndex(index)) {
        return false;
    }
    const std::string section = PresetSection(index);
    platform::ProfileWriteBatch batch;
    bool stored = platform::ProfilePutText(
        section, WidthKey,
        ListText(preset.width, [](double width) { return platform::FormatRealFixed(width, 2); }));
    // Joining with &= does not short-circuit, so the later keys are still written after one has
    // failed.
    stored &= platform::ProfilePutText(section, PennoKey, ListText(preset.penno, IntText));
    stored &= platform::ProfilePutText(section, ChkPenKey, ListText(preset.chkPen, IntText));
    stored &= platform::ProfilePutText(section, ChkColorKey, preset.colourIndex == 1 ? "1" : "0");
    stored &= platform::ProfilePutText(section, ChkPennoKey, preset.penByPen != 0 ? "1" : "0");
    // Commit stands first so that it runs even when a put above has failed.
    return batch.Commit() && stored;
}

} // namespace print
