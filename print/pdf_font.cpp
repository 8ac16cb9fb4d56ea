#include "print/pdf_font.h"

#include "exchange/text/character_escapes.h"
#include "platform/cp932.h"
#include "print/identity_to_shift_jis_table.h"
#include "print/pdf_hex.h"
#include "print/pdf_items.h"
#include "print/pdf_simple_encodings.h"

#include <algorithm>
#include <climits>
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

void AppendUnitsAsCp932(std::u16string_view text, std::string& out) {
    const std::u16string units = SpellLigatures(text);
    // One conversion for the whole string; only a string holding something code page 932 cannot
    // express is converted unit by unit, so that just those units become stand-ins or "？".
    bool anySurrogate = std::any_of(units.begin(), units.end(), IsSurrogate);
    if (!anySurrogate) {
        if (auto whole = platform::Utf8ToCp932(Utf8OfUnits(units))) {
            out += *whole;
            return;
        }
    }
    for (size_t i = 0; i < units.size(); ++i) {
        // A surrogate pair is one character outside the code page: one full-width "？".
        if (i + 1 < units.size() && units[i] >= 0xD800 && units[i] <= 0xDBFF &&
            units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
        }
        out += Utf16UnitToCp932(units[i]);
    }
}

std::u16string BigEndianUnits(std::string_view source) {
    std::u16string units;
    for (size_t i = 0; i + 1 < source.size(); i += 2) {
        units.push_back(static_cast<char16_t>((static_cast<uint8_t>(source[i]) << 8) |
                                              static_cast<uint8_t>(source[i + 1])));
    }
    return units;
}

std::string ConvertIdentity(std::string_view source) {
    std::string out;
    for (size_t i = 0; i + 1 < source.size(); i += 2) {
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
// bracket to the collector; returns where the section ended.
template <typename Collector>
int64_t ReadCMapSection(CPdfObject& cmap, int64_t start, std::string_view endKeyword,
                        Collector&& collect) {
    std::string token;
    int64_t next = start;
    for (int64_t from = start; cmap.ScanContentToken(from, token, 1000, next) >= 0; from = -1) {
        if (token == endKeyword) {
            break;
        }
        collect(token);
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

uint32_t CodeValue(std::string_view code) {
    uint32_t value = 0;
    for (char byte : code) {
        value = value << 8 | static_cast<uint8_t>(byte);
    }
    return value;
}

// For every code of the given length, the index + 1 of the last range that holds it. Ranges are
// painted from the last to the first and each code is painted once: a table of next unpainted
// codes lets a range skip what later ranges already took, so the cost is the table size plus
// the range count, whatever the ranges span.
std::vector<uint32_t> PaintCodeRanges(const std::vector<std::string>& starts,
                                      const std::vector<std::string>& ends, size_t length) {
    const uint32_t size = 1u << (8 * length);
    std::vector<uint32_t> index(size, 0);
    std::vector<uint32_t> nextFree(size + 1);
    for (uint32_t i = 0; i <= size; ++i) {
        nextFree[i] = i;
    }
    auto find = [&](uint32_t code) {
        uint32_t root = code;
        while (nextFree[root] != root) {
            root = nextFree[root];
        }
        while (nextFree[code] != root) {
            code = std::exchange(nextFree[code], root);
        }
        return root;
    };
    for (size_t i = starts.size(); i-- > 0;) {
        if (starts[i].size() != length || ends[i].size() < length) {
            continue;
        }
        uint32_t low = CodeValue(starts[i]);
        uint32_t high = ends[i].size() > length ? size - 1 : CodeValue(ends[i]);
        for (uint32_t code = find(low); code <= high; code = find(code)) {
            index[code] = static_cast<uint32_t>(i + 1);
            nextFree[code] = code + 1;
        }
    }
    return index;
}

} // namespace

int CompareCodes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? 1 : -1;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<uint8_t>(a[i]);
        auto y = static_cast<uint8_t>(b[i]);
        if (x != y) {
            return x < y ? 1 : -1;
        }
    }
    return 0;
}

int64_t CodeDifference(std::string_view a, std::string_view b) {
    uint64_t result = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        uint8_t y = i < b.size() ? static_cast<uint8_t>(b[i]) : 0;
        result = result * 256 + static_cast<uint8_t>(a[i]) - y;
    }
    return static_cast<int64_t>(result);
}

std::string AddToCode(std::string_view code, int64_t n) {
    if (n < 0) {
        return SubtractFromCode(code, -static_cast<uint64_t>(n) > INT64_MAX ? INT64_MAX : -n);
    }
    std::string result(code);
    auto carry = static_cast<uint64_t>(n);
    for (size_t i = result.size(); i-- > 0 && carry != 0;) {
        uint64_t sum = static_cast<uint8_t>(result[i]) + (carry & 0xFF);
        result[i] = static_cast<char>(sum & 0xFF);
        carry = (carry >> 8) + (sum >> 8);
    }
    return result;
}

