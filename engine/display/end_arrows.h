#pragma once
// The arrowhead at the end of a line or arc that shows its cutting direction: two barbs at
// +-165 degrees from the direction of travel, 5 paper millimetres long, clipped to the drawing
// window.

#include <cstdint>

#include "engine/display/screen_line.h"

namespace model {
struct ElementRecord;
struct Window16;
struct WindowRect;
} // namespace model

namespace display {

inline constexpr double EndArrowSize = 5.0;
inline constexpr double EndArrowBarbAngle = 165.0;

// Pen modes of the element walk as the arrows read them: 0 normal, 1 highlight and 4 draw the
// barbs in the highlight colour; the others erase them with the background colour.

// lastSegment: the element's last segment in 16-bit drawing-window units (its end is the tip);
// element: the element in drawing units, whose direction at its end the barbs follow.
void DrawEndArrow(const ScreenLine& lastSegment, const model::ElementRecord& element,
                  const model::Window16& clip, uint8_t penMode);

// The same on the renderer's double-precision path: mapped is the line with its coordinates
// already in drawing-window units (its second point is the tip), and the barbs are 5 of those
// units long.
void DrawEndArrowPrecise(const model::ElementRecord& mapped, const model::ElementRecord& element,
                         const model::WindowRect& clip, uint8_t penMode);

// Draws a, or b, or a and b joined at their first points (a's second point, the joint, b's
// second point), in device coordinates as they stand, with the copy raster operation and a pen
// chosen by the display switches; the device's pen, raster operation and current position are
// restored afterwards.
void DrawPenSegments(const ScreenLine* a, const ScreenLine* b, int16_t highlight);

} // namespace display
