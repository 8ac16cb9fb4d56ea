#include "print/print_preset.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/number_text.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace print {

namespace {

constexpr size_t PresetTextSize = 256;
constexpr std::string_view WidthKey = "Width";
constexpr std::string_view PennoKey = "Penno";
constexpr std::string_view ChkPenKey = "ChkPen";
constexpr std::string_view ChkColorKey = "ChkColor";
constexpr std::string_view ChkPennoKey = "ChkPenno";

constexpr std::string_view DefaultWidthText = "0,0,0,0,0,0,0,0,0,0,0,0";
constexpr std::string_view DefaultPennoText = "1,2,3,4,5,6,7,8,9,10,11,12";
constexpr std::string_view DefaultChkPenText = "1,1,1,1,1,1,1,1,1,1,1,1";

bool ValidPresetIndex(int index) {
    return index >= 0 && index < PresetCount;
}

std::string PresetSection(int index) {
    return "PrintPreset" + std::to_string(index + 1);
}

std::string ReadKey(const std::string& section, std::string_view key,
                    std::string_view defaultText) {
    return platform::ProfileGetText(section, key, defaultText, PresetTextSize);
}

// Up to twelve comma-separated values; none for an empty text.
std::vector<std::string_view> SplitList(std::string_view text) {
    std::vector<std::string_view> values;
    if (text.empty()) {
        return values;
    }
    while (values.size() < PresetPenCount) {
        const size_t comma = text.find(',');
        values.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return values;
}

// The twelve numbers of a list key: values the stored text lacks come from the default text.
template <typename Number, typename Parse>
std::array<Number, PresetPenCount> ReadList(const std::string& section, std::string_view key,
                                            std::string_view defaultText, Parse parse) {
    const std::string text = ReadKey(section, key, defaultText);
    const std::vector<std::string_view> values = SplitList(text);
    const std::vector<std::string_view> defaults = SplitList(defaultText);
    std::array<Number, PresetPenCount> numbers{};
    for (size_t n = 0; n < PresetPenCount; ++n) {
        numbers[n] = static_cast<Number>(parse(n < values.size() ? values[n] : defaults[n]));
    }
    return numbers;
}

template <typename Number, typename Format>
std::string ListText(const std::array<Number, PresetPenCount>& numbers, Format format) {
    std::string text;
    for (const Number number : numbers) {
        if (!text.empty()) {
            text += ',';
        }
        text += format(number);
    }
    return text;
}

std::string IntText(int value) {
    return std::to_string(value);
}

} // namespace

bool LoadPreset(int index, PrintPreset& preset) {
    if (!ValidPresetIndex(index)) {
        return false;
    }
    const std::string section = PresetSection(index);
    preset.width = ReadList<double>(section, WidthKey, DefaultWidthText, platform::TextToReal);
    preset.penno = ReadList<int16_t>(section, PennoKey, DefaultPennoText, platform::TextToInt);
    preset.chkPen = ReadList<int>(section, ChkPenKey, DefaultChkPenText, platform::TextToInt);
    preset.colourIndex = platform::TextToInt(ReadKey(section, ChkColorKey, "1")) == 1 ? 1 : 0;
    preset.penByPen = platform::TextToInt(ReadKey(section, ChkPennoKey, "0")) != 0 ? 1 : 0;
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
    stored &= platform::ProfilePutText(section, PennoKey, ListText(preset.penno, IntText));
    stored &= platform::ProfilePutText(section, ChkPenKey, ListText(preset.chkPen, IntText));
    stored &= platform::ProfilePutText(section, ChkColorKey, preset.colourIndex == 1 ? "1" : "0");
    stored &= platform::ProfilePutText(section, ChkPennoKey, preset.penByPen != 0 ? "1" : "0");
    return batch.Commit() && stored;
}

} // namespace print
