#pragma once
// One DXF group as the R13 to R2000 reader hands it out: the code, the value line exactly as it
// stood in the file, and the value typed by the code's value type.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dwg {

// The code given to a group read at the end of the file or after a read error.
constexpr int DxfEndGroupCode = -999;

// Value types of group codes.
constexpr char DxfTypeText = 'S';
constexpr char DxfTypeReal = 'D';
constexpr char DxfTypeShort = 'I';
constexpr char DxfTypeLong = 'L';
constexpr char DxfTypeBinary = 'B';

class CDxfGroup {
public:
    // 'S' text, 'D' real, 'I' 16-bit integer, 'L' 32-bit integer, 'B' hexadecimal binary. Codes
    // outside the listed ranges, negative codes included, are 'D'.
    static char ValueType(int code);

    // The bytes become those of the text, without a terminator.
    void StoreTextAsBytes(std::string_view text);

    // A read replaces code and text, and only the one typed field that the code names; the other
    // typed fields keep what earlier groups left in them.
    std::vector<uint8_t> bytes; // binary groups 310 to 319
    int32_t code = DxfEndGroupCode;
    std::string text;
    double real = 0.0;
    int32_t integer = 0; // 16-bit and 32-bit integer groups alike
};

} // namespace dwg
