#pragma once
// Reads a whole DXF file into the current drawing: the line types, layers and styles of its
// TABLES section, the index of its BLOCKS section and the entities of its ENTITIES section, which
// become elements added as one editing step of their own. The file may be of any DXF version;
// only the groups that R12 knows are used.

#include <cstdint>
#include <string>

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

// Reads the file at path into the current drawing. progress, when given, hears of the read
// position every 21 groups and may cancel. sheet is what ReadDxfExtents left (its origin and
// line-type scale). The read is done only when the file ends with its EOF group; on any other
// outcome the new elements are taken back out of the drawing (the editing step is reverted),
// so that the drawing is as it was.
int16_t ReadDxfR12(DxfProgressReporter* progress, const std::string& path,
                   const DxfReadOptions& options, const DxfImportSheet& sheet);

} // namespace exchange
