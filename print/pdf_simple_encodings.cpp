#include "print/pdf_simple_encodings.h"

#include <algorithm>
#include <charconv>

namespace print {
namespace {

// "uniXXXX" or "uXXXX": four hexadecimal digits of a basic-plane character.
uint16_t HexNameCharacter(std::string_view name) {
    const size_t prefix = name.starts_with("uni") ? 3 : name.starts_with('u') ? 1 : 0;
    const std::string_view digits = name.substr(prefix);
    if (prefix == 0 || digits.size() != 4) {
        return 0;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + 4, value, 16);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return error == std::errc() && end == digits.data() + 4 && !surrogate
               ? static_cast<uint16_t>(value)
               : 0;
}

struct LigatureName {
    std::string_view name;
    std::u16string_view letters;
};

// The ligatures of Latin text fonts, which the glyph list gives as presentation forms that code
// page 932 lacks.
constexpr std::array<LigatureName, 7> Ligatures = {{
    {"ff", u"ff"},
    {"ffi", u"ffi"},
    {"ffl", u"ffl"},
    {"fi", u"fi"},
    {"fl", u"fl"},
    {"IJ", u"IJ"},
    {"ij", u"ij"},
}};

std::u16string ComponentText(std::string_view name) {
    for (const LigatureName& ligature : Ligatures) {
        if (ligature.name == name) {
            return std::u16string(ligature.letters);
        }
    }
    const uint16_t character = GlyphNameToCharacter(name);
    return character != 0 ? std::u16string(1, static_cast<char16_t>(character)) : std::u16string();
}

} // namespace

const std::array<uint16_t, 256>* BaseEncodingCharacters(std::string_view name) {
    if (name == "/WinAnsiEncoding") {
        return &WinAnsiCharacters;
    }
    if (name == "/MacRomanEncoding") {
        return &MacRomanCharacters;
    }
    if (name == "/StandardEncoding") {
        return &StandardCharacters;
    }
    return nullptr;
}

uint16_t GlyphNameToCharacter(std::string_view name) {
    if (name.starts_with('/')) {
        name.remove_prefix(1);
    }
    const auto found = std::lower_bound(
        GlyphNameCharacters.begin(), GlyphNameCharacters.end(), name,
        [](const GlyphNameCharacter& entry, std::string_view key) { return entry.name < key; });
    if (found != GlyphNameCharacters.end() && found->name == name) {
        return found->character;
    }
    return HexNameCharacter(name);
}

std::u16string GlyphNameToText(std::string_view name) {
    if (name.starts_with('/')) {
        name.remove_prefix(1);
    }
    // ".notdef" and the like are names of their own, not suffixes.
    const size_t dot = name.find('.');
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    std::u16string text;
    for (size_t from = 0; from <= name.size();) {
        const size_t end = std::min(name.find('_', from), name.size());
        text += ComponentText(name.substr(from, end - from));
        from = end + 1;
    }
    return text;
}

} // namespace print
