#pragma once
// The paper sizes a drawing sheet can have and the units its lengths can be given in.

#include <string_view>

namespace model {

struct PaperSize {
    double width;  // millimetres
    double height; // millimetres
    std::string_view name;
};

// Paper types run from 1 ("A0") to 15 ("ANSI-E").
constexpr int FirstPaperType = 1;
constexpr int LastPaperType = 15;
// Headers without the format tag only know the A sizes 1 to 5.
constexpr int LastOldPaperType = 5;
// The sheet of a new drawing: A3, 420 x 297.
constexpr int DefaultPaperType = 4;

// Null for a type outside 1 to 15.
const PaperSize* FindPaperSize(int type);

// Unit codes.
constexpr int UnitMillimetre = 1;
constexpr int UnitMetre = 2;
constexpr int UnitInch = 3;

struct UnitEntry {
    std::string_view name;
    double millimetres; // the unit value: millimetres per unit
};

// Null for a code outside 1 to 3.
const UnitEntry* FindUnit(int code);

} // namespace model
