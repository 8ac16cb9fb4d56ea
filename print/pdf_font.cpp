#include "print/pdf_font.h"

#include "exchange/text/character_escapes.h"
#include "platform/cp932.h"
#include "print/identity_to_shift_jis_table.h"
#include "print/pdf_hex.h"
#include "print/pdf_items.h"
#include "print/pdf_simple_encodings.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace print {
namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The Unicode CMaps of Adobe-Japan1 give UTF-16 code units; a font without a ToUnicode map that
// uses them would otherwise come out as pairs of bytes read as Shift-JIS.
bool IsUnicodeEncoding(std::string_view encoding) {
    return Contains(encoding, "UniJIS-UCS2") || Contains(encoding, "UniJIS-UTF16");
}

std::string Utf8OfUnits(std::u16string_view units) {
    std::string utf8;
    for (char16_t unit : units) {
        if (unit < 0x80) {
            utf8.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return utf8;
}

bool IsSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Appends the big-endian units of the bytes to units while it holds fewer than limit.
void AppendBigEndianUnits(std::string_view source, size_t limit, std::u16string& units) {
    for (size_t i = 0; i + 1 < source.size() && units.size() < limit; i += 2) {
        units.push_back(static_cast<char16_t>((static_cast<uint8_t>(source[i]) << 8) |
                                              static_cast<uint8_t>(source[i + 1])));
    }
}

std::string ConvertIdentity(std::string_view source, size_t keptBytes) {
    std::string out;
    for (size_t i = 0; i + 1 < source.size() && out.size() < keptBytes; i += 2) {
        int32_t cid = (static_cast<uint8_t>(source[i]) << 8) | static_cast<uint8_t>(source[i + 1]);
        int32_t code = CidToShiftJis(cid);
        if (code < 0) {
            continue;
        }
        if (code >= 256) {
            out.push_back(static_cast<char>(code >> 8));
        }
        out.push_back(static_cast<char>(code & 0xFF));
    }
    return out;
}

// Reads the tokens of one section up to its end keyword and hands every hexadecimal code and
// bracket to the collector; returns where the section ended, or -1 once the collector wants no
// more.
template <typename Collector>
int64_t ReadCMapSection(CPdfObject& cmap, int64_t start, std::string_view endKeyword,
                        Collector&& collect) {
    std::string token;
    int64_t next = start;
    for (int64_t from = start; cmap.ScanContentToken(from, token, 1000, next) >= 0; from = -1) {
        if (token == endKeyword) {
            break;
        }
        if (!collect(token)) {
            return -1;
        }
    }
    return next;
}

// Every occurrence of the keyword in turn; a section that runs to the end of the data ends the
// search, so damaged maps cost one pass.
template <typename Reader>
void ForEachSection(std::string_view data, std::string_view keyword, Reader&& read) {
    size_t from = 0;
    for (;;) {
        size_t found = data.find(keyword, from);
        if (found == std::string_view::npos) {
            return;
        }
        int64_t end = read(static_cast<int64_t>(found + keyword.size()));
        if (end < 0 || static_cast<size_t>(end) <= found) {
            return;
        }
        from = static_cast<size_t>(end);
    }
}

} // namespace

std::string ParseHexCode(std::string_view token) {
    if (!token.empty() && token.front() == '<') {
        token.remove_prefix(1);
    }
    if (!token.empty() && token.back() == '>') {
        token.remove_suffix(1);
    }
    std::string bytes = DecodePdfHex(token, false);
    return bytes.empty() ? std::string(1, '\0') : bytes;
}

std::string PdfTextConverter::Convert(std::u16string_view text) {
    const std::u16string units = SpellLigatures(text);
    if (std::none_of(units.begin(), units.end(), IsSurrogate)) {
        if (std::optional<std::string> whole = m_cp932.Convert(Utf8OfUnits(units))) {
            return std::move(*whole);
        }
    }
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        // A surrogate pair is one character outside the code page: one full-width "？".
        if (i + 1 < units.size() && units[i] >= 0xD800 && units[i] <= 0xDBFF &&
            units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
        }
        out += UnitToCp932(units[i]);
    }
    return out;
}

std::string PdfTextConverter::UnitToCp932(uint16_t unit) {
    // Printable ASCII is itself in code page 932: most characters of simple fonts ask no
    // conversion.
    if (unit >= 0x20 && unit < 0x7F) {
        return std::string(1, static_cast<char>(unit));
    }
    return exchange::ShiftJisOfCodePoint(unit, m_cp932);
}

int64_t PdfTextConverter::TakeUnits() {
    return std::exchange(m_units, 0);
}

void CPdfFont::AddCodeRange(const std::string& first, const std::string& last,
                            const std::string& destination, int offset) {
    if (m_codeMap == nullptr) {
        m_codeMap = std::make_shared<PdfCodeMap>();
    } else if (m_codeMap.use_count() > 1) {
        m_codeMap = std::make_shared<PdfCodeMap>(*m_codeMap);
    }
    m_codeMap->AddCodeRange(first, last, destination, offset);
}

