#pragma once
// The fields of the header-variables section of DWG R13, R14 and R2000 files, in file order:
// one table that the section's reader and writer both walk, so a section read and written again
// in the same version gets back its fields.

#include "exchange/dwg/dwgfile/dwg_version.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace dwg {

enum class HeaderFieldType : uint8_t {
    Bit,       // B
    BitShort,  // BS
    BitLong,   // BL
    BitDouble, // BD
    RawChar,   // RC, stored sign-extended
    RawDouble, // RD
    Text,      // TV
    Handle,    // H: stored as the reference code, the bytes in the "H:" tag
    Point3,    // 3BD, stored as "<name> _1" to "<name> _3"
    Point2,    // 2RD, stored as "<name> _1" and "<name> _2"
};

// Fields that the reader or the writer treats apart from their type.
enum class HeaderFieldRule : uint8_t {
    None,
    OwnHandle,     // written with reference code 5 whatever code is stored
    DateDay,       // with the next row: a date as day number and milliseconds
    DateTime,      // the milliseconds of the date before
    HandSeed,      // also stored as the text "HANDSEED"
    Flags,         // also stored as the eight values derived from it
    PlotStyleId,   // present only after a CEPSNTYPE of 3
    LinetypeScale, // written from the database's linetype scale
    DimTxt,        // default by version
    DimFit,        // written as 3 when outside 0 to 3
    NewGuid,       // default: a new GUID text
};

// Versions that hold a field, as bits of 1 << DwgVersion.
constexpr uint8_t InR13 = 1;
constexpr uint8_t InR14 = 2;
constexpr uint8_t InR2000 = 4;
constexpr uint8_t InR13R14 = InR13 | InR14;
constexpr uint8_t InR14R2000 = InR14 | InR2000;
constexpr uint8_t InAllVersions = InR13 | InR14 | InR2000;

struct DwgHeaderField {
    std::string_view name; // the value's name in the header store
    HeaderFieldType type;
    uint8_t versions;
    std::string_view tags;          // "%s" stands for the hexadecimal of a handle's bytes
    std::array<double, 3> defaults; // the number, or a point's coordinates
    std::string_view defaultText;
    HeaderFieldRule rule;

    bool IsIn(DwgVersion version) const {
        return (versions & (1u << static_cast<unsigned>(version))) != 0;
    }
};

std::span<const DwgHeaderField> GetDwgHeaderFields();

} // namespace dwg
