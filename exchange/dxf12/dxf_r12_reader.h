#pragma once
// Reads a whole DXF file into the current drawing: the line types, layers and styles of its
// TABLES section, the index of its BLOCKS section and the entities of its ENTITIES section, which
// become elements added as one editing step of their own. The file may be of any DXF version;
// only the groups that R12 knows are used.

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/dxf12/dxf_group_reader.h"

namespace exchange {

struct DxfImportSheet;
struct DxfReadOptions;

// Results of ReadDxfR12.
constexpr int16_t DxfReadDone = 0;
constexpr int16_t DxfReadFailed = -1;
constexpr int16_t DxfReadCancelled = -2;
// The drawing took no more elements before the file was read to its end.
constexpr int16_t DxfReadDrawingFull = -3;
// Blocks inserted into themselves, nested too deep or copied too often.
constexpr int16_t DxfReadNestingTooDeep = -4;
// The file has no DXF section: it is no DXF file.
constexpr int16_t DxfReadNotDxf = -5;
// The file ended before its EOF group: it was cut off.
constexpr int16_t DxfReadCutOff = -6;
// Block copies and arrays would make more elements than one read may (model::MaxReadWork).
constexpr int16_t DxfReadTooMuchWork = -7;
// The file is a binary DXF file, which is not read.
constexpr int16_t DxfReadBinaryDxf = -9;

// An entity kind of the ENTITIES section that the reader does not take, and how often it came.
struct DxfSkippedKind {
    std::string name;
    int64_t count = 0;
};
using DxfSkippedKinds = std::vector<DxfSkippedKind>;
// Kinds beyond this many are not listed; names are cut to DxfSkippedNameLength characters.
constexpr size_t MaxDxfSkippedKinds = 16;
constexpr size_t DxfSkippedNameLength = 32;

// Counts one entity of a kind passed over, under its name in printable characters.
void CountSkippedKind(DxfSkippedKinds& kinds, std::string_view name);

// Reads the file at path into the current drawing. progress, when given, hears of the read
// position every 21 groups and may cancel. sheet is what ReadDxfExtents left (its origin and
// line-type scale). The read is done only when the file ends with its EOF group; on any other
// outcome the new elements are taken back out of the drawing (the editing step is reverted),
// so that the drawing is as it was. skipped, when given, receives the entity kinds of the ENTITIES
// section that were passed over, and those of the block copies its model space places (once per
// copy), in the order first met. When the header marked its extents empty (sheet.extentsEmpty)
// the sheet is fitted to the elements read, if there are any.
int16_t ReadDxfR12(DxfProgressReporter* progress, const std::string& path,
                   const DxfReadOptions& options, const DxfImportSheet& sheet,
                   DxfSkippedKinds* skipped = nullptr);

} // namespace exchange
