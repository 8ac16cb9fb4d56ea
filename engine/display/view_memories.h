#pragma once
// The ten view memories of a document and its one-slot previous view: a cursor position and a
// zoom scale each, stored and recalled by the view-memory commands. They travel with the
// document context and are not written to drawing files; a new document starts with what the
// current drawing state holds.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/display/view_transform.h"
#include "engine/model/drawing_state.h"

namespace display {

class ViewHost;

// The records of the drawing state's document part.
using model::PreviousView;
using model::ViewMemory;
using model::ViewMemoryCount;
using ViewMemories = std::array<ViewMemory, ViewMemoryCount>;

// Commands: 8201 to 8209 recall slots 1 to 9, 8210 slot 0; 8211 stores slot 0, 8212 to 8220
// slots 1 to 9; 8123 recalls and 8124 stores the previous view.
inline constexpr int RecallPreviousViewCommand = 8123;
inline constexpr int StorePreviousViewCommand = 8124;

struct ViewMemoryCommand {
    int16_t slot = 0;
    int16_t storeFlag = 0; // negative: store
};
std::optional<ViewMemoryCommand> ViewMemoryCommandFor(int commandId);

// Beeps; a negative store flag stores the cursor position and the zoom scale in the slot;
// otherwise a used slot is recalled: the work point becomes its position, the view is zoomed to
// its scale and repainted, and the cursor marks are hidden and shown again. A slot outside 0..9
// only beeps.
void RecallViewMemory(ViewMemories& memories, int16_t slot, int16_t storeFlag, ViewTransform& view,
                      double cursorX, double cursorY, ViewHost& host);

// The same for the previous view, recalled only while its zoom scale is above 1.
void StoreOrRecallPreviousView(PreviousView& previous, int16_t storeFlag, ViewTransform& view,
                               double cursorX, double cursorY, ViewHost& host);

} // namespace display
