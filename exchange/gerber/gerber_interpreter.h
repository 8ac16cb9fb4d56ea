#pragma once
// The Gerber interpreter: the ordinary blocks of an open Gerber file become drawing elements.
// Strokes (D01) become lines and arcs along the middle of the stroke (the aperture's width is
// not drawn), flashes (D03) the outline of the current aperture, and regions their boundary
// lines. The elements are added to the current element list in the current editing step.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/element_record.h"

namespace exchange {

class CGerberBlock;
class CGerberReader;

// A kind of content that a read passes over, by the name the file's writers know it by, and how
// often it came.
struct GerberLeftOutKind {
    std::string name;
    int64_t count = 0;
};
using GerberLeftOutKinds = std::vector<GerberLeftOutKind>;

// The state of one Gerber read, shared by the files it reads.
struct GerberImportState {
    int32_t elementCount = 0;   // elements the current file added
    uint8_t pen = 1;            // pen of the new elements
    uint16_t layer = 0;         // layer of the new elements
    std::string errorText;      // empty, or the text of GerberReadErrorText after a failed read
    GerberLeftOutKinds leftOut; // what the files read so far passed over, in order of meeting
};

// Counts one more of the kind in the state's list of kinds left out.
void NoteGerberLeftOut(GerberImportState& state, std::string_view name);

constexpr int GerberIoErrorMessageId = 26397;
inline constexpr std::string_view GerberIoErrorText = "ファイルI/Oエラー";
inline constexpr std::string_view GerberBlockTooLongText =
    "パラメータブロックが長すぎるため、ファイルを読み込めません：";

// What a failed read (a negative result of the block reader) tells the user: GerberIoErrorText,
// or for a parameter block beyond its bound GerberBlockTooLongText with the block's beginning
// and the byte where it begins.
std::string GerberReadErrorText(const CGerberBlock& block, int result);

// Results of InterpretGerber and AddGerberElement.
constexpr int16_t GerberDataEnded = 0;
constexpr int16_t GerberDrawingFull = -1;
constexpr int16_t GerberElementTaken = 0;
constexpr int16_t GerberListFull = 1;

// Interprets the blocks of the reader's open file to the end of its data: GerberDataEnded (also
// after a read error, whose text is stored in state), or GerberDrawingFull when the element list
// took no more elements; the elements added before stay.
int16_t InterpretGerber(CGerberReader& reader, GerberImportState& state);

// A solid element of the state's pen and layer that is not ordered, with the default depth and
// speeds.
model::ElementRecord NewGerberRecord(model::ElementType type, const GerberImportState& state);

// Adds a copy of record on the state's layer in the current step, placed by the drawing's import
// placement. Records of other types than lines, arcs and texts are not added. A record that the
// list refuses is dropped; every record that lands counts in the state's element count.
// GerberListFull when the list cannot take records at all.
int16_t AddGerberElement(const model::ElementRecord& record, GerberImportState& state);

// Points closer than this in both X and Y are one point: a stroke between them adds nothing and
// an arc between them is a full circle. Arcs of no larger radius than the minimum add nothing.
constexpr double GerberSamePointTolerance = 0.0001;
constexpr double GerberMinimumArcRadius = 0.001;

} // namespace exchange
