#pragma once
// Comma-separated number lists of the print settings and presets in the profile. A stored list
// with fewer values than its field takes the missing ones from the key's default list, so a
// hand-edited or older profile never leaves a field half read.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"

namespace print {

inline constexpr size_t ProfileTextSize = 256;
// The defaults of the pen width and pen number lists of the settings and presets.
inline constexpr std::string_view DefaultWidthText = "0,0,0,0,0,0,0,0,0,0,0,0";
inline constexpr std::string_view DefaultPennoText = "1,2,3,4,5,6,7,8,9,10,11,12";

// Up to count comma-separated values; none for an empty text.
inline std::vector<std::string_view> SplitList(std::string_view text, size_t count) {
    std::vector<std::string_view> values;
    if (text.empty()) {
        return values;
    }
    while (values.size() < count) {
        const size_t comma = text.find(',');
        values.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return values;
}

inline std::string ReadProfileKey(std::string_view section, std::string_view key,
                                  std::string_view defaultText) {
    return platform::ProfileGetText(section, key, defaultText, ProfileTextSize);
}

// The numbers of a list text; values the text lacks come from the default text (which holds
// all of them).
template <typename Number, size_t Count, typename Parse>
std::array<Number, Count> ParseList(std::string_view text, std::string_view defaultText,
                                    Parse parse) {
    const std::vector<std::string_view> values = SplitList(text, Count);
    const std::vector<std::string_view> defaults = SplitList(defaultText, Count);
    std::array<Number, Count> numbers{};
    for (size_t n = 0; n < Count; ++n) {
        numbers[n] = static_cast<Number>(parse(n < values.size() ? values[n] : defaults[n]));
    }
    return numbers;
}

template <typename Number, size_t Count, typename Parse>
std::array<Number, Count> ReadList(std::string_view section, std::string_view key,
                                   std::string_view defaultText, Parse parse) {
    return ParseList<Number, Count>(ReadProfileKey(section, key, defaultText), defaultText, parse);
}

template <typename Number, size_t Count, typename Format>
std::string ListText(const std::array<Number, Count>& numbers, Format format) {
    std::string text;
    for (const Number number : numbers) {
        if (!text.empty()) {
            text += ',';
        }
        text += format(number);
    }
    return text;
}

inline std::string IntText(int value) {
    return std::to_string(value);
}

} // namespace print
