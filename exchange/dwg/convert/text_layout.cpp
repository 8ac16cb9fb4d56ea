/*
 * Stateless helpers for placing converted text: byte-wise CP932 counting, width and cut delegated
 * to shared routines, a polar turn of a point, and a type-checked style look-up through the
 * object's own database.
 */
#include "exchange/dwg/convert/text_layout.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_records.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/cp932.h"

#include <cmath>
#include <numbers>

namespace dwg {
namespace {

constexpr double ShortestTurnRadius = 1e-7;

} // namespace

TextCharCounts CountSingleAndDoubleChars(std::string_view text) {
    TextCharCounts counts;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast keeps bytes above 0x7F from turning negative where char is signed.
        if (platform::IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++counts.doubleByte;
            // Steps over the trail byte, which may itself look like a lead byte or ASCII; bytes 41
            // 82 A0 give one single and one double.
            ++i;
        } else {
            ++counts.singleByte;
        }
    }
    return counts;
}

double TextWidthOfBuffer(std::string_view text, double width, double spacing) {
    return ElementTextLength(text, width, spacing);
}

void RotatePointAbout(double cx, double cy, double angle, double& x, double& y) {
    const double dx = x - cx;
    const double dy = y - cy;
    const double length = std::hypot(dx, dy);
    if (length < ShortestTurnRadius) {
        return;
    }
    // Degrees, counter-clockwise with y upwards: (3, 1) about (1, 1) by 90 has length 2 and lands
    // on (1, 3).
    const double turned = std::atan2(dy, dx) + angle * std::numbers::pi / 180.0;
    x = cx + length * std::cos(turned);
    y = cy + length * std::sin(turned);
}

std::string CutConvertedText(std::string_view text) {
    return exchange::ExchangeTextConverter::LeftBytes(text, ConvertedTextBytes);
}

CDwgTextStyleTableRecord* FindTextStyle(const CDwgObject& object, const CDwgHandle& handle) {
    const CDwgDatabase* database = object.GetDatabase();
    CDwgObject* found = database != nullptr ? database->FindByHandle(handle) : nullptr;
    // A handle may name another kind of object, so the type number is tested before the cast.
    return found != nullptr && found->typeNumber == DwgTypeStyle
               ? dynamic_cast<CDwgTextStyleTableRecord*>(found)
               : nullptr;
}

} // namespace dwg
