/*
 * Works out where the cursor lands for a pixel, a key step or given coordinates, and keeps its
 * drawing position, its pixel and the view's work point equal. The grid phase is the cursor's
 * offset from the multiples of the cursor step. The setters store it, and CursorAtPixel adds it to
 * later snapped positions, so pointer moves go on from an off-grid place in whole steps. In the
 * rotated grid modes positions are instead measured along one line through an origin at the grid
 * angle.
 */
#include "engine/display/cursor_position.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/display/truncation.h"
#include "engine/display/view_host.h"
#include "platform/angle_units.h"

namespace display {

namespace {

using platform::RadiansPerDegree;
constexpr uint16_t RotatedGridMode = 6;
constexpr uint16_t RotatedGridStoredMode = 66;
constexpr double DefaultCursorStep = 0.1;

// Into [low, high]; no undefined order when the limits are reversed.
double Limit(double value, double low, double high) {
    // With reversed limits the upper one wins: 5 into [10, 0] becomes 10 and then 0.
    if (value < low) {
        value = low;
    }
    return value > high ? high : value;
}

// For a positive step the result is not negative even for a negative value: -0.3 with step 1 gives
// 0.7, where fmod would give -0.3. The step must not be 0, which the callers check.
double FloorModulo(double value, double step) {
    return value - std::floor(value / step) * step;
}

// Expects RecomputeMapping to have run, as both setters do, because the pixel comes from the
// view's mapping.
void PlaceCursor(ViewTransform& view, CursorBlock& cursor, double x, double y) {
    PixelPoint pixel;
    if (view.logicalWidth != 0 && view.logicalHeight != 0) {
        pixel = MapToPixel(view, x, y);
    }
    cursor.x = x;
    cursor.y = y;
    view.workPointX = x;
    view.workPointY = y;
    cursor.deviceX = Wrap16(pixel.x);
    cursor.deviceY = Wrap16(pixel.y);
}

} // namespace

bool IsRotatedGridMode(uint16_t feedbackMode) {
    return feedbackMode == RotatedGridMode || feedbackMode == RotatedGridStoredMode;
}

GridPhase ComputeGridPhase(double x, double y, double cursorStep) {
    if (cursorStep == 0) {
        return {};
    }
    return {FloorModulo(x, cursorStep), FloorModulo(y, cursorStep)};
}

GridPhase ComputeRotatedGridPhase(double x, double y, const GridSettings& grid) {
    if (grid.cursorStep == 0) {
        return {};
    }
    const double angle = grid.gridAngle * RadiansPerDegree;
    const double along =
        std::cos(angle) * (x - grid.originX) + std::sin(angle) * (y - grid.originY);
    // Only the distance along the line counts, so the second component stays 0.
    return {FloorModulo(along, grid.cursorStep), 0};
}

GridPhase CursorGridPhase(double x, double y, uint16_t feedbackMode, const GridSettings& grid) {
    return IsRotatedGridMode(feedbackMode) ? ComputeRotatedGridPhase(x, y, grid)
                                           : ComputeGridPhase(x, y, grid.cursorStep);
}

DrawingPoint CursorAtPixel(const ViewTransform& view, int x, int row, const GridSettings& grid,
                           const GridPhase& phase, bool rotatedGrid) {
    // Only the column is taken relative to the view's left edge; the row is used as given. Pixels
    // outside the view count as its edge.
    const int px = std::clamp(x - view.pixelLeft, 0, static_cast<int>(view.pixelWidth));
    const int py = std::clamp(row, 0, static_cast<int>(view.pixelHeight));
    const double step = grid.cursorStep > 0 ? grid.cursorStep : DefaultCursorStep;
    const double rawX = view.pixelWidth == 0
                            ? view.windowX0
                            : px * view.windowWidth / view.pixelWidth + view.windowX0;
    // Rows grow downwards and drawing y upwards, so the row is subtracted from the window's top.
    const double rawY = view.pixelHeight == 0
                            ? view.windowY1
                            : view.windowY1 - py * view.windowHeight / view.pixelHeight;
    if (!rotatedGrid) {
        // Rounds to the nearest multiple and then shifts by the phase: raw 3.6 with step 1 and
        // phase 0.25 gives 4 and then 4.25.
        return {std::floor(rawX / step + 0.5) * step + phase.x,
                std::floor(rawY / step + 0.5) * step + phase.y};
    }
    const double angle = grid.gridAngle * RadiansPerDegree;
    const double along =
        std::cos(angle) * (rawX - grid.originX) + std::sin(angle) * (rawY - grid.originY);
    // The distance across the line is dropped and the phase is not used. With origin (0, 0), angle
    // 90 and step 1, raw (3, 4.4) becomes (0, 4).
    const double snapped = std::floor(along / step + 0.5) * step;
    return {grid.originX + snapped * std::cos(angle), grid.originY + snapped * std::sin(angle)};
}

void SetCursorPosition(ViewTransform& view, CursorBlock& cursor, GridPhase& phase,
                       const GridSettings& grid, double x, double y, bool clamp, ViewHost& host) {
    RecomputeMapping(view);
    // The marks go while the cursor still holds its old place; drawing them at the new one is left
    // to the caller.
    host.EraseCursorMarkInOtherViews();
    if (clamp) {
        x = Limit(x, view.paperX0, view.paperX1);
        y = Limit(y, view.paperY0, view.paperY1);
    }
    phase = ComputeGridPhase(x, y, grid.cursorStep);
    PlaceCursor(view, cursor, x, y);
}

// Unlike SetCursorPosition it erases no marks, limits to the window instead of the paper, and
// takes the phase that fits the feedback mode.
void SetCursorInWindow(ViewTransform& view, CursorBlock& cursor, GridPhase& phase,
                       const GridSettings& grid, double x, double y, bool clamp) {
    RecomputeMapping(view);
    if (clamp) {
        x = Limit(x, view.windowX0, view.windowX1);
        y = Limit(y, view.windowY0, view.windowY1);
    }
    phase = CursorGridPhase(x, y, cursor.feedbackMode, grid);
    PlaceCursor(view, cursor, x, y);
}

double RoundTo15Digits(double a, double b) {
    // An axis that does not move keeps its exact value, without rounding.
    if (b == 0) {
        return a;
    }
    const double sum = a + b;
    // Fifteen significant digits in scientific notation, read back as the nearest double.
    char text[64];
    // Precision 14 counts the digits after the point, 15 in all. This drops the binary residue of
    // repeated steps: 0.1 + 0.2 comes back as 0.3, not 0.30000000000000004.
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, sum, std::chars_format::scientific, 14);
    double rounded = sum;
    if (written.ec == std::errc()) {
        std::from_chars(text, written.ptr, rounded);
    }
    return rounded;
}

DrawingPoint CursorKeyTarget(const CursorBlock& cursor, const GridSettings& grid, int16_t dx,
                             int16_t dy, double startX, double startY) {
    if (IsRotatedGridMode(cursor.feedbackMode)) {
        const double angle = grid.gridAngle * RadiansPerDegree;
        // The larger movement decides and dy wins a tie: (3, -1) gives 3 steps, (1, -1) gives -1.
        const int steps = std::abs(dy) < std::abs(dx) ? dx : dy;
        // The cursor is projected onto the line through the start point before the steps are
        // added, so the target lies on that line even when the cursor was beside it.
        const double along = std::cos(angle) * (cursor.x - startX) +
                             std::sin(angle) * (cursor.y - startY) + grid.cursorStep * steps;
        return {startX + along * std::cos(angle), startY + along * std::sin(angle)};
    }
    return {RoundTo15Digits(cursor.x, dx * grid.cursorStep),
            RoundTo15Digits(cursor.y, dy * grid.cursorStep)};
}

} // namespace display
