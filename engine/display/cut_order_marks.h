#pragma once
// The cut-order marks of a machining path: direction arrows along it (for the cutting pens 0 to
// 4) and a boxed order number in its middle, with the hit test for that box. The path's points
// are pixels of the drawing window with y up.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/draw_device.h"

namespace display {

// Measures and writes the numbers of the labels in the label font. The text engine installs one
// in the display layer; without one the labels are boxes of the default height with no number.
class LabelText {
public:
    virtual ~LabelText() = default;
    virtual int TextHeight(std::string_view text) = 0;
    // The text centred on one line in the box.
    virtual void DrawCentered(platform::DrawDevice& device, const platform::DeviceRect& box,
                              std::string_view text) = 0;
};

// The cell height of the label font.
inline constexpr int DefaultLabelTextHeight = 12;
inline constexpr double CutOrderArrowSize = 7.0;

// Where the marks of a path go: one or two arrows with their directions (degrees) and the
// centre of the label.
struct CutOrderPlaces {
    int arrowCount = 0;
    double arrowX[2] = {};
    double arrowY[2] = {};
    double direction[2] = {};
    int labelX = 0;
    int labelY = 0;
};

// count is capped at the length of the shorter array; fewer than two points give no places.
CutOrderPlaces FindCutOrderPlaces(std::span<const int> xs, std::span<const int> ys, int count);

// The half height and half width of the label box.
struct LabelBoxSize {
    int halfHeight = 0;
    int halfWidth = 0;
};
LabelBoxSize CutOrderLabelSize();

// Nothing for a number of 0 or less or fewer than two points.
void DrawCutOrderMarks(int number, std::span<const int> xs, std::span<const int> ys, int count,
                       int16_t colorIndex);

// 1 when (x, y) (y up) lies in the path's label box, borders included, else 0.
int16_t HitCutOrderLabel(std::span<const int> xs, std::span<const int> ys, int count, int x, int y);

} // namespace display
