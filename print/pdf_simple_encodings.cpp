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

} // namespace print
