#pragma once
// The stock file ("stock.sbs" in the per-user data folder): a transfer buffer of element records
// on disk. Import writes the chosen part of a foreign drawing to it and places it from there;
// copy and move write their selection to it and read it back as the hidden pairs of the drag
// preview. The shell removes it at exit.
//
//   offset  size    content
//   0       662     the header of the drawing that wrote the file, its stroke-font name field
//                   starting with "STOCK V1" and a NUL
//   662     to end  element records in the drawing-file form (element_file_record.h), in
//                   millimetres, relative to a reference point the writer chose
//
// A file that does not start with "STOCK V1" is read as bare records from offset 0.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"

namespace model {
class DrawingView;
struct WindowRect;
} // namespace model

namespace files {

inline constexpr std::string_view StockFileName = "stock.sbs";
inline constexpr std::string_view StockFileTag = "STOCK V1";
constexpr uint64_t StockRecordsOffset = 662;

// Results of WriteStockFile.
constexpr int16_t StockWritten = 0;
constexpr int16_t StockNothingWritten = -1; // nothing qualified, or the file could not be made
constexpr int16_t StockWriteFailed = -2;

// Stored records are on this layer with this pen.
constexpr uint16_t StockLayer = 1;
constexpr uint8_t StockPen = 8;

// The corner of the records' box that the writer moves to the origin; the records are turned
// counter-clockwise by 90 degrees per step so that the box lies in the first quadrant.
enum class StockCorner : int {
    LowerLeft = 0,  // no turn
    UpperLeft = 1,  // 90 degrees
    UpperRight = 2, // 180 degrees
    LowerRight = 3, // 270 degrees
};

// One flag per layer: records on a layer whose flag is 0 are not written.
using StockLayerSelection = std::array<int32_t, 128>;

// The box of the written records in drawing units, which the import places.
struct StockBoxSize {
    double width = 0;
    double height = 0;
};

// Widens box by the record's extents: line ends, arc extents, the text's box, bitmap corners.
void WidenElementBox(model::WindowRect& box, const model::ElementRecord& r);

// Writes the live lines, arcs, texts and bitmaps of list from firstIndex on that lie on a selected
// layer, relative to the corner of their box and turned by the corner's angle (a bitmap stays
// parallel to the axes), on layer StockLayer with pen StockPen (bitmaps keep theirs) and without
// machining values, in millimetres, each bitmap with its picture behind it. Any file at path is
// removed first; the new one appears only once complete. box receives the box's size.
int16_t WriteStockFile(const std::filesystem::path& path, StockCorner corner,
                       const StockLayerSelection& layerSelected, int32_t firstIndex,
                       const model::ElementList& list, StockBoxSize& box);

// The drag preview of copy and move: the lines, arcs and texts among records (other types are
// left out) relative to base, with state 0, in millimetres, their pitches divided by the factor
// the readers multiply them by; layers, pens and machining values stay. A file at path is
// replaced once the new one is complete. StockWritten, StockWriteFailed when a write failed, or
// StockNothingWritten when the file could not be made.
int16_t WriteSelectionToStock(const std::filesystem::path& path, model::DrawingPoint base,
                              std::span<const model::ElementRecord> records);

// Places the records of the file into the current drawing at (x, y), each added to the current
// step and drawn. A missing file, a damaged header or a damaged record shows -13 (reading stops
// at the damaged record; the elements placed so far stay), a store failure -11. Texts move onto
// this drawing's font slots; after a text the drawing state is saved into view, when one is given.
void ImportStockFile(const std::filesystem::path& path, double x, double y,
                     model::DrawingView* view = nullptr);

// Appends each record of the file twice to the current list as deleted records and enters the
// pair into the feedback placement (the drag preview of copy and move), until the placement holds
// SelectionMarkCapacity entries; the placement's extents become the records' box. Failures show
// -13 as ImportStockFile does.
void ReadStockFile(const std::filesystem::path& path);

} // namespace files
