#pragma once
// Offsets of the fields of the drawing's 662-byte header that a database takes from or gives to
// the drawing sheet (the database keeps an image of that header).

#include "exchange/dwg/database/dwg_database.h"

#include <cstddef>

namespace dwg {

// Offsets of the drawing header's fields that a database sets.
inline constexpr size_t SheetUnitText = 582;
inline constexpr size_t SheetUnitFactor = 592;
inline constexpr size_t SheetPaperWidth = 600;
inline constexpr size_t SheetPaperHeight = 608;
inline constexpr size_t SheetPaperType = 616;
inline constexpr size_t SheetScale1 = 618;
inline constexpr size_t SheetScale2 = 626;
inline constexpr size_t SheetPaperCode = 642;
inline constexpr size_t SheetUnitCode = 644;
inline constexpr size_t SheetPlotScale1 = 646;
inline constexpr size_t SheetPlotScale2 = CDwgDatabase::SheetLinetypeScaleOffset;
static_assert(SheetPlotScale2 + 8 == SheetHeaderSize);

} // namespace dwg
