// MTEXT becomes one text element per paragraph: the inline formatting codes are dropped, the
// special-character codes become their Shift-JIS characters, and the paragraphs are stacked
// below one another from the attachment point along the text's own direction.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/shift_jis_text.h"
#include "engine/model/text_runs.h"
#include "exchange/dxf12/dxf_entity_handler.h"
#include "exchange/dxf12/dxf_r12_stacked_text.h"
#include "exchange/dxf12/dxf_tables.h"
#include "exchange/text/character_escapes.h"
#include "platform/angle_units.h"
#include "platform/cp932.h"

namespace exchange {
namespace {

using platform::RadiansPerDegree;
// Text kept of one MTEXT; the rest of a longer one is dropped.
constexpr size_t MaxMtextBytes = 65536;
// Baseline of the first paragraph below the top, and the distance of paragraphs, in character
// heights at line spacing 1.
constexpr double FirstBaseline = 1.4;
constexpr double ParagraphPitch = 1.7;
// The group after which an MTEXT of a later release describes its embedded object.
constexpr int EmbeddedObjectMarker = 101;

// Code points that have a drawing character of their own rather than their code-page one.
struct UnicodeMapping {
    uint32_t codePoint;
    const char* sjis;
};
constexpr UnicodeMapping UnicodeExceptions[] = {
    {0x2205, "\x83\xD3"}, {0x2252, "\x87\x90"}, {0x2261, "\x87\x91"}, {0x222B, "\x87\x92"},
    {0x221A, "\x87\x95"}, {0x22A5, "\x87\x96"}, {0x2220, "\x87\x97"}, {0x2235, "\x87\x9A"},
    {0x2229, "\x87\x9B"}, {0x222A, "\x87\x9C"},
};

// The character of a "\U+XXXX" code: the drawing's own for the exceptions, else code page
// 932's; the full-width question mark for digits that are no number or a character it lacks.
std::string UnicodeCharacter(std::string_view hex) {
    uint32_t c = 0;
    for (char h : hex) {
        const char upper = h >= 'a' && h <= 'f' ? static_cast<char>(h - 'a' + 'A') : h;
        int digit = upper >= '0' && upper <= '9'   ? upper - '0'
                    : upper >= 'A' && upper <= 'F' ? upper - 'A' + 10
                                                   : -1;
        if (digit < 0 || hex.size() != 4) {
            return std::string(MissingCharacter);
        }
        c = c * 16 + static_cast<uint32_t>(digit);
    }
    for (const UnicodeMapping& mapping : UnicodeExceptions) {
        if (mapping.codePoint == c) {
            return mapping.sjis;
        }
    }
    return ShiftJisOfCodePoint(c);
}

std::string_view PercentCharacter(char code) {
    switch (code) {
    case 'd':
    case 'D':
        return "\x81\x8B";
    case 'p':
    case 'P':
        return "\x81\x7D";
    case 'c':
    case 'C':
        return "\x83\xD3";
    case '%':
        return "\x81\x93";
    default:
        return MissingCharacter;
    }
}

// A line cut into pieces a text element holds, never inside a double-byte character.
std::vector<std::string> TextPieces(const std::string& line) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = start;
        while (end < line.size()) {
            const size_t length =
                model::IsShiftJisLeadByte(static_cast<unsigned char>(line[end])) ? 2 : 1;
            if (end + length - start > model::MaxTextBytes) {
                break;
            }
            end = std::min(end + length, line.size());
        }
        pieces.push_back(line.substr(start, end - start));
        start = end;
    }
    return pieces;
}

// Walks an MTEXT value and gives its paragraphs as Shift-JIS text still to be widened.
class MtextWalker {
public:
    explicit MtextWalker(std::string_view text) : m_text(text) {}

