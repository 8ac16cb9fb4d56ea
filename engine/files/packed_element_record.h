#pragma once
// The compact record form of a drawing element that symbol libraries and the program's memory
// image store: the geometry of lines, auxiliary elements, arcs and texts behind a 16-bit
// attribute word that squeezes state, type, line type, pen and layer together. Machining values,
// cut order and the display cache are not kept; bitmaps have no packed form.
//
// Byte image (little-endian, no padding): attribute word at 0, extension word at 2, then the
// geometry of the type: 44 bytes in all for lines and auxiliary elements, 68 for arcs, 66 for
// texts. A text's string travels outside the record; the image holds a 32-bit string id.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/model/element_record.h"

namespace files {

constexpr size_t PackedLineBytes = 44; // also auxiliary elements
constexpr size_t PackedArcBytes = 68;
constexpr size_t PackedTextBytes = 66;

// Attribute word: bits 0-1 state, 2-3 type, 4-5 line-type code, 6-8 pen code, 9-15 layer.
constexpr uint16_t PackedStateMask = 0x0003;
constexpr int PackedTypeShift = 2;
constexpr int PackedLineTypeShift = 4;
constexpr int PackedPenShift = 6;
constexpr int PackedLayerShift = 9;

// Geometry doubles per type, in element order.
constexpr int PackedLineValues = 5; // x1, y1, x2, y2, pitch
constexpr int PackedArcValues = 8;  // cx, cy, ra, rb, start, sweep, rotation, pitch
constexpr int PackedTextValues = 7; // x, y, width, height, spacing, direction, slant

struct PackedElementRecord {
    uint16_t attributes = 0;
    // 0 to 5: bit 0 adds 6 to the pen code; (extension >> 1) 1 makes the line type 4, 2 adds 4
    // to the line-type code.
    uint16_t extension = 0;
    std::array<double, PackedArcValues> geometry{}; // the first 5, 8 or 7 by type
    uint16_t font = 0;                              // texts: the font word
    uint32_t stringId = 0;                          // texts: the image's string slot
    std::string string; // texts: the string in memory, Shift-JIS without the NUL

    model::ElementType Type() const;
};

// Image length of a packed record of the type; 0 for types that have no packed form.
size_t PackedRecordLength(model::ElementType type);

// 1 when packed; 0 (nothing written) for types above 3.
int PackElement(PackedElementRecord& packed, const model::ElementRecord& element);
// The element a packed record stands for: state, type, line type, pen and layer from the words,
// the geometry, no cut order, no machining values. The 2-bit type field names types 0 to 3
// only, so every packed record unpacks.
void UnpackElement(const PackedElementRecord& packed, model::ElementRecord& element);
// Unpacks and appends to the current element list without drawing, in the state the attribute
// word carries: the result of AppendElement (1 when no list is ready or the store failed).
int AppendPackedElement(const PackedElementRecord& packed);

// Writes PackedRecordLength (type) bytes; false when out is shorter or the type has no packed
// form.
bool EncodePackedElementRecord(const PackedElementRecord& packed, std::span<uint8_t> out);
// Reads a record of the type its attribute word names (the string is cleared, the image holds
// only its id); false when in is shorter.
bool DecodePackedElementRecord(std::span<const uint8_t> in, PackedElementRecord& packed);

} // namespace files
