/*
 * Scales a line type's weights to pixel boundaries in the layer's dash pattern, then walks that
 * pattern along segments. PrepareLineTypeDashes must return 0 before DrawDashedScreenLine is used
 * for the element; on 1 the pattern still holds what an earlier element left there. The phase in
 * the shared pattern carries the position from one segment to the next, so segments have to be
 * drawn in path order.
 */
#include "engine/display/line_types.h"

#include <array>
#include <cmath>

#include "engine/display/display_layer.h"
#include "engine/display/truncation.h"
#include "engine/model/element_record.h"

namespace display {

namespace {

// The weights of each type add up to 100 and so read as percentages of the pitch.
constexpr std::array<int, 2> LineType1 = {60, 40};
constexpr std::array<int, 4> LineType2 = {70, 10, 10, 10};
constexpr std::array<int, 6> LineType3 = {75, 5, 5, 5, 5, 5};
constexpr std::array<int, 2> LineType4 = {5, 95};
constexpr std::array<int, 2> LineType5 = {80, 20};
constexpr std::array<int, 4> LineType6 = {85, 5, 5, 5};
// The dash takes the whole period and the other pieces have no length, so the line shows no gaps
// but still goes through the dash code.
constexpr std::array<int, 6> LineType7 = {100, 0, 0, 0, 0, 0};

// A finer pattern cannot be shown, and laying it over a long segment would take one step per
// fraction of a pixel.
constexpr double MinDashPeriod = 1.0;

// Line types whose too-small pitch becomes one paper millimetre; the others get five.
bool TakesShortPitch(int lineType) {
    return lineType == 1 || lineType == 4 || lineType == 5;
}

// One dash of the segment, its ends truncated to 16 bits.
void AddDash(const ScreenLine& line, double x0, double y0, double x1, double y1) {
    ScreenLine piece = line;
    piece.x0 = TruncTo16(x0);
    piece.y0 = TruncTo16(y0);
    piece.x1 = TruncTo16(x1);
    piece.y1 = TruncTo16(y1);
    AddLineToPolyline(piece);
}

// How much the first dash of a fresh pattern is shortened so that the segment starts and ends
// alike.
double BalancingShortening(const DashPattern& dashes, double length) {
    // All that follows the first dash counts as gap, also for types with several dashes. With dash
    // 60 and gap 40, length 130 leaves rest 30 and shortens by 15: 45 drawn, 40 open, 45 drawn.
    // Length 180 leaves 80 and shortens by 40, so both ends show 20.
    const double period = dashes.boundaries[dashes.count - 1];
    const double dash = dashes.boundaries[0];
    const double gap = period - dash;
    const double rest = length - period * std::trunc(length / period);
    double shortening = 0;
    if (length <= dash) {
        // A segment no longer than the gap is one dash. Length 50 with dash 60 and gap 40 shortens
        // by 55, which leaves 5 at each end.
        shortening = length <= gap ? 0 : dash - (length - gap) / 2;
    } else {
        shortening = rest <= dash ? (dash - rest) / 2 : (period - rest + dash) / 2;
    }
    // A dash cannot give up more than its own length. With dash 5, gap 95 and length 20 the result
    // would be 42.5, so the pattern starts unshortened.
    return shortening > dash ? 0 : shortening;
}

} // namespace

std::span<const int> LineTypeDashWeights(int lineType) {
    switch (lineType) {
    case 1:
        return LineType1;
    case 2:
        return LineType2;
    case 3:
        return LineType3;
    case 4:
        return LineType4;
    case 5:
        return LineType5;
    case 6:
        return LineType6;
    case 7:
        return LineType7;
    default:
        return {};
    }
}

int16_t PrepareLineTypeDashes(model::ElementRecord& currentElement) {
    DisplayLayer& layer = Layer();
    ViewTransform& view = CurrentView();
    // Written back to the view, since the scale is a divisor below.
    if (view.zoomScale == 0) {
        view.zoomScale = 1.0;
    }
    // On screen the period does not change with the zoom; in copy output it is true to paper.
    double k =
        view.logicalExtentY / view.paperHeight / view.zoomScale * (layer.paperSizeHeight / 297);
    if (layer.outputKind != OutputScreen) {
        // Cancels the division by the zoom above.
        k *= view.zoomScale;
    }
    // Points into the caller's record, so a raised pitch stays there after the call.
    double* pitch = nullptr;
    if (currentElement.type == model::ElementType::Line) {
        pitch = &currentElement.line.pitch;
    } else if (currentElement.type == model::ElementType::Arc) {
        pitch = &currentElement.arc.pitch;
    } else {
        return 1;
    }
    const int lineType = currentElement.lineType;
    const double unitFactor = layer.unitFactor;
    if (unitFactor * 0.1 > *pitch && lineType >= 1 && lineType <= 7) {
        *pitch = TakesShortPitch(lineType) ? unitFactor : 5 * unitFactor;
    }
    const double period = k * view.pixelHeight * *pitch / view.logicalHeight;
    const std::span<const int> weights = LineTypeDashWeights(lineType);
    // The negated comparison also catches a period that is not a number.
    if (!(period >= MinDashPeriod) || !std::isfinite(period) || weights.empty()) {
        return 1;
    }
    int total = 0;
    for (int weight : weights) {
        total += weight;
    }
    DashPattern& dashes = layer.dashes;
    dashes.count = static_cast<int16_t>(weights.size());
    int sum = 0;
    for (size_t i = 0; i + 1 < weights.size(); ++i) {
        // Boundaries are running sums: type 2 with a period of 50 gives 35, 40, 45 and 50. The
        // last is set to the period itself, free of rounding.
        sum += weights[i];
        dashes.boundaries[i] = static_cast<double>(sum) / total * period;
    }
    dashes.boundaries[weights.size() - 1] = period;
    // Phase 0 marks a fresh pattern, which makes the first segment eligible for balancing.
    dashes.phase = 0;
    return 0;
}

void DrawDashedScreenLine(const ScreenLine& currentScreenLine) {
    DashPattern& dashes = Layer().dashes;
    const double dx = currentScreenLine.x1 - currentScreenLine.x0;
    const double dy = currentScreenLine.y1 - currentScreenLine.y0;
    double length = std::sqrt(dx * dx + dy * dy);
    // A zero length has no direction to divide out, and a pattern with fewer than two boundaries
    // would never leave the loop below.
    if (length == 0 || dashes.count < 2) {
        AddLineToPolyline(currentScreenLine);
        return;
    }
    const double unitX = dx / length;
    const double unitY = dy / length;
    double x = currentScreenLine.x0;
    double y = currentScreenLine.y0;
    double shortening = dashes.phase == 0 ? BalancingShortening(dashes, length) : 0;
    for (;;) {
        for (int i = 0; i + 1 < dashes.count; i += 2) {
            const double dashEnd = dashes.boundaries[i];
            const double gapEnd = dashes.boundaries[i + 1];
            if (dashes.phase < dashEnd) {
                const double rest = dashEnd - shortening - dashes.phase;
                if (length <= rest) {
                    // The last dash uses the segment's own end, not the summed position, so
                    // rounding cannot leave it short.
                    AddDash(currentScreenLine, x, y, currentScreenLine.x1, currentScreenLine.y1);
                    dashes.phase += length;
                    return;
                }
                // Balancing may use up the whole first dash; then the segment begins with the gap.
                if (rest > 0) {
                    AddDash(currentScreenLine, x, y, x + unitX * rest, y + unitY * rest);
                }
                x += unitX * rest;
                y += unitY * rest;
                length -= rest;
                // Set to the boundary rather than increased, so the shortened part counts as
                // passed and later pieces keep their full length.
                dashes.phase = dashEnd;
                shortening = 0;
            }
            if (dashes.phase < gapEnd) {
                const double rest = gapEnd - dashes.phase;
                if (length <= rest) {
                    dashes.phase += length;
                    return;
                }
                x += unitX * rest;
                y += unitY * rest;
                length -= rest;
                dashes.phase = gapEnd;
            }
        }
        // One period is used up; the walk goes on with the first dash for the length that is left.
        dashes.phase = 0;
    }
}

} // namespace display