    std::vector<std::string> Paragraphs() {
        while (m_pos < m_text.size()) {
            Step();
        }
        m_paragraphs.push_back(m_line);
        return m_paragraphs;
    }

private:
    void Step() {
        unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (platform::IsCp932LeadByte(c) && m_pos + 1 < m_text.size()) {
            m_line.append(m_text.substr(m_pos, 2));
            m_pos += 2;
        } else if (m_text.substr(m_pos, 2) == "%%") {
            m_line += PercentCharacter(m_pos + 2 < m_text.size() ? m_text[m_pos + 2] : '?');
            m_pos += 3;
        } else if (c == '\\' && m_pos + 1 < m_text.size()) {
            Code(m_text[m_pos + 1]);
        } else {
            // Braces only group formatting, and a semicolon only ends a code.
            if (c != '{' && c != '}' && c != ';') {
                m_line += static_cast<char>(c);
            }
            ++m_pos;
        }
    }
    // A code after a backslash at m_pos.
    void Code(char letter) {
        switch (letter) {
        case 'P':
            m_paragraphs.push_back(m_line);
            m_line.clear();
            m_pos += 2;
            break;
        case 'U':
            m_line += UnicodeCharacter(m_text.substr(std::min(m_pos + 3, m_text.size()), 4));
            m_pos += 7;
            break;
        case 'M':
            if (std::optional<CharacterEscape> escape =
                    DecodeCharacterEscape(m_text.substr(m_pos))) {
                m_line += escape->character;
                m_pos += escape->length;
            } else {
                m_line += "\\M";
                m_pos += 2;
            }
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            m_pos += 2;
            break;
        case 'f':
        case 'F':
        case 'Q':
        case 'C':
        case 'c':
        case 'A':
        case 'H':
        case 'W':
        case 'T':
        case 'p': {
            // Formatting up to its semicolon.
            size_t end = m_text.find(';', m_pos);
            m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
            break;
        }
        case '~':
            m_line += ' ';
            m_pos += 2;
            break;
        default:
            // An escaped character, or a stacked fraction kept as written.
            if (letter != '\\' && letter != '{' && letter != '}') {
                m_line += '\\';
            }
            m_line += letter;
            m_pos += 2;
            break;
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
    std::string m_line;
    std::vector<std::string> m_paragraphs;
};

// MTEXT: insertion point (10, 20), direction vector (11, 21) or rotation (50), character height
// (40), line spacing factor (44), attachment point (71), text in chunks (3 ... then 1), style (7).
class MtextHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState&) override { *this = MtextHandler(); }
    void Group(DxfEntityState& state, const DxfGroup& group) override {
        // Later releases append an embedded object (columns, its own frame) after group 101:
        // its groups reuse the codes of the position, the direction and the height with other
        // meanings and must not overwrite the entity's own.
        m_embeddedObject = m_embeddedObject || group.code == EmbeddedObjectMarker;
        if (m_embeddedObject) {
            return;
        }
        switch (group.code) {
        case 10:
            m_position.x = group.real;
            break;
        case 20:
            m_position.y = group.real;
            break;
        case 11:
            m_axis.x = group.real;
            break;
        case 21:
            m_axis.y = group.real;
            break;
        case 50:
            m_rotation = group.real;
            break;
        case 40:
            m_height = group.real;
            break;
        case 44:
            m_lineSpacing = group.real > 0 ? group.real : 1.0;
            break;
        case 71:
            m_attachment = group.integer >= 1 && group.integer <= 9 ? group.integer : 1;
            break;
        case 1:
        case 3:
            m_text.append(group.text.substr(0, MaxMtextBytes - m_text.size()));
            break;
        case 7:
            ApplyDxfTextStyle(state.Context(), m_style, group.text);
            m_styleSeen = true;
            break;
        default:
            break;
        }
    }
    bool End(DxfEntityState& state) override;

private:
    DxfPoint m_position;
    DxfPoint m_axis;
    double m_rotation = 0;
    double m_height = 0;
    double m_lineSpacing = 1.0;
    int m_attachment = 1;
    std::string m_text;
    DxfTextStyleValues m_style;
    bool m_styleSeen = false;
    bool m_embeddedObject = false;
};

bool MtextHandler::End(DxfEntityState& state) {
    if (!m_styleSeen) {
        ApplyDxfTextStyle(state.Context(), m_style, "STANDARD");
    }
    double height = m_height > 0 ? m_height : m_style.height;
    double direction = m_axis.x != 0 || m_axis.y != 0
                           ? std::atan2(m_axis.y, m_axis.x) / RadiansPerDegree
                           : m_rotation;
    std::vector<std::string> paragraphs = MtextWalker(m_text).Paragraphs();
    bool keepSingleByte = state.Options().keepSingleByte;
    double pitch = ParagraphPitch * height * m_lineSpacing;
    double block = FirstBaseline * height + pitch * static_cast<double>(paragraphs.size() - 1);
    int vertical = (m_attachment - 1) / 3;   // 0 top, 1 middle, 2 bottom
    int horizontal = (m_attachment - 1) % 3; // 0 left, 1 centre, 2 right
    double top = vertical == 0 ? 0 : vertical == 1 ? block / 2 : block;
    double ux = std::cos(direction * RadiansPerDegree);
    double uy = std::sin(direction * RadiansPerDegree);
    DxfPoint origin = state.FromFile(m_position);
    if (m_style.flags == model::TextVerticalFlag) {
        // A vertical text's insertion point lies on the centre line of its column.
        origin.x -= height / 2 * ux;
        origin.y -= height / 2 * uy;
    }
    bool any = false;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        model::ElementRecord record = state.NewRecord(model::ElementType::Text);
        record.lineType = m_style.flags;
        model::TextTail& text = record.text;
        text.width = height;
        text.height = height;
        text.direction = direction;
        if (state.Sink().StacksTexts() && SplitStackedText(paragraphs[i]).stacked) {
            // A dimension's stacked value is laid out by its own rules, from the attachment
            // point, each further paragraph one paragraph pitch lower.
            double lower = pitch * static_cast<double>(i);
            text.x = origin.x + lower * uy;
            text.y = origin.y - lower * ux;
            text.string = paragraphs[i];
            if (!AddStackedTextElements(state, record, m_attachment)) {
                return false;
            }
            any = true;
            continue;
        }
        std::string line = keepSingleByte ? paragraphs[i] : model::ToFullWidth(paragraphs[i]);
        if (!model::IsNonBlankText(line)) {
            continue;
        }
        double along = -model::TextStringWidth(line, height, 0) * horizontal / 2;
        double down = top - FirstBaseline * height - pitch * static_cast<double>(i);
        // A line longer than a text element holds comes in as pieces, each where the one before
        // it ends.
        for (const std::string& piece : TextPieces(line)) {
            // Across the text runs a quarter turn to the left of its direction.
            text.x = origin.x + along * ux - down * uy;
            text.y = origin.y + along * uy + down * ux;
            text.string = piece;
            if (!state.Emit(record)) {
                return false;
            }
            along += model::TextStringWidth(piece, height, 0);
        }
        any = true;
    }
    return !any || state.Separate();
}

} // namespace

std::unique_ptr<DxfEntityHandler> MakeDxfMtextHandler() {
    return std::make_unique<MtextHandler>();
}

} // namespace exchange
