#pragma once
// The dash patterns of line types 1 to 7, scaled from an element's pitch: prepared once per
// element, then laid over each of its segments in turn, so a dashed arc keeps its rhythm across
// its chords. A segment drawn from a fresh pattern is balanced so that its two ends look alike.

#include <cstdint>
#include <span>

#include "engine/display/screen_line.h"

namespace model {
struct ElementRecord;
}

namespace display {

// The pieces of a line type within one pitch, dash first, then gap, dash, gap ..., as weights.
// Empty for line type 0 (solid) and for unknown line types. The exchange writers and the page
// renderer read the same table.
std::span<const int> LineTypeDashWeights(int lineType);

// Prepares the dash pattern for the current element (the renderer's working copy, whose pitch
// is raised to 1 or 5 paper millimetres when it is under 0.1) and returns 0, or 1 when the
// element is drawn solid: not a line or arc, line type 0 or above 7, or a period under one pixel.
int16_t PrepareLineTypeDashes(model::ElementRecord& currentElement);

// Lays the prepared pattern over the segment and hands its dashes to the polyline buffer with
// the segment's colour, raster operation and width.
void DrawDashedScreenLine(const ScreenLine& currentScreenLine);

} // namespace display
