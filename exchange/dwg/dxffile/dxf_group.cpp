/*
 * Finds a group code's value type by walking a table of inclusive ranges, and copies a group's
 * text into its byte field.
 */
#include "exchange/dwg/dxffile/dxf_group.h"

#include <array>

namespace dwg {
namespace {

struct CodeRange {
    int first;
    int last;
    char type;
};

// The gaps between rows, such as 150 to 169, match nothing and fall through to real.
constexpr std::array<CodeRange, 20> TypedRanges = {{
    {0, 9, DxfTypeText},       {10, 59, DxfTypeReal},      {60, 79, DxfTypeShort},
    {80, 99, DxfTypeLong},     {100, 109, DxfTypeText},    {110, 149, DxfTypeReal},
    {170, 179, DxfTypeShort},  {210, 239, DxfTypeReal},    {270, 299, DxfTypeShort},
    {300, 309, DxfTypeText},   {310, 319, DxfTypeBinary},  {320, 369, DxfTypeText},
    {370, 389, DxfTypeShort},  {390, 399, DxfTypeText},    {400, 409, DxfTypeShort},
    {410, 419, DxfTypeText},   {999, 999, DxfTypeText},    {1000, 1009, DxfTypeText},
    {1010, 1059, DxfTypeReal}, {1060, 1070, DxfTypeShort},
}};

} // namespace

char CDxfGroup::ValueType(int code) {
    // 1071 lies just past the last range, 1060 to 1070, and is the sole 32-bit code above 99.
    if (code == 1071) {
        return DxfTypeLong;
    }
    for (const CodeRange& range : TypedRanges) {
        if (code >= range.first && code <= range.last) {
            return range.type;
        }
    }
    return DxfTypeReal;
}

// assign replaces what an earlier group left in bytes.
void CDxfGroup::StoreTextAsBytes(std::string_view text) {
    bytes.assign(text.begin(), text.end());
}

} // namespace dwg
