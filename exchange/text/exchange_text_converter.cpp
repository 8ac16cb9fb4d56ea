/*
 * Translates text between the drawing's Shift-JIS and the form DXF files use, and holds a few
 * helpers for measuring text, for angles and for rounding. On the way out ToDxf makes one pass in
 * the mode its public callers choose; on the way in a DxfTextDecoder is built for each call and
 * runs Step until the text, the size cap or a cut-off character ends it. The text walks stop at
 * the first NUL and move by whole characters, because the second byte of a double-byte character
 * can equal a backslash or a caret.
 */
#include "exchange/text/exchange_text_converter.h"

#include "exchange/text/character_escapes.h"

#include "platform/angle_units.h"
#include "platform/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace exchange {
namespace {

// The full-width character that stands for each single byte: the full-width form of ASCII and of
// half-width katakana, arrows for 0x1C to 0x1F, a few signs the drawing text uses (plus-minus,
// diameter, circles, the kanji of date and time units), and the full-width space elsewhere.
constexpr std::array<uint16_t, 256> FullWidthTable = {
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, // 0x00
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, // 0x08
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, // 0x10
    0x8140, 0x8140, 0x8140, 0x8140, 0x81A8, 0x81A9, 0x81AA, 0x81AB, // 0x18
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, // 0x20
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E, // 0x28
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, // 0x30
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, // 0x38
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, // 0x40
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, // 0x48
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, // 0x50
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151, // 0x58
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, // 0x60
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, // 0x68
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, // 0x70
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160, 0x814B, // 0x78
    0x817D, 0x83D3, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, // 0x80
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, // 0x88
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, // 0x90
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, // 0x98
    0x8140, 0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, // 0xA0
    0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, // 0xA8
    0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, // 0xB0
    0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, // 0xB8
    0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, // 0xC0
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, // 0xC8
    0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, // 0xD0
    0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B, // 0xD8
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, // 0xE0
    0x8140, 0x8140, 0x8140, 0x8140, 0x819C, 0x819B, 0x8140, 0x8140, // 0xE8
    0x8140, 0x897E, 0x944E, 0x8C8E, 0x93FA, 0x8E9E, 0x95AA, 0x9562, // 0xF0
    0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, 0x8140, // 0xF8
};

constexpr uint16_t FullWidthSpace = 0x8140;
constexpr uint16_t DiameterSign = 0x83D3; // Greek small phi
constexpr uint16_t DegreeSign = 0x818B;
constexpr uint16_t PlusMinusSign = 0x817D;

struct FoldEntry {
    uint8_t second;
    std::string_view ascii;
};

// Full-width signs of lead byte 0x81 that have an ASCII (or "%%" code) form in DXF text.
constexpr std::array<FoldEntry, 35> FoldSigns81 = {{
    {0x40, " "},  {0x43, ","}, {0x44, "."},   {0x46, ":"}, {0x47, ";"}, {0x48, "?"}, {0x49, "!"},
    {0x4F, "_"},  {0x51, "_"}, {0x5E, "/"},   {0x60, "~"}, {0x62, "|"}, {0x65, "`"}, {0x66, "'"},
    {0x68, "\""}, {0x69, "("}, {0x6A, ")"},   {0x6D, "["}, {0x6E, "]"}, {0x6F, "{"}, {0x70, "}"},
    {0x7B, "+"},  {0x7C, "-"}, {0x7D, "%%p"}, {0x81, "="}, {0x83, "<"}, {0x84, ">"}, {0x8B, "%%d"},
    {0x8F, "\\"}, {0x90, "$"}, {0x93, "%%%"}, {0x94, "#"}, {0x95, "&"}, {0x96, "*"}, {0x97, "@"},
}};

// The single ASCII byte (or "%%" code) that a double-byte character folds to; empty when it has
// none.
std::string_view FoldDoubleByte(uint8_t lead, uint8_t second) {
    static constexpr std::string_view Ascii =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Digits, capitals and small letters are unbroken runs under lead byte 0x82 and start at 0, 10
    // and 36 in Ascii: 0x82 0x61 gives index 10 + 1, a "B".
    if (lead == 0x82) {
        if (second >= 0x4F && second <= 0x58) {
            return Ascii.substr(second - 0x4F, 1);
        }
        if (second >= 0x60 && second <= 0x79) {
            return Ascii.substr(10 + second - 0x60, 1);
        }
        if (second >= 0x81 && second <= 0x9A) {
            return Ascii.substr(36 + second - 0x81, 1);
        }
        return {};
    }
    if (lead == 0x83) {
        return second == 0xD3 ? std::string_view("%%c") : std::string_view();
    }
    if (lead != 0x81) {
        return {};
    }
    for (const FoldEntry& entry : FoldSigns81) {
        if (entry.second == second) {
            return entry.ascii;
        }
    }
    return {};
}

// char may be signed; as unsigned char a byte from 0x80 up compares as intended and can index
// FullWidthTable.
unsigned char ByteAt(std::string_view text, size_t i) {
    return static_cast<unsigned char>(text[i]);
}

std::string_view UpToNul(std::string_view text) {
    size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

void AppendCode(std::string& out, uint16_t code) {
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

// True when the length bytes from start lie within the text and end on a character boundary, so
// that consuming them as one unit cannot split a double-byte character.
bool IsWholeCharacters(std::string_view text, size_t start, size_t length) {
    size_t end = start + length;
    if (end > text.size()) {
        return false;
    }
    // start must be a character boundary. A lead byte as the last of the length bytes carries i
    // one past end, and the comparison below fails.
    size_t i = start;
    while (i < end) {
        i += IsExchangeLeadByte(ByteAt(text, i)) ? 2 : 1;
    }
    return i == end;
}

// Copy keeps double-byte characters, Fold replaces those that FoldDoubleByte knows, and Ascii also
// writes an underscore for the rest and for single bytes from 0x7F up.
enum class FoldMode { Copy, Fold, Ascii };

void AppendDxfSingleByte(std::string& out, unsigned char c, FoldMode mode) {
    if (c == '%') {
        // PercentCode reads "%%%" back as one percent sign; a bare one next to another would begin
        // a code.
        out += "%%%";
    } else if ((c >= 0x01 && c <= 0x1F) || c == '^') {
        out += '_';
    } else if (mode == FoldMode::Ascii ? c >= 0x7F : c >= 0xF0) {
        out += '_';
    } else {
        out += static_cast<char>(c);
    }
}

std::string ToDxf(std::string_view text, bool* hasDoubleByte, FoldMode mode) {
    text = UpToNul(text);
    std::string out;
    out.reserve(text.size());
    bool doubleByte = false;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = ByteAt(text, i);
        if (!IsExchangeLeadByte(c)) {
            AppendDxfSingleByte(out, c, mode);
            ++i;
            continue;
        }
        // Set for the input, so it holds even when the character is folded to ASCII or is a lone
        // lead byte.
        doubleByte = true;
        if (i + 1 == text.size()) {
            out += mode == FoldMode::Ascii ? '_' : static_cast<char>(c);
            break;
        }
        std::string_view folded =
            mode == FoldMode::Copy ? std::string_view() : FoldDoubleByte(c, ByteAt(text, i + 1));
        if (!folded.empty()) {
            out += folded;
        } else if (mode == FoldMode::Ascii) {
            out += '_';
        } else {
            out += text.substr(i, 2);
        }
        i += 2;
    }
    if (hasDoubleByte != nullptr) {
        *hasDoubleByte = doubleByte;
    }
    return out;
}

// The walk that reads DXF/DWG text into drawing text. With keepCodes the Unicode escapes and
// "%%" control codes stay in the output (the normalising form); without, they are decoded.
class DxfTextDecoder {
public:
    // Keeps only a view of text, so the caller's bytes must outlive Run. hasDoubleByte may be
    // null; it is set to true on a double-byte character and never to false, so the caller starts
    // it as false.
    DxfTextDecoder(
        std::string_view text, bool narrow, bool keepCodes, bool* hasDoubleByte,
        ExchangeTextConverter::NumberedCode numbered = ExchangeTextConverter::NumberedCode::Byte)
        : m_text(UpToNul(text)), m_narrow(narrow), m_keepCodes(keepCodes),
          m_hasDoubleByte(hasDoubleByte), m_numbered(numbered) {}

    // Without the cap the whole text is converted (texts written in pieces).
    void Uncap() { m_capped = false; }

    // Moves the output out, so a decoder is good for one run.
    std::string Run() {
        // The step that takes the output past this many bytes is the last.
        constexpr size_t OutputStop = 255;
        // The size is tested before a step, so 255 bytes still allow one more: a kept seven-byte
        // escape can bring the output to 262.
        while (m_pos < m_text.size() && !m_stopped && (!m_capped || m_out.size() <= OutputStop)) {
            Step();
        }
        return std::move(m_out);
    }

private:
    void Step() {
        unsigned char c = ByteAt(m_text, m_pos);
        // Both handlers return false with m_pos unmoved when they take no escape, and the
        // backslash then goes on to AppendSingle.
        if (c == '\\' && (m_keepCodes ? KeepEscape() : DecodeEscape())) {
            return;
        }
        if (IsExchangeLeadByte(c)) {
            DoubleByte();
            return;
        }
        if (c == '%' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '%') {
            PercentCode();
            return;
        }
        AppendSingle(c);
        ++m_pos;
    }

    // "\U+2205", "\U+00B0" and "\U+00B1" become the diameter, degree and plus-minus signs (only
    // their last three characters are looked at); every other "\U+" and "\M+" escape becomes the
    // character it names. A backslash that starts no whole escape is an ordinary character.
    bool DecodeEscape() {
        constexpr size_t EscapeLength = 7;
        // The six bytes after the backslash must not end inside a double-byte character, or the
        // rest of that character would be read as a new one.
        if (!IsWholeCharacters(m_text, m_pos + 1, EscapeLength - 1)) {
            return false;
        }
        // In "\U+2205" this is "205". Only capitals match, so "\U+00b0" goes on to
        // DecodeCharacter.
        std::string_view tail = m_text.substr(m_pos + 4, 3);
        if (tail == "205") {
            AppendCode(m_out, DiameterSign);
        } else if (tail == "0B0") {
            AppendCode(m_out, DegreeSign);
        } else if (tail == "0B1") {
            AppendCode(m_out, PlusMinusSign);
        } else {
            return DecodeCharacter();
        }
        m_pos += EscapeLength;
        return true;
    }

    bool DecodeCharacter() {
        const std::optional<CharacterEscape> escape = DecodeCharacterEscape(m_text.substr(m_pos));
        // DecodeEscape has checked seven bytes, but an "\M+" escape is eight long, so the real
        // length is checked again.
        if (!escape || !IsWholeCharacters(m_text, m_pos + 1, escape->length - 1)) {
            return false;
        }
        if (escape->character.size() == 1) {
            // A one-byte character still has to be widened when the output is not narrow.
            AppendSingle(static_cast<unsigned char>(escape->character[0]));
        } else {
            m_out += escape->character;
        }
        m_pos += escape->length;
        return true;
    }

    bool KeepEscape() {
        constexpr size_t EscapeLength = 7;
        // Only "\U+" is kept; an "\M+" escape is left to be taken as ordinary characters.
        if (m_text.substr(m_pos + 1, 2) != "U+") {
            return false;
        }
        if (m_pos + EscapeLength > m_text.size()) {
            // An escape cut off by the end of the text is dropped: "ab\U+22" gives "ab" in narrow
            // mode. m_pos stays where it is, so m_stopped has to end the loop.
            m_stopped = true;
            return true;
        }
        if (!IsWholeCharacters(m_text, m_pos + 1, EscapeLength - 1)) {
            return false;
        }
        m_out += m_text.substr(m_pos, EscapeLength);
        m_pos += EscapeLength;
        return true;
    }

    void DoubleByte() {
        if (m_hasDoubleByte != nullptr) {
            *m_hasDoubleByte = true;
        }
        if (m_pos + 1 == m_text.size()) {
            // A lead byte without its second byte goes out as it is; m_stopped ends the loop,
            // since m_pos does not move.
            m_out += m_text[m_pos];
            m_stopped = true;
            return;
        }
        m_out += m_text.substr(m_pos, 2);
        bool endsWithCaret = m_text[m_pos + 1] == '^';
        m_pos += 2;
        // A character whose second byte is the caret is written with a space after it, so that
        // the caret does not start a control character with what follows.
        if (endsWithCaret && m_pos < m_text.size() && m_text[m_pos] == ' ') {
            ++m_pos;
        }
    }

    void PercentCode() {
        size_t codePos = m_pos + 2;
        if (codePos == m_text.size()) {
            m_pos = codePos;
            return;
        }
        unsigned char code = ByteAt(m_text, codePos);
        // Tested before m_keepCodes, so numbered codes are decoded in the normalising form too.
        if (code >= '0' && code <= '9') {
            NumberedCharacter(codePos);
            return;
        }
        m_pos = codePos + 1;
        if (m_keepCodes) {
            if (std::string_view("%cCdDpPuU").find(static_cast<char>(code)) !=
                std::string_view::npos) {
                // The two percent signs and the letter go out together; a code outside the list is
                // dropped.
                m_out += m_text.substr(codePos - 2, 3);
            } else if (IsExchangeLeadByte(code) && m_pos < m_text.size()) {
                // The unknown code is a double-byte character: its second byte is skipped too, or
                // it would be read as a character of its own.
                ++m_pos;
            }
            return;
        }
        switch (code) {
        case '%':
            AppendSingle('%');
            break;
        case 'c':
        case 'C':
            AppendCode(m_out, DiameterSign);
            break;
        case 'd':
        case 'D':
            AppendCode(m_out, DegreeSign);
            break;
        case 'p':
        case 'P':
            AppendCode(m_out, PlusMinusSign);
            break;
        default:
            if (IsExchangeLeadByte(code) && m_pos < m_text.size()) {
                ++m_pos;
            }
            break;
        }
    }

    // "%%" followed by a decimal number: the character with that code.
    void NumberedCharacter(size_t digitsPos) {
        unsigned number = 0;
        size_t i = digitsPos;
        while (i < m_text.size() && m_text[i] >= '0' && m_text[i] <= '9') {
            // Holding the value at 256 keeps a long row of digits from overflowing while still
            // marking it as too large: "%%1000" runs 1, 10, 100, 256.
            number = std::min(number * 10 + static_cast<unsigned>(m_text[i] - '0'), 256u);
            ++i;
        }
        m_pos = i;
        if (number > 255) {
            AppendCode(m_out, FullWidthSpace);
        } else if (m_numbered == ExchangeTextConverter::NumberedCode::FullWidth) {
            // This form ignores m_narrow: "%%65" gives 0x8260 either way.
            AppendCode(m_out, FullWidthTable[number]);
        } else if (number != 0 || !m_narrow) {
            // Code 0 adds nothing in narrow mode, where it would put a NUL into the text;
            // otherwise the table gives a full-width space.
            AppendSingle(static_cast<unsigned char>(number));
        }
    }

    // A lone lead byte would join the next character; it goes out in its full-width form even in
    // narrow mode.
    void AppendSingle(unsigned char c) {
        if (m_narrow && !IsExchangeLeadByte(c)) {
            m_out += static_cast<char>(c);
        } else {
            // Byte 0x81, from "%%129", becomes 0x83D3 this way.
            AppendCode(m_out, FullWidthTable[c]);
        }
    }

    std::string_view m_text;
    bool m_narrow;
    bool m_keepCodes;
    bool* m_hasDoubleByte;
    ExchangeTextConverter::NumberedCode m_numbered;
    size_t m_pos = 0;
    bool m_stopped = false;
    bool m_capped = true;
    std::string m_out;
};

} // namespace

std::string ExchangeTextConverter::ToDxfText(std::string_view text, bool* hasDoubleByte) {
    return ToDxf(text, hasDoubleByte, FoldMode::Copy);
}

std::string ExchangeTextConverter::ToDxfTextFolded(std::string_view text, bool* hasDoubleByte) {
    return ToDxf(text, hasDoubleByte, FoldMode::Fold);
}

std::string ExchangeTextConverter::ToDxfTextAscii(std::string_view text, bool* hasDoubleByte) {
    return ToDxf(text, hasDoubleByte, FoldMode::Ascii);
}

std::string ExchangeTextConverter::FromDxfText(std::string_view text, bool narrow,
                                               NumberedCode numbered) {
    return DxfTextDecoder(text, narrow, false, nullptr, numbered).Run();
}

std::string ExchangeTextConverter::FromDxfTextWhole(std::string_view text, bool narrow) {
    DxfTextDecoder decoder(text, narrow, false, nullptr);
    // Uncap has to come before Run, which applies the cap as it goes.
    decoder.Uncap();
    return decoder.Run();
}

std::string ExchangeTextConverter::NormalizeEscapes(std::string_view text, bool narrow,
                                                    bool* hasDoubleByte) {
    return DxfTextDecoder(text, narrow, true, hasDoubleByte).Run();
}

std::string ExchangeTextConverter::NormalizeEscapesWith(std::string_view text, bool narrow) {
    return DxfTextDecoder(text, narrow, true, nullptr).Run();
}

std::string ExchangeTextConverter::NormalizeEscapesWhole(std::string_view text, bool narrow) {
    DxfTextDecoder decoder(text, narrow, true, nullptr);
    decoder.Uncap();
    return decoder.Run();
}

// A limit of 3 on two double-byte characters gives 2 bytes, because the second would be split; a
// limit of zero or less gives an empty text.
std::string ExchangeTextConverter::LeftBytes(std::string_view text, int byteLimit) {
    text = UpToNul(text);
    size_t end = 0;
    long remaining = byteLimit;
    while (end < text.size() && remaining > 0) {
        long width = IsExchangeLeadByte(ByteAt(text, end)) ? 2 : 1;
        if (width > remaining) {
            break;
        }
        // A lone lead byte at the end counts as two wide but has one byte, so end is held to the
        // size.
        end = std::min(end + static_cast<size_t>(width), text.size());
        remaining -= width;
    }
    return std::string(text.substr(0, end));
}

int ExchangeTextConverter::CharCount(std::string_view text) {
    text = UpToNul(text);
    int count = 0;
    for (size_t i = 0; i < text.size(); i += IsExchangeLeadByte(ByteAt(text, i)) ? 2 : 1) {
        ++count;
    }
    return count;
}

uint16_t ExchangeTextConverter::WideCode(uint8_t byte) {
    return FullWidthTable[byte];
}

std::string ExchangeTextConverter::Widen(std::string_view text) {
    text = UpToNul(text);
    std::string out;
    out.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = ByteAt(text, i);
        if (!IsExchangeLeadByte(c)) {
            AppendCode(out, FullWidthTable[c]);
            ++i;
            continue;
        }
        // substr stops at the end of the text, so a lone lead byte is copied alone.
        out += text.substr(i, 2);
        i += 2;
    }
    return out;
}

