/*
 * Converts drawing text into the strings that DXF groups carry. ConvertDxfText and
 * ConvertAttributeText pick a conversion from the settings of the object's database and share
 * Widened as their last resort, which may also fill in a field of the text style record. The MTEXT
 * helpers depend on their argument alone, and TextStyleGroupName looks the style up without
 * changing it.
 */
#include "exchange/dwg/objects/dxf_text_rules.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/dxffile/dxf_stream.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/text/exchange_text_converter.h"

namespace dwg {
namespace {

using exchange::ExchangeTextConverter;

// Bits of the database's textConversion, tested one by one; when both are set, the folded
// conversion wins because it is tested first.
constexpr int16_t ConversionFolded = 0x100;
constexpr int16_t ConversionAscii = 0x200;

std::string Widened(const CDwgObject& object, std::string_view text, const CDwgHandle& styleRef,
                    bool capped) {
    bool doubleByte = false;
    std::string widened = capped ? ExchangeTextConverter::NormalizeEscapes(text, false, &doubleByte)
                                 : ExchangeTextConverter::NormalizeEscapesWhole(text, false);
    CDwgTextStyleTableRecord* style = FindTextStyle(object, styleRef);
    // Only an empty big font is filled in, so a style that names its own keeps it and a second
    // text of the same style changes nothing.
    if (style != nullptr && style->bigFontFile.empty() && object.GetDatabase() != nullptr) {
        style->bigFontFile = object.GetDatabase()->bigFontName;
    }
    return widened;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The length of the "\U+hhhh" or "\M+nhhhh" escape at i, or 0 when none starts there.
size_t UnicodeEscapeLength(std::string_view text, size_t i) {
    // Near the end of the text substr returns fewer than three characters, which match neither
    // prefix.
    const std::string_view head = text.substr(i, 3);
    // Three prefix characters plus four hex digits make 7; "\M+" takes five digits, hence 8.
    const size_t length = head == "\\U+" ? 7 : head == "\\M+" ? 8 : 0;
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    for (size_t k = i + 3; k < i + length; ++k) {
        if (!IsHexDigit(text[k])) {
            return 0;
        }
    }
    return length;
}

} // namespace

// For example, "a{\U+00B0}" becomes "a\{\U+00B0\}": the braces gain a backslash and the
// seven-character escape is copied whole.
std::string EscapeMTextCodeCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Tested before the backslash and braces, since the second byte of a double-byte character
        // can have the same value as one of them. A lead byte that ends the text is copied alone
        // below.
        if (exchange::IsExchangeLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
            out.append(text.substr(i, 2));
            i += 2;
        } else if (const size_t escape = c == '\\' ? UnicodeEscapeLength(text, i) : 0) {
            out.append(text.substr(i, escape));
            i += escape;
        } else {
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
            }
            out += c;
            ++i;
        }
    }
    return out;
}

std::string MTextFaceName(std::string_view faceName) {
    return CDxfStream::ReplaceNameCharacters(faceName, "\\{}|;");
}

std::string ConvertDxfText(const CDwgObject& object, std::string_view text,
                           const CDwgHandle& styleRef, bool capped) {
    // Without a database the mode is 0, so the text takes the plain conversion.
    const CDwgDatabase* database = object.GetDatabase();
    const int16_t mode = database != nullptr ? database->textConversion : 0;
    if ((mode & ConversionFolded) != 0) {
        return ExchangeTextConverter::ToDxfTextFolded(text);
    }
    if ((mode & ConversionAscii) != 0) {
        return ExchangeTextConverter::ToDxfTextAscii(text);
    }
    if (database == nullptr || database->dxfsave8Mode == 1) {
        return ExchangeTextConverter::ToDxfText(text);
    }
    return Widened(object, text, styleRef, capped);
}

// The textConversion bits play no part here, and widening is always capped.
std::string ConvertAttributeText(const CDwgObject& object, std::string_view text,
                                 const CDwgHandle& styleRef) {
    const CDwgDatabase* database = object.GetDatabase();
    if (database == nullptr || database->dxfsave8Mode == 1) {
        return std::string(text);
    }
    return Widened(object, text, styleRef, true);
}

std::string TextStyleGroupName(const CDwgObject& object, const CDwgHandle& styleRef,
                               const CDxfStream& stream) {
    const CDwgTextStyleTableRecord* style = FindTextStyle(object, styleRef);
    // The name is compared in upper case, so "Standard" also yields an empty result.
    if (style == nullptr || CDxfStream::ToUpper(style->head.name) == "STANDARD") {
        return {};
    }
    return stream.MakeTableName(style->head.name);
}

bool HasDoubleByte(std::string_view text) {
    for (const char c : text) {
        if (exchange::IsExchangeLeadByte(static_cast<unsigned char>(c))) {
            return true;
        }
    }
    return false;
}

} // namespace dwg
