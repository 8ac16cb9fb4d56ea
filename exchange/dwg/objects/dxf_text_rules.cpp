#include "exchange/dwg/objects/dxf_text_rules.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_record_writer.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/text/exchange_text_converter.h"

namespace dwg {
namespace {

using exchange::ExchangeTextConverter;

constexpr int16_t ConversionFolded = 0x100;
constexpr int16_t ConversionAscii = 0x200;

std::string Widened(const CDwgObject& object, std::string_view text, const CDwgHandle& styleRef,
                    bool capped) {
    bool doubleByte = false;
    std::string widened = capped ? ExchangeTextConverter::NormalizeEscapes(text, false, &doubleByte)
                                 : ExchangeTextConverter::NormalizeEscapesWhole(text, false);
    CDwgTextStyleTableRecord* style = FindTextStyle(object, styleRef);
    if (style != nullptr && style->bigFontFile.empty() && object.GetDatabase() != nullptr) {
        style->bigFontFile = object.GetDatabase()->bigFontName;
    }
    return widened;
}

} // namespace

std::string ConvertDxfText(const CDwgObject& object, std::string_view text,
                           const CDwgHandle& styleRef, bool capped) {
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