std::string SubtractFromCode(std::string_view code, int64_t n) {
    if (n < 0) {
        return AddToCode(code, -static_cast<uint64_t>(n) > INT64_MAX ? INT64_MAX : -n);
    }
    std::string result(code);
    auto borrow = static_cast<uint64_t>(n);
    for (size_t i = result.size(); i-- > 0 && borrow != 0;) {
        uint64_t byte = static_cast<uint8_t>(result[i]);
        uint64_t take = borrow & 0xFF;
        borrow >>= 8;
        if (byte < take) {
            byte += 256;
            ++borrow;
        }
        result[i] = static_cast<char>(byte - take);
    }
    return result;
}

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

std::string Utf16UnitToCp932(uint16_t unit) {
    return exchange::ShiftJisOfCodePoint(unit);
}

void CPdfFont::AddCodeRange(const std::string& first, const std::string& last,
                            const std::string& destination, int offset) {
    if (m_rangeStarts.size() >= MaxCodeRanges || first.size() > 4) {
        return;
    }
    m_rangeStarts.push_back(AddToCode(first, offset));
    m_rangeEnds.push_back(AddToCode(last, offset));
    m_rangeDestinations.push_back(destination);
}

void CPdfFont::IndexCodeRanges() {
    m_oneByteIndex = PaintCodeRanges(m_rangeStarts, m_rangeEnds, 1);
    m_twoByteIndex = PaintCodeRanges(m_rangeStarts, m_rangeEnds, 2);
    m_indexedRanges = m_rangeStarts.size();
}

std::optional<size_t> CPdfFont::FindRange(std::string_view code) const {
    if (code.size() <= 2 && m_indexedRanges == m_rangeStarts.size() && m_indexedRanges > 0) {
        const std::vector<uint32_t>& index = code.size() == 1 ? m_oneByteIndex : m_twoByteIndex;
        uint32_t found = index[CodeValue(code)];
        return found != 0 ? std::optional<size_t>(found - 1) : std::nullopt;
    }
    for (size_t i = m_rangeStarts.size(); i-- > 0;) {
        if (m_rangeStarts[i].size() == code.size() && CompareCodes(m_rangeStarts[i], code) >= 0 &&
            CompareCodes(code, m_rangeEnds[i]) >= 0) {
            return i;
        }
    }
    return std::nullopt;
}

std::string CPdfFont::ConvertThroughCMap(std::string_view source) const {
    size_t longest = 0;
    for (const std::string& start : m_rangeStarts) {
        longest = std::max(longest, start.size());
    }
    std::u16string units;
    size_t position = 0;
    size_t n = 1;
    while (position < source.size() && n <= longest && position + n <= source.size()) {
        std::string_view code = source.substr(position, n);
        std::optional<size_t> range = FindRange(code);
        if (!range) {
            ++n;
            continue;
        }
        std::string destination =
            AddToCode(m_rangeDestinations[*range], CodeDifference(code, m_rangeStarts[*range]));
        // Two bytes are one character; longer destinations (ligatures such as "fi") are
        // several UTF-16 units and keep all their letters.
        units += BigEndianUnits(destination);
        position += n;
        n = 1;
    }
    std::string out;
    AppendUnitsAsCp932(units, out);
    return out;
}

std::string CPdfFont::ConvertText(std::string_view source, bool& vertical) const {
    vertical = Contains(m_encoding, "-V");
    if (!m_rangeStarts.empty()) {
        return ConvertThroughCMap(source);
    }
    if (Contains(m_encoding, "Identity")) {
        return ConvertIdentity(source);
    }
    if (IsUnicodeEncoding(m_encoding)) {
        std::string out;
        AppendUnitsAsCp932(BigEndianUnits(source), out);
        return out;
    }
    if (!m_simpleCharacters.empty()) {
        return ConvertSimple(source);
    }
    return std::string(source);
}

std::string CPdfFont::ConvertSimple(std::string_view source) const {
    std::string out;
    for (char byte : source) {
        for (char16_t unit : m_simpleCharacters[static_cast<uint8_t>(byte)]) {
            out += Utf16UnitToCp932(unit);
        }
    }
    return out;
}

int ReadToUnicodeCMap(CPdfObject& cmap, CPdfFont& font) {
    const uint8_t* data = cmap.GetStreamData();
    size_t length = cmap.GetStreamLength();
    if (data == nullptr || length == 0) {
        return 0;
    }
    std::string_view text(reinterpret_cast<const char*>(data), length);
    cmap.SetScanBuffer(data, length);
    ForEachSection(text, "beginbfchar", [&](int64_t start) {
        std::string source;
        bool haveSource = false;
        return ReadCMapSection(cmap, start, "endbfchar", [&](const std::string& token) {
            if (token.empty() || token[0] != '<') {
                return;
            }
            if (!haveSource) {
                source = ParseHexCode(token);
            } else {
                std::string destination = ParseHexCode(token);
                font.AddCodeRange(source, source, destination, 0);
            }
            haveSource = !haveSource;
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
                    font.AddCodeRange(codes[0], codes[0], code, arrayIndex++);
                } else if (have < 2) {
                    codes[have++] = code;
                } else {
                    font.AddCodeRange(codes[0], codes[1], code, 0);
                    have = 0;
                }
            }
        });
    });
    cmap.ClearScanBuffer();
    font.IndexCodeRanges();
    return 0;
}

} // namespace print
