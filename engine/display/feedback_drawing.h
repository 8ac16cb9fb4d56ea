#pragma once
// The drawers under all interactive feedback: the cursor cross, one drawing-space segment and an
// arc or ellipse as a chain of chords. Each maps to pixels of the current view, clips to its
// drawing window and draws on the current drawing device in exclusive-or, so that drawing the
// same thing again removes it.

#include <cstdint>

#include "engine/display/screen_line.h"
#include "engine/model/element_record.h"

namespace display {

// Every line of the rubber band: colour 1, exclusive-or, solid, width index 1.
inline constexpr ScreenLine FeedbackOutline{0, 0, 0, 0, 1, 1, SolidDash, 1};

// The slanted cursor cross ("OtherAttribute"/"CursorAttribute"): two lines of the given lengths
// in pixels (0 reaches 5000 pixels to each side) at the given angles in degrees.
struct CursorCrossShape {
    int16_t firstLength = 20;
    int16_t secondLength = 20;
    double firstAngle = 45;
    double secondAngle = 135;
};

// The program's cross shape and cross style (0 the full cross over the drawing window, any other
// value the slanted cross); the attribute settings write the shape when they load.
CursorCrossShape& ProgramCursorCross();
int16_t& ProgramCursorStyle();

// The cursor cross at a pixel of the drawing window (y up), in colour 0.
void DrawCursorCross(int16_t x, int16_t y, int16_t style);

// The segment (x0, y0)-(x1, y1) in pixels of the drawing window with the style of the template;
// nothing when it lies wholly outside the drawing window.
void DrawClippedPixelLine(const ScreenLine& style, int x0, int y0, int x1, int y1);

// The segment (x0, y0)-(x1, y1) in drawing units with the style of the template; nothing when a
// value is not finite or the segment lies wholly outside the drawing window.
void DrawFeedbackLine(const ScreenLine& style, double x0, double y0, double x1, double y1);

// The rectangle with the corners (x0, y0) and (x1, y1): the lines from the first corner up (or
// down) to the cursor's height, from the second corner to that point, from the second corner to
// the first corner's height and from there back to the first corner.
void DrawFeedbackRectangle(double x0, double y0, double x1, double y1);

// The arc of an arc record's geometry (centre, radii, start, sweep and rotation; the sweep is
// cut to one turn) as clipped chords; nothing for a value that is not finite.
void DrawFeedbackEllipticArc(model::ArcTail arc);

// The chord step in degrees for an arc whose larger radius spans the given number of pixels:
// acos((S - 1) / S) with S at least 5, and at least 1.5 degrees.
double FeedbackArcStep(double radiusPixels);

} // namespace display
