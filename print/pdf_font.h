#pragma once
// The fonts of an opened PDF page and how the bytes of their strings become Shift-JIS text:
// through the font's ToUnicode CMap, through the Adobe-Japan1 collection for Identity encodings,
// as UTF-16 for the Unicode CMaps, by the base encoding and differences of a simple font, or
// unchanged for the Shift-JIS (RKSJ) encodings.

#include "platform/cp932.h"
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

// The conversion of one read's texts into code page 932. One converter serves every text and every
// character of them, and a text is converted no further than the bytes it keeps, so that a long
// string, or a map's long destinations, cost no more than a text of the kept length. It counts
// the UTF-16 units the conversions looked up (the whole destination of each code a map gave),
// which the page's work counts.
class PdfTextConverter {
public:
    // A text keeps keptBytes: its conversion ends once it has made that many.
    explicit PdfTextConverter(size_t keptBytes) : m_keptBytes(keptBytes) {}
    size_t KeptBytes() const { return m_keptBytes; }

    // The units, their ligatures spelt out: in one conversion when code page 932 expresses them
    // all, else unit by unit, so that just the units it lacks become stand-ins or "？".
    std::string Convert(std::u16string_view units);
    // One UTF-16 unit as code page 932 bytes (exchange::ShiftJisOfCodePoint): the full-width "？"
    // for what the code page cannot express.
    std::string UnitToCp932(uint16_t unit);

    void CountUnits(size_t units) { m_units += static_cast<int64_t>(units); }
    // The units counted since the last call.
    int64_t TakeUnits();

private:
    platform::Utf8ToCp932Converter m_cp932;
    size_t m_keptBytes;
    int64_t m_units = 0;
};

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
    // The Shift-JIS text of the string's bytes, of at least the bytes the converter keeps when
    // the string makes as many (the caller cuts it); vertical tells whether the encoding is a
    // vertical one.
    std::string ConvertText(std::string_view source, bool& vertical,
                            PdfTextConverter& converter) const;

private:
    std::string ConvertThroughCMap(std::string_view source, PdfTextConverter& converter) const;
    // Each byte by m_simpleCharacters; "？" for a character code page 932 lacks.
    std::string ConvertSimple(std::string_view source, PdfTextConverter& converter) const;
};

// The bytes of a hexadecimal token with its angle brackets; "<>" gives one zero byte.
std::string ParseHexCode(std::string_view token);

// Reads the bfchar and then the bfrange sections of a decoded CMap into the font's ranges, at
// most maxRanges of them (and no more than a map keeps), and indexes them; a font that gets no
// range keeps no map.
int ReadToUnicodeCMap(CPdfObject& cmap, CPdfFont& font,
                      size_t maxRanges = PdfCodeMap::MaxCodeRanges);

} // namespace print
