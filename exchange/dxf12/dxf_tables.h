#pragma once
// A DXF file names line types, layers and text styles in its TABLES section and defines blocks in
// its BLOCKS section; entities refer to them by name. These readers fill the work tables, and the
// look-ups turn a name or a colour number into the drawing's own attributes: layer 0 to 127,
// pen 0 to 13, line type 0 to 7 with its dash pitch, text flags, size and slant.

#include <cstdint>
#include <string_view>

namespace exchange {

struct DxfAttributes;
struct DxfReadContext;

// Reads the TABLES section after the group that names it: 0 at its ENDSEC group, 1 when the group
// reader stopped first. Records past a table's room are read and dropped; of layers, the first
// 128 are kept, one for each layer of the drawing.
int16_t ReadDxfTables(DxfReadContext& context);
// Indexes the block definitions of the BLOCKS section by name and file offset: 0 at its ENDSEC
// group, 1 when the group reader stopped first.
int16_t ReadDxfBlocks(DxfReadContext& context);

// The drawing layer of a DXF layer: "0" and names not in the table give 0. Under the
// compatibility mapping layers are numbered 1, 2, 3 ... in the order of first use; numbers past
// 127 give 0.
int32_t DxfLayerNumber(DxfReadContext& context, std::string_view name);
// Layer number, the pen of the layer's colour and the layer's line type.
void ApplyDxfLayer(DxfReadContext& context, DxfAttributes& attributes, std::string_view name);
// Line type and dash pitch; a name not in the table gives line type 0 without pitch.
void ApplyDxfLineType(DxfReadContext& context, DxfAttributes& attributes, std::string_view name);

// What a text style gives a text.
struct DxfTextStyleValues {
    uint8_t flags = 0; // bit 0: vertical writing
    double width = 0;  // character width
    double height = 0;
    double slant = 0;   // degrees
    double spacing = 0; // set to 0 by a style that is not in the table
};
// A name not in the table gives flags 0, width and height 3 and no spacing or slant.
void ApplyDxfTextStyle(const DxfReadContext& context, DxfTextStyleValues& values,
                       std::string_view name);

// Pens of the colour numbers 0 to 13; every other number, negative ones included, gives pen 12.
// The compatibility table serves drawings of the program's older version, the direct one maps
// each colour to the pen of its number. Inside block definitions the compatibility mapping keeps
// colour 0 (by block) as pen 0, which the block reference's colour then replaces.
uint8_t DxfColorToPenCompat(int16_t color);
uint8_t DxfColorToPenCompatBlock(int16_t color);
uint8_t DxfColorToPenDirect(int16_t color);

} // namespace exchange
