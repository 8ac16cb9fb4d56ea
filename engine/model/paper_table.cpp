/*
 * Looks up paper sizes and units by their 1-based codes in constant tables, giving null for a code
 * out of range.
 */
#include "engine/model/paper_table.h"

#include <array>

namespace model {
namespace {

// The order is the numbering: type n is entry n - 1, so type 4 finds A3. Moving an entry would
// change the paper of existing headers.
constexpr std::array<PaperSize, LastPaperType> PaperSizes = {{
    {1189, 841, "A0"},
    {841, 594, "A1"},
    {594, 420, "A2"},
    {420, 297, "A3"},
    {297, 210, "A4"},
    {1455, 1029, "B0"},
    {1029, 728, "B1"},
    {728, 515, "B2"},
    {515, 364, "B3"},
    {364, 257, "B4"},
    {279.4, 215.9, "ANSI-A"},
    {431.8, 279.4, "ANSI-B"},
    {558.8, 431.8, "ANSI-C"},
    {863.6, 558.8, "ANSI-D"},
    {1117.6, 863.6, "ANSI-E"},
}};

constexpr std::array<UnitEntry, 3> Units = {{
    {"mm", 1},
    {"m", 1000},
    {"inch", 25.4},
}};

} // namespace

const PaperSize* FindPaperSize(int type) {
    if (type < FirstPaperType || type > LastPaperType) {
        return nullptr;
    }
    return &PaperSizes[type - FirstPaperType];
}

const UnitEntry* FindUnit(int code) {
    if (code < UnitMillimetre || code > UnitInch) {
        return nullptr;
    }
    return &Units[code - UnitMillimetre];
}

} // namespace model