// Returns 1 with angle 0 for points closer than 1e-7 and 0 otherwise; length is set in both cases.
int ExchangeTextConverter::VectorAngleDegrees(double x1, double y1, double x2, double y2,
                                              double& length, double& angle) {
    using platform::DegreesPerRadian;
    double dx = x2 - x1;
    double dy = y2 - y1;
    length = std::sqrt(dx * dx + dy * dy);
    angle = 0.0;
    if (length < 1e-7) {
        return 1;
    }
    double c = dx / length;
    // Rounding can carry the quotient just past 1 or -1, where acos gives NaN.
    if (c > 1.0) {
        angle = 0.0;
    } else if (c < -1.0) {
        angle = 180.0;
    } else {
        angle = std::acos(c) * DegreesPerRadian;
        // acos covers 0 to 180 degrees only; a vector pointing down takes the mirrored angle, so
        // (0, -2) gives 360 - 90 = 270.
        if (dy < 0.0) {
            angle = 360.0 - angle;
        }
    }
    return 0;
}

// Works as VectorAngleDegrees does but has no way to report points that are too close: they give
// 0, like a vector along positive x.
double ExchangeTextConverter::VectorAngleRadians(double x1, double y1, double x2, double y2) {
    double dx = x2 - x1;
    double dy = y2 - y1;
    double length = std::sqrt(dx * dx + dy * dy);
    if (length < 1e-7) {
        return 0.0;
    }
    double c = dx / length;
    if (c > 1.0) {
        return 0.0;
    }
    if (c < -1.0) {
        return std::numbers::pi;
    }
    double angle = std::acos(c);
    return dy < 0.0 ? 2.0 * std::numbers::pi - angle : angle;
}

