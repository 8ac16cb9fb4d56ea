#pragma once
// The element walk. Every element that reaches a view, a copy output, a thumbnail or an exported
// image is drawn by one walk over a range of element numbers of an element list, on the display
// layer's current device and through its current view transform; the same walk in a search mode
// draws nothing and finds the first element that the drawing window touches or contains.
//
// Each element is mapped from drawing units into pixels of the drawing window along one of two
// paths: the integer path maps the 16-bit display cache that every stored record carries, the
// world path maps the record's doubles. The world path serves views zoomed in more than 60 times,
// records whose cache is not valid, and elements whose pixels would leave +-16000.
//
// What a walk reads besides its request: the element list's ready flag and the current list,
// and from the drawing state the layer display table, the point-mark size, the end-arrow
// display, the cursor point (cut-order label search) and the step-boundary flag it sets.

#include <cstdint>

namespace model {
struct DrawRequest;
struct ElementList;
struct ElementRecord;
struct Window16;
struct WindowRect;
} // namespace model

namespace display {

struct TextDrawSettings;

// Search modes of a draw request.
inline constexpr uint8_t SearchNone = 0;
inline constexpr uint8_t SearchTouching = 1; // the first element at least partly inside
inline constexpr uint8_t SearchInside = 2;   // the first element wholly inside
inline constexpr uint8_t SearchCutOrderLabel =
    3; // the first whose cut-order label holds the cursor

// The pen mode of the moved copies that the rubber band draws: highlighted, bitmaps as frames.
inline constexpr uint8_t PenModeMoved = 3;

// Point-mark sizes: from this size on zero-length lines get no cross; the symbol icon leaves
// bitmaps out and the previews draw them as hatched boxes.
inline constexpr int16_t PointMarkNoCross = 500;
inline constexpr int16_t PointMarkNoBitmaps = 888;
inline constexpr int16_t PointMarkHatchedBitmaps = 999;

// Draws (search mode 0) or searches elements first to last, or last down to first with the
// request's backwards flag. The element number that meets the search; -1 in draw mode, when none
// does, and when the walk cannot run (no element list, or outside high zoom an empty logical or
// drawing window). A step marker of kind 10 or less that the walk passes sets the drawing
// state's step-boundary flag.
int32_t DrawElementRange(const model::ElementList& list, int32_t first, int32_t last,
                         const model::DrawRequest& request);

// The same walk over the records added in the current editing step (state 1) only, for undo,
// redo and a cancelled step: no step-boundary flag, auxiliary elements also in copy output and
// previews, pen mode 4 taken as 0, no cut-order label search, no end arrows, and bitmaps always
// as images.
int32_t DrawElementRangeIncremental(const model::ElementList& list, int32_t first, int32_t last,
                                    const model::DrawRequest& request);

// The first element of first..last in the current list that lies at least partly (mode 1) or
// wholly (mode 2) inside the drawing window, among the layers of the picking request; -1 when
// there is none.
int32_t FindElementInWindow(int32_t first, int32_t last, uint8_t mode);

// A rectangle against a window: 0 wholly inside, 1 crossing, 2 wholly outside; borders count as
// inside.
int16_t ClipTestScreenRect(const model::Window16& rect, const model::Window16& window);
// The extents of a record (x1, y1 the lower left and x2, y2 the upper right corner of a
// bitmap's rectangle, or of a line's coordinates) against a window, with the same codes.
int16_t ClipTestElementExtents(const model::ElementRecord& record, const model::WindowRect& window);

// Non-zero while the layer windows draw their previews: auxiliary elements are left out.
int16_t& HideAuxiliaryInPreview();

// The switches of section "Condition" that walks hand to the text drawers; the program sets
// them when it loads its settings.
TextDrawSettings& WalkTextSettings();

} // namespace display
