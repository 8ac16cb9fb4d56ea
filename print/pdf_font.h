#pragma once
// The fonts of an opened PDF page and how the bytes of their strings become Shift-JIS text:
// through the font's ToUnicode CMap, through the Adobe-Japan1 collection for Identity encodings,
// as UTF-16 for the Unicode CMaps, by the base encoding and differences of a simple font, or
// unchanged for the Shift-JIS (RKSJ) encodings.

#include "print/pdf_code_map.h"
#include "print/pdf_matrix.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace print {

class CPdfObject;

class CPdfFont {
public:
    std::string m_name;     // the resource name with its slash
    std::string m_encoding; // the first /Encoding or /BaseEncoding name found
    std::string m_subtype;
    // The font's ToUnicode ranges, shared by every font of the page that names the same map;
    // null when it has none.
    std::shared_ptr<PdfCodeMap> m_codeMap;
    std::array<double, 4> m_fontBox{}; // llx, lly, urx, ury, each pair low to high
    CPdfMatrix m_fontMatrix{0.001, 0.0, 0.0, 0.001, 0.0, 0.0};
    // A simple font's Unicode text of each byte code (one character, the letters of a ligature,
    // or none), from the base encoding (WinAnsi, MacRoman, Standard) and differences it names;
    // null when it names neither. The names of one font object share it.
    std::shared_ptr<const std::vector<std::u16string>> m_simpleCharacters;

    // Stores the range in the font's own map (one shared with other fonts is copied first).
    void AddCodeRange(const std::string& first, const std::string& last,
                      const std::string& destination, int offset);
    // Builds the index of the font's map: its codes are found by the index built last.
    void IndexCodeRanges();
    size_t CodeRangeCount() const { return m_codeMap != nullptr ? m_codeMap->RangeCount() : 0; }
    // The Shift-JIS text of the string's bytes; vertical tells whether the encoding is a
    // vertical one.
    std::string ConvertText(std::string_view source, bool& vertical) const;

private:
    std::string ConvertThroughCMap(std::string_view source) const;
    // Each byte by m_simpleCharacters; "？" for a character code page 932 lacks.
    std::string ConvertSimple(std::string_view source) const;
};

// The bytes of a hexadecimal token with its angle brackets; "<>" gives one zero byte.
std::string ParseHexCode(std::string_view token);

// Reads the bfchar and then the bfrange sections of a decoded CMap into the font's ranges, at
// most maxRanges of them (and no more than a map keeps), and indexes them; a font that gets no
// range keeps no map.
int ReadToUnicodeCMap(CPdfObject& cmap, CPdfFont& font,
                      size_t maxRanges = PdfCodeMap::MaxCodeRanges);

// One UTF-16 unit as code page 932 bytes (exchange::ShiftJisOfCodePoint): the full-width "？" for
// what the code page cannot express.
std::string Utf16UnitToCp932(uint16_t unit);

} // namespace print