int ExchangeTextConverter::FootOfPerpendicular(double x1, double y1, double x2, double y2,
                                               double px, double py, double& fx, double& fy) {
    double dx = x2 - x1;
    double dy = y2 - y1;
    double lengthSquared = dx * dx + dy * dy;
    // Too short a line has no direction; fx and fy are left untouched.
    if (std::sqrt(lengthSquared) < 1e-7 || lengthSquared == 0.0) {
        return 1;
    }
    // m is the dot product of the line's direction with the point, h the cross product of its two
    // ends. For the line (0, 2) to (4, 2) and the point (3, 5), m = 12 and h = -8 give fx = 48 /
    // 16 = 3 and fy = 32 / 16 = 2. The foot may lie beyond either end.
    double m = dx * px + dy * py;
    double h = x1 * y2 - y1 * x2;
    fx = (dx * m + dy * h) / lengthSquared;
    fy = (dy * m - dx * h) / lengthSquared;
    return 0;
}

// Rounds by writing the value with that many decimals and reading it back; fewer than one decimal
// counts as none, and if the text cannot be read the value comes back unrounded.
double ExchangeTextConverter::RoundDecimals(double value, int decimals) {
    std::string text = platform::FormatRealFixed(value, decimals < 1 ? 0 : decimals);
    return platform::ParseReal(text).value_or(value);
}

} // namespace exchange
