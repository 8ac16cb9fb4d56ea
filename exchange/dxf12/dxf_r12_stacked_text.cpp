#include "exchange/dxf12/dxf_r12_stacked_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/model/text_metrics.h"
#include "exchange/dxf12/dxf_entity_handler.h"
#include "exchange/dxf12/dxf_text_decoding.h"
#include "exchange/text/character_escapes.h"
#include "platform/angle_units.h"

namespace exchange {
namespace {

using platform::RadiansPerDegree;
// Size of the stacked values relative to the main part, and the rise of the upper one in
// character heights.
constexpr double StackedScale = 0.6;
// Bytes of a Unicode escape: backslash, U, plus sign, four hexadecimal digits.
constexpr size_t UnicodeEscapeLength = 7;
constexpr std::string_view DiameterSign = "\x83\xD3";

// Bytes of the "\M+" escape that text starts with; 0 when it starts with none.
size_t CodePageEscapeBytes(std::string_view text) {
    if (!text.starts_with("\\M+")) {
        return 0;
    }
    const std::optional<CharacterEscape> escape = DecodeCharacterEscape(text);
    return escape ? escape->length : 0;
}

bool IsLeadByte(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

double TextLength(std::string_view text, double width, double spacing) {
    model::ElementRecord record;
    record.type = model::ElementType::Text;
    record.text.string = std::string(text);
    record.text.width = width;
    record.text.spacing = spacing;
    return model::HorizontalTextLength(record);
}

// The offsets of the main part along and across the text for an alignment code, with total the
// length of the whole run and height the character height. Across counts downward.
struct AlignmentOffset {
    double along = 0;
    double down = 0;
};

AlignmentOffset OffsetFor(int alignment, double total, double height) {
    if (alignment < 1 || alignment > 9) {
        return {};
    }
    int column = (alignment - 1) % 3; // left, centre, right
    int row = (alignment - 1) / 3;    // top, middle, bottom
    return {-total * column / 2, height * (2 - row) / 2};
}

} // namespace

DxfStackedText SplitStackedText(std::string_view text) {
    DxfStackedText parts;
    std::string* current = &parts.main;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (IsLeadByte(c)) {
            current->append(text.substr(i, 2));
            i += 2;
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'S') {
            current = &parts.upper;
            parts.stacked = true;
            i += 2;
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'U') {
            if (i + 3 <= text.size() && text.substr(i + 3, 4) == "2205") {
                parts.main += DiameterSign;
            } else {
                // Decoded with the part it stands in, like any other character.
                current->append(text.substr(i, UnicodeEscapeLength));
            }
            i += UnicodeEscapeLength;
        } else if (const size_t escape = CodePageEscapeBytes(text.substr(i)); escape != 0) {
            current->append(text.substr(i, escape));
            i += escape;
        } else if (c == '\\') {
            // An escaped character stands for itself.
            if (i + 1 < text.size()) {
                *current += text[i + 1];
            }
            i += 2;
        } else if (c == '^') {
            current = &parts.lower;
            i += i + 1 < text.size() && text[i + 1] == ' ' ? 2 : 1;
        } else {
            if (c != ';' && c != '{' && c != '}') {
                *current += c;
            }
            ++i;
        }
    }
    return parts;
}

bool AddStackedTextElements(DxfEntityState& state, const model::ElementRecord& textTemplate,
                            int alignment) {
    bool keepSingleByte = state.Options().keepSingleByte;
    DxfStackedText raw = SplitStackedText(textTemplate.text.string);
    std::string main = DecodeDxfText(raw.main, keepSingleByte);
    std::string upper = DecodeDxfText(raw.upper, keepSingleByte);
    std::string lower = DecodeDxfText(raw.lower, keepSingleByte);
    const model::TextTail& t = textTemplate.text;
    double smallWidth = StackedScale * t.width;
    double mainLength = TextLength(main, t.width, t.spacing);
    double total = mainLength;
    if (raw.stacked) {
        total += std::max(TextLength(upper, smallWidth, 0), TextLength(lower, smallWidth, 0));
    }
    double d = t.direction * RadiansPerDegree;
    DxfPoint u{std::cos(d), std::sin(d)};
    DxfPoint n{u.y, -u.x}; // a quarter turn clockwise: down the text
    AlignmentOffset offset = OffsetFor(alignment, total, t.height);
    DxfPoint start{t.x + offset.along * u.x + offset.down * n.x,
                   t.y + offset.along * u.y + offset.down * n.y};

    auto add = [&](const std::string& text, DxfPoint at, double scale) {
        if (!model::IsNonBlankText(text)) {
            return true;
        }
        model::ElementRecord record = textTemplate;
        record.text.x = at.x;
        record.text.y = at.y;
        record.text.width = t.width * scale;
        record.text.height = t.height * scale;
        record.text.slant = 0;
        record.text.string = text;
        return state.Emit(record);
    };
    if (!add(main, start, 1)) {
        return false;
    }
    if (!raw.stacked) {
        return true;
    }
    DxfPoint after{start.x + mainLength * u.x, start.y + mainLength * u.y};
    double rise = StackedScale * t.height;
    DxfPoint raised{after.x - rise * n.x, after.y - rise * n.y};
    return add(upper, raised, StackedScale) && add(lower, after, StackedScale);
}

} // namespace exchange
