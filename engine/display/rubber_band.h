#pragma once
// The one engine of interactive feedback. A running command stores up to eight points and picks
// a feedback mode; for every cursor position the engine draws the outline of that mode (a rubber
// line, a rectangle, a circle, an arc through three points, ...) or previews the selected
// elements moved, rotated, fitted or stretched to the cursor, all in exclusive-or on the current
// drawing device, so that drawing it again with the same values removes it. Storing modes keep
// the cursor as one of the points instead.
//
// The points live in the drawing state (each document keeps its own); the previews read the
// placement list of the drawing state and draw working copies of the current element list,
// leaving the list as it was.

#include <array>
#include <cstdint>

#include "engine/model/drawing_state.h"

namespace display {

// Feedback modes by name, where code other than the engine picks them.
inline constexpr int16_t StorePointMode = 0;
inline constexpr int16_t RubberLineMode = 1;
inline constexpr int16_t RectangleMode = 2;
inline constexpr int16_t StoreGridOriginMode = 1000;

using RubberBandPoints = std::array<model::DrawingPoint, 8>;

class CRubberBand {
public:
    // The points are the state's unless others are given (a copy drawn again to remove it).
    explicit CRubberBand(model::DrawingState& state);
    CRubberBand(model::DrawingState& state, RubberBandPoints& points);

    // Stores or draws for the cursor (x, y) in drawing units as the mode says.
    void DrawFeedback(double x, double y, int16_t mode);

private:
    bool StorePoint(double x, double y, int16_t mode);
    void DrawOutline(double x, double y, int16_t mode);
    void DrawDividedLine(model::DrawingPoint c, int16_t mode);
    void DrawPreview(double x, double y, int16_t mode);

    model::DrawingState& m_state;
    RubberBandPoints& m_points;
};

// CRubberBand::DrawFeedback of the global drawing state's points.
void DrawRubberBand(double x, double y, int16_t mode);

} // namespace display
