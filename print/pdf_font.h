#pragma once
// The fonts of an opened PDF page and how the bytes of their strings become Shift-JIS text:
// through the font's ToUnicode CMap, through the Adobe-Japan1 collection for Identity encodings,
// as UTF-16 for the Unicode CMaps, by the base encoding and differences of a simple font, or
// unchanged for the Shift-JIS (RKSJ) encodings.

#include "print/pdf_matrix.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace print {

class CPdfObject;

class CPdfFont {
public:
    // A font keeps at most this many ToUnicode ranges: a real CMap of a font with 65536 glyphs
    // needs no more, and every converted code searches them.
    static constexpr size_t MaxCodeRanges = 65536;

    std::string m_name;     // the resource name with its slash
    std::string m_encoding; // the first /Encoding or /BaseEncoding name found
    std::string m_subtype;
    std::vector<std::string> m_rangeStarts;
    std::vector<std::string> m_rangeEnds;
    std::vector<std::string> m_rangeDestinations; // UTF-16BE of each range's first code
    std::array<double, 4> m_fontBox{};            // llx, lly, urx, ury, each pair low to high
    CPdfMatrix m_fontMatrix{0.001, 0.0, 0.0, 0.001, 0.0, 0.0};
    // A simple font's Unicode text of each byte code (one character, the letters of a ligature,
    // or none), from the base encoding (WinAnsi, MacRoman, Standard) and differences it names;
    // empty when it names neither.
    std::vector<std::u16string> m_simpleCharacters;

    // Stores the range with offset added to both codes. PDF character codes are 1 to 4 bytes;
    // a range of longer codes could never match and is left out.
    void AddCodeRange(const std::string& first, const std::string& last,
                      const std::string& destination, int offset);
    // Builds look-up tables for the one- and two-byte codes of the ranges stored so far, so that
    // converting a code costs one step instead of a search through every range.
    void IndexCodeRanges();
    // The Shift-JIS text of the string's bytes; vertical tells whether the encoding is a
    // vertical one.
    std::string ConvertText(std::string_view source, bool& vertical) const;

private:
    std::string ConvertThroughCMap(std::string_view source) const;
    // Each byte by m_simpleCharacters; "？" for a character code page 932 lacks.
    std::string ConvertSimple(std::string_view source) const;
    // The last range whose start has the code's length and that holds the code.
    std::optional<size_t> FindRange(std::string_view code) const;

    // For codes of one and two bytes: the range index + 1 that a search from the last range
    // finds, 0 for none; valid while the range count equals m_indexedRanges.
    std::vector<uint32_t> m_oneByteIndex;
    std::vector<uint32_t> m_twoByteIndex;
    size_t m_indexedRanges = 0;
};

// Codes are byte strings read as big-endian numbers of any length.
// 1 when a < b, -1 when a > b, 0 when equal; the shorter code is the smaller.
int CompareCodes(std::string_view a, std::string_view b);
int64_t CodeDifference(std::string_view a, std::string_view b);
std::string AddToCode(std::string_view code, int64_t n);
std::string SubtractFromCode(std::string_view code, int64_t n);
// The bytes of a hexadecimal token with its angle brackets; "<>" gives one zero byte.
std::string ParseHexCode(std::string_view token);

// Reads the bfchar and then the bfrange sections of a decoded CMap into the font's ranges.
int ReadToUnicodeCMap(CPdfObject& cmap, CPdfFont& font);

// One UTF-16 unit as code page 932 bytes (exchange::ShiftJisOfCodePoint): the full-width "？" for
// what the code page cannot express.
std::string Utf16UnitToCp932(uint16_t unit);

} // namespace print
