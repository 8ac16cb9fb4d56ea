#pragma once
// The update hints by which one view of a document asks the document's other views to draw,
// to move or show their cursor marks, or to repaint.

#include <cstdint>

#include "engine/model/draw_request.h"

namespace model {
struct ElementList;
}

namespace display {

inline constexpr int RepaintHint = 0;
inline constexpr int MoveCursorHint = 512;
inline constexpr int DrawRangeHintId = 2034;
inline constexpr int ShowCursorMarkHint = 2035;
inline constexpr int HideCursorMarkHint = 2036;
inline constexpr int DrawCursorMarkHint = 2037;
inline constexpr int EraseCursorMarkHint = 2038;
inline constexpr int DrawLastAuxiliaryMarkHint = 2039;
inline constexpr int RedrawAuxiliaryMarksHint = 2040;
inline constexpr int DrawRangeIncrementalHint = 2042;

// The range a drawing hint carries, on the sender's stack for the time of the update.
struct DrawRangeHint {
    model::ElementList* list = nullptr;
    int32_t first = 0;
    int32_t last = 0;
    model::DrawRequest request{};
};

// Only hint 2040 reaches the view that sent it as well.
constexpr bool HintReachesSender(int hint) {
    return hint == RedrawAuxiliaryMarksHint;
}

} // namespace display
