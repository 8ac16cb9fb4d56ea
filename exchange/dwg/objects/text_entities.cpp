/*
 * Post-processing that the text entities run on loaded text. A style record without a font file
 * receives the database's font name, and single-byte characters become full-width ones. TEXT,
 * ATTRIB and ATTDEF pass their value to the shared converter, while MTEXT uses the scanner here,
 * because its formatting codes must come through narrow. The scanner walks the bytes once, with a
 * position that each step moves past what it consumed. The database's mode fields decide whether
 * text is widened and whether Unicode escapes are decoded.
 */
#include "exchange/dwg/objects/text_entities.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/entity_reading.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/text/exchange_text_converter.h"

#include <string_view>

namespace dwg {
namespace {

// Null without a database, for a handle that finds nothing, and for a handle that leads to an
// object of another type, so callers need only one check.
CDwgTextStyleTableRecord* FindStyleRecord(const CDwgObject& object, const CDwgHandle& style) {
    const CDwgDatabase* database = object.GetDatabase();
    CDwgObject* found = database != nullptr ? database->FindByHandle(style) : nullptr;
    return found != nullptr && found->typeNumber == DwgTypeStyle
               ? dynamic_cast<CDwgTextStyleTableRecord*>(found)
               : nullptr;
}

// The change lands in the style record itself, so other entities that use the same style see the
// new font too. A record that already names a font is left alone.
void SetStyleFont(const CDwgObject& object, const CDwgHandle& style) {
    CDwgTextStyleTableRecord* record = FindStyleRecord(object, style);
    if (record != nullptr && record->fontFile.empty()) {
        record->fontFile = object.GetDatabase()->shxFontName;
    }
}

} // namespace

bool DecodesEscapes(const CDwgObject& object) {
    return object.GetDatabase() != nullptr && object.GetDatabase()->dxfsave9Mode == 1;
}

namespace {

bool IsLeadByte(uint8_t byte) {
    return exchange::IsExchangeLeadByte(byte);
}

bool IsDigit(uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

// The scan of WidenContents over the contents up to their first NUL.
class ContentsWidener {
public:
    // The view does not own its bytes, so the string passed in must outlive the widener.
    explicit ContentsWidener(std::string_view text) : m_text(text.substr(0, text.find('\0'))) {
        m_out.reserve(m_text.size() * 2 + 1);
    }

    std::string Run() {
        while (m_pos < m_text.size() && Step()) {
        }
        return m_out;
    }

private:
    // Reads 0 past the end. As the text was cut at its first NUL, a 0 can only mean the end, which
    // lets the steps look ahead without checking bounds.
    uint8_t At(size_t index) const {
        return index < m_text.size() ? static_cast<uint8_t>(m_text[index]) : 0;
    }

    void Widen(uint8_t byte) {
        // The high byte goes out first, the order in which code page 932 stores a lead and a trail
        // byte.
        const uint16_t code = exchange::ExchangeTextConverter::WideCode(byte);
        m_out.push_back(static_cast<char>(code >> 8));
        m_out.push_back(static_cast<char>(code & 0xFF));
    }

    void Copy(size_t count) {
        m_out.append(m_text.substr(m_pos, count));
        m_pos += count;
    }

    // False once the output ends before the contents do.
    bool Step() {
        const uint8_t byte = At(m_pos);
        // Bare braces group formatting and stay narrow; a literal brace arrives escaped and is
        // handled in Backslash.
        if (byte == '{' || byte == '}') {
            Copy(1);
            return true;
        }
        if (byte == '%') {
            Percent();
            return true;
        }
        if (byte == '\\') {
            return Backslash();
        }
        if (IsLeadByte(byte)) {
            return DoubleByte();
        }
        Widen(byte);
        ++m_pos;
        return true;
    }

    // A lead byte with nothing after it ends the scan and is dropped. The trail byte may equal '^'
    // (0x5E); one space after such a character is skipped, so 83 5E 20 gives 83 5E.
    bool DoubleByte() {
        if (m_pos + 1 >= m_text.size()) {
            return false;
        }
        const bool caret = At(m_pos + 1) == '^';
        Copy(2);
        if (caret && At(m_pos) == ' ') {
            ++m_pos;
        }
        return true;
    }

    void Percent() {
        if (At(m_pos + 1) != '%') {
            // A percent sign that starts no code is a character of the text.
            Widen('%');
            ++m_pos;
            return;
        }
        const uint8_t code = At(m_pos + 2);
        if (code != 0 && std::string_view("cCdDpPoOuU").find(static_cast<char>(code)) !=
                             std::string_view::npos) {
            Copy(3);
        } else if (code == '%') {
            Widen('%');
            m_pos += 3;
        } else if (IsDigit(code) && IsDigit(At(m_pos + 3)) && IsDigit(At(m_pos + 4))) {
            // Three decimal digits give a character code: "%%065" makes 0 + 60 + 5 = 65, a widened
            // 'A'. A number above 255 does not fit a byte, so "%%300" becomes the full-width space
            // 81 40.
            const int number =
                (code - '0') * 100 + (At(m_pos + 3) - '0') * 10 + (At(m_pos + 4) - '0');
            if (number > 255) {
                m_out += "\x81\x40";
            } else {
                Widen(static_cast<uint8_t>(number));
            }
            m_pos += 5;
        } else {
            // For a text that ends right after "%%" this moves past the end, which the loop
            // condition in Run accepts.
            m_pos += 3;
        }
    }

    bool Backslash() {
        const uint8_t next = At(m_pos + 1);
        if (next == 0) {
            return false;
        }
        if (std::string_view("OoLlP").find(static_cast<char>(next)) != std::string_view::npos) {
            Copy(2);
            return true;
        }
        // An escaped literal is widened and loses its backslash: two bytes in, one full-width
        // character out.
        if (next == '\\' || next == '{' || next == '}') {
            Widen(next);
            m_pos += 2;
            return true;
        }
        if (std::string_view("CfHTQWA").find(static_cast<char>(next)) != std::string_view::npos) {
            return CopyThroughSemicolon();
        }
        if (next == 'S') {
            return Stack();
        }
        if (next == 'U') {
            return UnicodeEscape();
        }
        if (IsLeadByte(next)) {
            // Only the backslash goes; the double-byte character is read next.
            ++m_pos;
            return true;
        }
        // A backslash before a character that is no code: the character stands alone.
        Widen(next);
        m_pos += 2;
        return true;
    }

    bool CopyThroughSemicolon() {
        // Parameters such as font names must not be widened, so all bytes up to the semicolon are
        // copied. A plain byte search is enough, since ';' (0x3B) is never a trail byte in code
        // page 932. Without a semicolon the rest is copied and the scan ends.
        const size_t end = m_text.find(';', m_pos);
        if (end == std::string_view::npos) {
            m_out.append(m_text.substr(m_pos));
            return false;
        }
        Copy(end + 1 - m_pos);
        return true;
    }

    // "\S" and the stacked texts up to ";".
    bool Stack() {
        Copy(2);
        while (m_pos < m_text.size() && At(m_pos) != ';') {
            const uint8_t byte = At(m_pos);
            // The caret between the stacked texts stays narrow: in "\S1^2;" only 1 and 2 are
            // widened. Double-byte characters are taken whole below, so a trail byte equal to '^'
            // or a backslash is not read on its own.
            if (byte == '^') {
                Copy(1);
            } else if (IsLeadByte(byte)) {
                if (!DoubleByte()) {
                    return false;
                }
            } else {
                Widen(byte);
                ++m_pos;
            }
        }
        if (m_pos >= m_text.size()) {
            return false;
        }
        Copy(1);
        return true;
    }

    bool UnicodeEscape() {
        if (At(m_pos + 2) != '+') {
            m_pos += 2;
            return true;
        }
        // The escape is seven bytes long, as in "\U+3042"; a shorter one at the end of the text is
        // dropped and ends the scan.
        if (m_pos + 7 > m_text.size()) {
            return false;
        }
        Copy(7);
        return true;
    }

    std::string_view m_text;
    std::string m_out;
    size_t m_pos = 0;
};

} // namespace

std::string CDwgTextEntity::DecodeOptionalEscapes(const std::string& value) const {
    return DecodesEscapes(*this) ? CDxfStream::DecodeUnicodeEscapes(value) : value;
}

void CDwgTextEntity::DecodeLoadedText() {
    const CDwgDatabase* database = GetDatabase();
    // Without a database the flag is false, the same as for mode 0.
    text = exchange::ExchangeTextConverter::NormalizeEscapesWith(
        text, database != nullptr && database->dxfsave8Mode != 0);
    SetDefaultStyleFont();
}

void CDwgTextEntity::SetDefaultStyleFont() {
    SetStyleFont(*this, styleHandle);
}

CDwgText::CDwgText() {
    SetEntityType(*this, DwgTypeText);
}

CDwgAttrib::CDwgAttrib() {
    SetEntityType(*this, DwgTypeAttrib);
}

CDwgAttDef::CDwgAttDef() {
    SetEntityType(*this, DwgTypeAttDef);
}

CDwgMText::CDwgMText() {
    SetEntityType(*this, DwgTypeMText);
}

void CDwgMText::DecodeLoadedText() {
    SetDefaultStyleFont();
    contents = WidenContents(contents);
}

void CDwgMText::SetDefaultStyleFont() {
    SetStyleFont(*this, styleHandle);
}

// Only mode 1 keeps the contents narrow; without a database they are widened.
bool CDwgMText::KeepsTextsNarrow() const {
    return GetDatabase() != nullptr && GetDatabase()->dxfsave8Mode == 1;
}

std::string CDwgMText::WidenContents(const std::string& value) const {
    if (KeepsTextsNarrow() || value.empty()) {
        return value;
    }
    return ContentsWidener(value).Run();
}

int16_t CDwgMText::IsVerticalStyle() const {
    const CDwgTextStyleTableRecord* record = FindStyleRecord(*this, styleHandle);
    return record != nullptr ? record->vertical : int16_t{0};
}

} // namespace dwg
