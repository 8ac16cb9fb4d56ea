/*
 * Works out where the arrows and the number box of a path go, draws them, and tests a point
 * against the box. FindCutOrderPlaces does the geometry in pixels with y up; drawing and hit
 * testing both start from it and from CutOrderLabelSize, so the area that answers a hit matches
 * the box on the screen. y is flipped with the view's pixel height when device coordinates are
 * made, not earlier. Device, pen mode and line-width settings come from the display layer, and the
 * device gets its former brush, pen and raster operation back after drawing.
 */
#include "engine/display/cut_order_marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/screen_line.h"
#include "engine/display/truncation.h"
#include "engine/model/geometry_kernel.h"
#include "platform/angle_units.h"

namespace display {

namespace {

using platform::RadiansPerDegree;
// Degrees between the path's direction and each barb, seen from the tip. Above 90 the barbs trail
// behind: for direction 0 and size 7 they lie near (-6.06, -3.5) and (-6.06, 3.5) from the tip.
constexpr double ArrowBarbAngle = 150.0;
// A two-point path longer than this gets two arrows, at 20 % and 80 % of its length.
constexpr double TwoArrowLength = 20.0;
constexpr int LastCuttingPen = 4;

// Angle in degrees from point from to point to, with the distance on request. The indices are not
// checked, so callers keep them below the capped count.
double Direction(std::span<const int> xs, std::span<const int> ys, int from, int to,
                 double* length = nullptr) {
    double distance = 0;
    double angle = 0;
    model::VectorLengthAngle(xs[from], ys[from], xs[to], ys[to], distance, angle);
    if (length != nullptr) {
        *length = distance;
    }
    return angle;
}

// The shift rounds down for negative sums too: 3 and 6 give 4, -3 and 0 give -2.
int Midpoint(int a, int b) {
    return (a + b) >> 1;
}

// Appends without a bound check. The arrays hold two arrows, so a path may place at most two.
void PlaceArrow(CutOrderPlaces& places, double x, double y, double direction) {
    const int i = places.arrowCount++;
    places.arrowX[i] = x;
    places.arrowY[i] = y;
    places.direction[i] = direction;
}

// y becomes an integer before the flip: 10.7 at height 100 gives 100 - 10 = 90, where flipping
// first would give 89.
platform::DevicePoint DevicePointOf(double x, double y, int height) {
    return {TruncToInt(x), height - TruncToInt(y)};
}

// Outside normal mode the colour index is ignored, and the result depends on whether line widths
// are displayed.
platform::Color MarkColor(int16_t colorIndex) {
    const DisplayLayer& layer = Layer();
    if (layer.penMode == PenModeNormal) {
        return PenColor(colorIndex);
    }
    return layer.lineWidthDisplay ? FeedbackColor(HighlightColor) : PenColor(12);
}

double ArrowSize() {
    const DisplayLayer& layer = Layer();
    const ViewTransform& view = CurrentView();
    const double factor = layer.lineWidthFactors[0];
    if (layer.lineWidthDisplay && factor > 0) {
        return 2 * view.pixelWidth * factor / view.windowWidth * layer.unitFactor;
    }
    return CutOrderArrowSize;
}

// The tip is the middle point of the triangle and lies exactly on (x, y). The polygon uses the
// brush and pen the caller has selected.
void DrawArrow(platform::DrawDevice& device, double x, double y, double direction, double size,
               int height) {
    const double left = (direction - ArrowBarbAngle) * RadiansPerDegree;
    const double right = (direction + ArrowBarbAngle) * RadiansPerDegree;
    const platform::DevicePoint triangle[] = {
        DevicePointOf(x + size * std::cos(left), y + size * std::sin(left), height),
        DevicePointOf(x, y, height),
        DevicePointOf(x + size * std::cos(right), y + size * std::sin(right), height),
    };
    device.Polygon(triangle);
}

// Leaves its own brush and pen selected; DrawCutOrderMarks puts the earlier ones back.
void DrawLabel(platform::DrawDevice& device, int number, int16_t colorIndex,
               const CutOrderPlaces& places, int height) {
    const LabelBoxSize size = CutOrderLabelSize();
    const int centreX = places.labelX;
    const int centreY = height - places.labelY;
    const platform::DeviceRect box{centreX - size.halfWidth, centreY - size.halfHeight,
                                   centreX + size.halfWidth, centreY + size.halfHeight};
    if (colorIndex == 0) {
        // Erasing: the box is blanked in the background's black or white.
        const platform::Color blank =
            PenColor(0) == platform::Black ? platform::Black : platform::White;
        device.SelectBrush({platform::BrushStyle::Solid, blank});
        // The outline takes the blank colour as well, so the black border of the drawn label
        // disappears with its inside.
        device.SelectPen({platform::PenStyle::Solid, 1, blank});
        device.Rectangle(box);
        return;
    }
    device.SelectBrush({platform::BrushStyle::Solid, platform::White});
    device.SelectPen({platform::PenStyle::Solid, 1, platform::Black});
    device.Rectangle(box);
    if (LabelText* text = Layer().labelText) {
        text->DrawCentered(device, box, std::to_string(number));
    }
}

} // namespace

// An arrowCount of 0 is the sign for "no places" that drawing and hit testing check before they
// use the label position.
CutOrderPlaces FindCutOrderPlaces(std::span<const int> xs, std::span<const int> ys, int count) {
    CutOrderPlaces places;
    count = std::min({count, static_cast<int>(xs.size()), static_cast<int>(ys.size())});
    if (count < 2) {
        return places;
    }
    if (count == 2) {
        double length = 0;
        const double direction = Direction(xs, ys, 0, 1, &length);
        // From (0, 0) to (100, 0) the arrows go to x = 20 and x = 80 and the label to x = 50. A
        // path of 20 pixels or less gets one arrow, its tip on the end point.
        if (length > TwoArrowLength) {
            const double dx = xs[1] - xs[0];
            const double dy = ys[1] - ys[0];
            PlaceArrow(places, xs[0] + 0.2 * dx, ys[0] + 0.2 * dy, direction);
            PlaceArrow(places, xs[0] + 0.8 * dx, ys[0] + 0.8 * dy, direction);
        } else {
            PlaceArrow(places, xs[1], ys[1], direction);
        }
        places.labelX = Midpoint(xs[0], xs[1]);
        places.labelY = Midpoint(ys[0], ys[1]);
        return places;
    }
    if (count == 3) {
        // With three points there is one arrow halfway along each segment, which leaves the middle
        // point free for the label.
        PlaceArrow(places, Midpoint(xs[0], xs[1]), Midpoint(ys[0], ys[1]), Direction(xs, ys, 0, 1));
        PlaceArrow(places, Midpoint(xs[1], xs[2]), Midpoint(ys[1], ys[2]), Direction(xs, ys, 1, 2));
        places.labelX = xs[1];
        places.labelY = ys[1];
        return places;
    }
    // The arrows sit on path points about a fifth in from either end. For 10 points k is 2, so
    // they go to points 2 and 7. The minimum of 1 matters for 4 points, where 4 / 5 is 0 and k - 1
    // would fall before the array.
    const int k = std::max(1, count / 5);
    PlaceArrow(places, xs[k], ys[k], Direction(xs, ys, k - 1, k));
    const int j = count - k;
    // This arrow points along the segment that leaves its point, while the first one follows the
    // segment arriving at its point.
    PlaceArrow(places, xs[j - 1], ys[j - 1], Direction(xs, ys, j - 1, j));
    const int half = count / 2;
    // An odd count has a middle point (index 2 of 5); an even one takes the midpoint of the two
    // middle points (indices 2 and 3 of 6).
    if (count % 2 != 0) {
        places.labelX = xs[half];
        places.labelY = ys[half];
    } else {
        places.labelX = Midpoint(xs[half - 1], xs[half]);
        places.labelY = Midpoint(ys[half - 1], ys[half]);
    }
    return places;
}

// Measured on a fixed four-digit sample, so the box does not depend on the number shown. The
// default height of 12 gives a half height of 7 (from 7.2) and a half width of 14.
LabelBoxSize CutOrderLabelSize() {
    LabelText* text = Layer().labelText;
    const int textHeight = text != nullptr ? text->TextHeight("9999") : DefaultLabelTextHeight;
    const int halfHeight = TruncToInt(0.6 * textHeight);
    return {halfHeight, 2 * halfHeight};
}

void DrawCutOrderMarks(int number, std::span<const int> xs, std::span<const int> ys, int count,
                       int16_t colorIndex) {
    platform::DrawDevice* device = Layer().currentDrawDC;
    const CutOrderPlaces places = FindCutOrderPlaces(xs, ys, count);
    if (number <= 0 || places.arrowCount == 0 || device == nullptr) {
        return;
    }
    // Segments still held in the polyline buffer have to go out before the device's pen, brush and
    // raster operation change.
    FlushPolylineBuffer();
    const int height = CurrentView().pixelHeight;
    const platform::Color color = MarkColor(colorIndex);
    const platform::Brush oldBrush = device->SelectBrush({platform::BrushStyle::Solid, color});
    const platform::Pen oldPen = device->SelectPen({platform::PenStyle::Solid, 0, color});
    const int oldRop = device->SetRop2(platform::RopCopyPen);
    // Other colour indices get the label without arrows. Index 0 is included so that erasing
    // repaints the arrows too.
    if (colorIndex >= 0 && colorIndex <= LastCuttingPen) {
        const double size = ArrowSize();
        for (int i = 0; i < places.arrowCount; ++i) {
            DrawArrow(*device, places.arrowX[i], places.arrowY[i], places.direction[i], size,
                      height);
        }
    }
    DrawLabel(*device, number, colorIndex, places, height);
    // These values were returned by the first selections above, so restoring them also undoes what
    // DrawLabel selected.
    device->SelectBrush(oldBrush);
    device->SelectPen(oldPen);
    device->SetRop2(oldRop);
}

// Recomputes the places from the points, so it needs the same path and count as the drawing call.
// With the default text height, a label centred on (50, 40) is hit for x from 36 to 64 and y from
// 33 to 47.
int16_t HitCutOrderLabel(std::span<const int> xs, std::span<const int> ys, int count, int x,
                         int y) {
    const CutOrderPlaces places = FindCutOrderPlaces(xs, ys, count);
    if (places.arrowCount == 0) {
        return 0;
    }
    const LabelBoxSize size = CutOrderLabelSize();
    const bool inside =
        x >= places.labelX - size.halfWidth && x <= places.labelX + size.halfWidth &&
        y >= places.labelY - size.halfHeight && y <= places.labelY + size.halfHeight;
    return inside ? 1 : 0;
}

} // namespace display