void CPdfFont::IndexCodeRanges() {
    if (m_codeMap != nullptr) {
        m_codeMap->IndexCodeRanges();
    }
}

// Every unit makes at least one byte, so a text needs no more units than the bytes it keeps.
std::string CPdfFont::ConvertThroughCMap(std::string_view source,
                                         PdfTextConverter& converter) const {
    const size_t longest = m_codeMap->LongestCode();
    const size_t unitLimit = converter.KeptBytes();
    std::u16string units;
    size_t position = 0;
    size_t n = 1;
    while (units.size() < unitLimit && position < source.size() && n <= longest &&
           position + n <= source.size()) {
        std::string_view code = source.substr(position, n);
        std::optional<std::string> destination = m_codeMap->Destination(code);
        if (!destination) {
            ++n;
            continue;
        }
        converter.CountUnits(destination->size() / 2);
        // Two bytes are one character; longer destinations (ligatures such as "fi") are
        // several UTF-16 units and keep all their letters.
        AppendBigEndianUnits(*destination, unitLimit, units);
        position += n;
        n = 1;
    }
    return converter.Convert(units);
}

std::string CPdfFont::ConvertText(std::string_view source, bool& vertical,
                                  PdfTextConverter& converter) const {
    vertical = Contains(m_encoding, "-V");
    const size_t keptBytes = converter.KeptBytes();
    if (CodeRangeCount() > 0) {
        return ConvertThroughCMap(source, converter);
    }
    if (Contains(m_encoding, "Identity")) {
        return ConvertIdentity(source, keptBytes);
    }
    if (IsUnicodeEncoding(m_encoding)) {
        std::u16string units;
        AppendBigEndianUnits(source, keptBytes, units);
        converter.CountUnits(units.size());
        return converter.Convert(units);
    }
    if (m_simpleCharacters != nullptr) {
        return ConvertSimple(source, converter);
    }
    return std::string(source.substr(0, keptBytes));
}

std::string CPdfFont::ConvertSimple(std::string_view source, PdfTextConverter& converter) const {
    std::string out;
    for (size_t i = 0; i < source.size() && out.size() < converter.KeptBytes(); ++i) {
        const std::u16string& units = (*m_simpleCharacters)[static_cast<uint8_t>(source[i])];
        converter.CountUnits(units.size());
        for (char16_t unit : units) {
            out += converter.UnitToCp932(unit);
        }
    }
    return out;
}

int ReadToUnicodeCMap(CPdfObject& cmap, CPdfFont& font, size_t maxRanges) {
    const uint8_t* data = cmap.GetStreamData();
    size_t length = cmap.GetStreamLength();
    const size_t limit =
        std::min(PdfCodeMap::MaxCodeRanges,
                 font.CodeRangeCount() + std::min(maxRanges, PdfCodeMap::MaxCodeRanges));
    if (data == nullptr || length == 0 || font.CodeRangeCount() >= limit) {
        return 0;
    }
    // A map that holds all it may ends the reading: the rest of its text costs nothing.
    const auto add = [&](const std::string& first, const std::string& last,
                         const std::string& destination, int offset) {
        if (font.CodeRangeCount() < limit) {
            font.AddCodeRange(first, last, destination, offset);
        }
        return font.CodeRangeCount() < limit;
    };
    std::string_view text(reinterpret_cast<const char*>(data), length);
    cmap.SetScanBuffer(data, length);
    ForEachSection(text, "beginbfchar", [&](int64_t start) {
        std::string source;
        bool haveSource = false;
        return ReadCMapSection(cmap, start, "endbfchar", [&](const std::string& token) {
            if (token.empty() || token[0] != '<') {
                return true;
            }
            haveSource = !haveSource;
            if (haveSource) {
                source = ParseHexCode(token);
                return true;
            }
            return add(source, source, ParseHexCode(token), 0);
        });
    });
    ForEachSection(text, "beginbfrange", [&](int64_t start) {
        std::string codes[2];
        int have = 0;
        int arrayIndex = -1;
        return ReadCMapSection(cmap, start, "endbfrange", [&](const std::string& token) {
            if (token == "[" && have == 2) {
                arrayIndex = 0;
            } else if (token == "]") {
                arrayIndex = -1;
                have = 0;
            } else if (!token.empty() && token[0] == '<') {
                std::string code = ParseHexCode(token);
                if (arrayIndex >= 0) {
                    return add(codes[0], codes[0], code, arrayIndex++);
                }
                if (have < 2) {
                    codes[have++] = code;
                } else {
                    have = 0;
                    return add(codes[0], codes[1], code, 0);
                }
            }
            return true;
        });
    });
    cmap.ClearScanBuffer();
    font.IndexCodeRanges();
    if (font.CodeRangeCount() == 0) {
        font.m_codeMap.reset();
    }
    return 0;
}

} // namespace print
