#pragma once
// The characters of the codes of PDF simple fonts (one byte a code, no ToUnicode CMap): the base
// encodings a font names (WinAnsiEncoding, MacRomanEncoding, StandardEncoding), the encoding
// built into an embedded Type 1 font program, and the glyph names its /Differences give to
// single codes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace print {

struct GlyphNameCharacter {
    std::string_view name;
    uint16_t character;
};

// Unicode character of each code, 0 where the encoding has none (pdf_simple_encoding_tables.cpp).
extern const std::array<uint16_t, 256> WinAnsiCharacters;
extern const std::array<uint16_t, 256> MacRomanCharacters;
extern const std::array<uint16_t, 256> StandardCharacters;
// The Adobe Glyph List for New Fonts, sorted by name.
extern const std::array<GlyphNameCharacter, 586> GlyphNameCharacters;

// The table of a base encoding name ("/WinAnsiEncoding", ...); null for any other name.
const std::array<uint16_t, 256>* BaseEncodingCharacters(std::string_view name);

// The character of a glyph name: the glyph list's, or the "uniXXXX" and "uXXXX" forms of the
// basic plane; 0 for a name that tells none.
uint16_t GlyphNameToCharacter(std::string_view name);

// The letters a glyph stands for, as readers of PDF text take them: a ligature ("fi", "ffl")
// and a name joined by "_" ("f_f_i") give each of their letters, a suffix after "."
// ("quoteright.cap") is left aside, any other name gives its GlyphNameToCharacter; empty for a
// name that tells none.
std::u16string GlyphNameToText(std::string_view name);

// The text with every ligature of the alphabetic presentation forms (U+FB00 to U+FB06), which
// code page 932 lacks, spelt out in its letters; "st" for both forms of s-t.
std::u16string SpellLigatures(std::u16string_view text);

// The text of each code of a base encoding's table: its character, or none.
std::vector<std::u16string> EncodingCharacters(const std::array<uint16_t, 256>& table);

// A simple font's Unicode text of each of its 256 codes by the built-in encoding of its Type 1
// font program, read from the program's clear-text part (its first clearTextLength bytes, or
// up to "eexec" when that length is unknown): the glyph names the /Encoding array puts at each
// code, or StandardEncoding. Empty when the program names no encoding it can be read from.
std::vector<std::u16string> Type1BuiltInCharacters(std::string_view program,
                                                   size_t clearTextLength);

} // namespace print
